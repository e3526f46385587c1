/*
 * Checks that SingleInstance claims a socket path. The first claimant listens there. A second
 * claimant on the same path gets AlreadyRunning and makes the first emit RaiseRequested. A
 * leftover socket file with nobody listening is taken over, and the default path lies under
 * XDG_RUNTIME_DIR.
 */
#include "client/ui/SingleInstance.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

TEST(SingleInstance, SecondCopyRaisesTheFirst) {
    test::TempDir dir;
    const QString path = QString::fromStdString(dir.File("zorva-client"));
    SingleInstance first(path);
    ASSERT_EQ(first.ClaimOrRaise(), SingleInstance::Claim::First);
    EXPECT_TRUE(first.IsListening());
    QSignalSpy raised(&first, &SingleInstance::RaiseRequested);

    SingleInstance second(path);
    EXPECT_EQ(second.ClaimOrRaise(), SingleInstance::Claim::AlreadyRunning);
    EXPECT_FALSE(second.IsListening());
    // The raise request reaches the first instance as an event, so qWaitFor runs the event loop
    // for up to 10 s until the spy has counted it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised.count() == 1; }, 10000));
}

TEST(SingleInstance, SocketLeftByADeadCopyIsTakenOver) {
    test::TempDir dir;
    const std::string file = dir.File("zorva-client");
    // A socket file that nobody listens on any more.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most size minus one keeps the last byte of the zeroed address as the terminator.
    std::strncpy(address.sun_path, file.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file on disk. The close below leaves that file behind with no
    // listener.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    SingleInstance instance(QString::fromStdString(file));
    EXPECT_EQ(instance.ClaimOrRaise(), SingleInstance::Claim::First);
    EXPECT_TRUE(instance.IsListening());
}

TEST(SingleInstance, DefaultPathIsPerUserRuntimeFolder) {
    test::TempDir dir;
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path());
    EXPECT_EQ(SingleInstance::DefaultServerPath(),
              QString::fromStdString(dir.File("zorva-client")));
}

}  // namespace
}  // namespace zorva
