#include "client/ui/SingleInstance.h"

#include <QLocalSocket>
#include <QLockFile>

#include "platform/RuntimeFolder.h"

namespace zorva {
namespace {

constexpr int CONNECT_WAIT_MS = 500;
constexpr int LOCK_WAIT_MS = 3000;
const QByteArray RAISE_REQUEST = "raise\n";

}  // namespace

QString SingleInstance::DefaultServerPath() {
    const std::string runtime = UserRuntimeFolder();
    if (runtime.empty())
        return {};
    return QString::fromStdString(runtime) + QStringLiteral("/zorva-client");
}

SingleInstance::SingleInstance(QString serverPath, QObject* parent)
    : QObject(parent), serverPath_(std::move(serverPath)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            emit RaiseRequested();
        }
    });
}

SingleInstance::Claim SingleInstance::ClaimOrRaise() {
    if (serverPath_.isEmpty())
        return Claim::First;  // no private folder: run without the guard
    // Two copies started at once must not both find the socket missing and
    // remove each other's: the check and the listen happen under a lock.
    QLockFile lock(serverPath_ + QStringLiteral(".lock"));
    lock.tryLock(LOCK_WAIT_MS);

    QLocalSocket running;
    running.connectToServer(serverPath_);
    if (running.waitForConnected(CONNECT_WAIT_MS)) {
        running.write(RAISE_REQUEST);
        running.waitForBytesWritten(CONNECT_WAIT_MS);
        running.disconnectFromServer();
        return Claim::AlreadyRunning;
    }
    // Nobody answers: whatever is left at the path belongs to a dead copy.
    QLocalServer::removeServer(serverPath_);
    server_.listen(serverPath_);
    return Claim::First;
}

}  // namespace zorva
