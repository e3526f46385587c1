#pragma once
// The running launcher's door for `ZorvaLauncher --quit`, which the desktop
// entry's action "Beenden" runs: a local socket in the user's runtime
// folder that takes one request. The first launcher of a user holds it; a
// later one runs without it. User-interface thread.

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace zorva {

class LauncherControl : public QObject {
    Q_OBJECT
public:
    // zorva-launcher in the user's runtime folder; empty when there is none.
    static QString DefaultServerPath();

    explicit LauncherControl(QString serverPath, QObject* parent = nullptr);

    // False when another launcher holds the door or it cannot be made.
    bool Listen();
    bool IsListening() const { return server_.isListening(); }

signals:
    // Someone asked the launcher to end, as its menu's "&Beenden" does.
    void QuitRequested();

private:
    const QString serverPath_;
    QLocalServer server_;
};

// Asks the launcher at `serverPath` to end; false when none answers.
bool RequestLauncherQuit(const QString& serverPath);

}  // namespace zorva
