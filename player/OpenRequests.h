#pragma once
// A second start of the player hands its files to the running one instead
// of showing a box: the running player listens on a socket in the user's
// runtime folder beside its window lock (only the lock's holder listens,
// so a socket left by a crashed player is removed safely), and a second
// start sends its files there, or an empty list to bring the window to
// the front.
//
// OpenRequestServer: user-interface thread. HandToRunningPlayer: any
// thread with a Qt application object, in the second process.

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

// A request larger than this is dropped (a few thousand paths fit).
inline constexpr qsizetype OPEN_REQUEST_LIMIT = 4 * 1024 * 1024;

// Where the running player listens; empty when there is no runtime folder.
std::string OpenRequestSocketPath();

// The bytes of a request: a first line, then each path ended by a zero
// byte, so that any file name (a line break in it, bytes that are not
// UTF-8) goes through unchanged.
QByteArray EncodeOpenRequest(const std::vector<std::string>& sources);
// The paths of a whole request; nullopt when it is not one.
std::optional<std::vector<std::string>> DecodeOpenRequest(const QByteArray& bytes);

// In the second process: sends `sources` (made absolute against this
// process's folder) to the running player. False when none listens.
bool HandToRunningPlayer(const std::vector<std::string>& sources,
                         const std::string& socketPath = OpenRequestSocketPath());

class OpenRequestServer : public QObject {
    Q_OBJECT

public:
    explicit OpenRequestServer(QObject* parent = nullptr);

    // Only while holding the player's window lock. Requests that come in
    // before the event loop runs wait in the socket's queue.
    bool Listen(const std::string& socketPath = OpenRequestSocketPath());

signals:
    // Files to add and play; empty: bring the window to the front.
    void OpenRequested(const std::vector<std::string>& sources);

private:
    void Accept();

    QLocalServer server_;
};

}  // namespace zorva
