#include "launcher/LauncherControl.h"

#include <QLocalSocket>
#include <QLockFile>
#include <chrono>

#include "platform/RuntimeFolder.h"

namespace zorva {
namespace {

constexpr std::chrono::milliseconds CONNECT_WAIT{1000};
constexpr std::chrono::milliseconds LOCK_WAIT{3000};
const QByteArray QUIT_REQUEST = "quit\n";

bool Connect(QLocalSocket& socket, const QString& serverPath) {
    socket.connectToServer(serverPath);
    return socket.waitForConnected(static_cast<int>(CONNECT_WAIT.count()));
}

}  // namespace

QString LauncherControl::DefaultServerPath() {
    const std::string runtime = UserRuntimeFolder();
    if (runtime.empty())
        return {};
    return QString::fromStdString(runtime) + QStringLiteral("/zorva-launcher");
}

LauncherControl::LauncherControl(QString serverPath, QObject* parent)
    : QObject(parent), serverPath_(std::move(serverPath)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // One request a connection; anything else is ignored.
                if (!peer->canReadLine())
                    return;
                if (peer->readLine(QUIT_REQUEST.size() + 1) == QUIT_REQUEST)
                    emit QuitRequested();
                peer->disconnectFromServer();
            });
        }
    });
}

bool LauncherControl::Listen() {
    if (serverPath_.isEmpty())
        return false;
    // Two launchers started at once must not both find the socket missing
    // and remove each other's: the check and the listen happen under a lock.
    QLockFile lock(serverPath_ + QStringLiteral(".lock"));
    lock.tryLock(static_cast<int>(LOCK_WAIT.count()));
    QLocalSocket running;
    if (Connect(running, serverPath_))
        return false;
    // Nobody answers: whatever is left at the path belongs to a dead launcher.
    QLocalServer::removeServer(serverPath_);
    return server_.listen(serverPath_);
}

bool RequestLauncherQuit(const QString& serverPath) {
    QLocalSocket launcher;
    if (serverPath.isEmpty() || !Connect(launcher, serverPath))
        return false;
    launcher.write(QUIT_REQUEST);
    return launcher.waitForBytesWritten(static_cast<int>(CONNECT_WAIT.count()));
}

}  // namespace zorva
