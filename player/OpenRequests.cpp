/*
 * Carries file paths from a second start of the player to the running one over a local socket. The
 * sender makes the paths absolute, encodes them, writes them and closes. The server gathers each
 * connection's bytes until it disconnects, then decodes them and emits OpenRequested. Both sides
 * drop a request over OPEN_REQUEST_LIMIT.
 */
#include "player/OpenRequests.h"

#include <QLocalSocket>
#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/RuntimeFolder.h"

namespace zorva {
namespace {

const QByteArray REQUEST_LINE = "zorva-player open\n";
// A running player answers at once: its socket was made before anything
// else of its start. The wait only covers a machine under load.
constexpr std::chrono::milliseconds SEND_WAIT{3000};

}  // namespace

std::string OpenRequestSocketPath() {
    const std::string runtime = UserRuntimeFolder();
    const std::string folder = runtime + "/zorva";
    // With no runtime folder the result is empty rather than "/zorva/player-open", and both Listen
    // and HandToRunningPlayer refuse an empty path.
    if (runtime.empty() || !MakePrivateFolder(folder))
        return {};
    return folder + "/player-open";
}

// For sources {"a", "bc"} the bytes are the request line, then a, a zero byte, then bc, then a
// zero byte.
QByteArray EncodeOpenRequest(const std::vector<std::string>& sources) {
    QByteArray bytes = REQUEST_LINE;
    for (const std::string& source : sources) {
        bytes.append(source.data(), static_cast<qsizetype>(source.size()));
        bytes.append('\0');
    }
    return bytes;
}

std::optional<std::vector<std::string>> DecodeOpenRequest(const QByteArray& bytes) {
    // A request with paths must end in a zero byte, so a cut-off last path is refused. The request
    // line alone decodes to an empty list.
    if (!bytes.startsWith(REQUEST_LINE) ||
        (bytes.size() > REQUEST_LINE.size() && !bytes.endsWith('\0')))
        return std::nullopt;
    std::vector<std::string> sources;
    qsizetype start = REQUEST_LINE.size();
    while (start < bytes.size()) {
        // The tail ends in a zero byte, so indexOf always finds one here and never returns -1.
        const qsizetype end = bytes.indexOf('\0', start);
        // For the request line followed by "a", a zero byte and another zero byte, "a" is taken,
        // then start lands on the second zero byte and end equals start.
        if (end == start)
            return std::nullopt;  // no empty paths
        sources.emplace_back(bytes.constData() + start, static_cast<std::size_t>(end - start));
        start = end + 1;
    }
    return sources;
}

bool HandToRunningPlayer(const std::vector<std::string>& sources, const std::string& socketPath) {
    if (socketPath.empty())
        return false;
    std::vector<std::string> absolute;
    for (const std::string& source : sources) {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(source, error);
        // A path whose absolute form fails is sent as given. lexically_normal removes "." and ".."
        // as text, without looking at the disk.
        absolute.push_back(error ? source : path.lexically_normal().string());
    }
    const QByteArray request = EncodeOpenRequest(absolute);
    // Checked before connecting, so the running player never sees a request it would drop.
    if (request.size() > OPEN_REQUEST_LIMIT)
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    const int wait = static_cast<int>(SEND_WAIT.count());
    if (!socket.waitForConnected(wait))
        return false;
    socket.write(request);
    // A single wait may return after only part of the request is written, so it repeats until
    // nothing is left.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(wait))
            return false;
    }
    // The player reads the request when the socket closes.
    socket.disconnectFromServer();
    // The disconnect may finish at once. Otherwise it is waited for, and the result does not
    // depend on that wait.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(wait);
    return true;
}

OpenRequestServer::OpenRequestServer(QObject* parent) : QObject(parent) {
    // Only the user who owns the socket may connect to it.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &OpenRequestServer::Accept);
}

bool OpenRequestServer::Listen(const std::string& socketPath) {
    if (socketPath.empty())
        return false;
    const QString path = QString::fromStdString(socketPath);
    // The window lock is ours: what is left at the path is a dead player's.
    QLocalServer::removeServer(path);
    return server_.listen(path);
}

void OpenRequestServer::Accept() {
    // A single newConnection signal can stand for several waiting peers, so all of them are taken.
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        // Shared by both handlers, so the buffer lives for as long as either connection holds it.
        auto request = std::make_shared<QByteArray>();
        connect(peer, &QLocalSocket::readyRead, peer, [peer, request] {
            request->append(peer->readAll());
            if (request->size() > OPEN_REQUEST_LIMIT)
                peer->abort();
        });
        connect(peer, &QLocalSocket::disconnected, this, [this, peer, request] {
            // Bytes that arrived together with the close are still unread at this point.
            request->append(peer->readAll());
            const auto sources =
                request->size() <= OPEN_REQUEST_LIMIT ? DecodeOpenRequest(*request) : std::nullopt;
            peer->deleteLater();
            if (sources)
                emit OpenRequested(*sources);
        });
    }
}

}  // namespace zorva
