// The door through which `ZorvaLauncher --quit` reaches the running launcher.

#include "launcher/LauncherControl.h"

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

class LauncherControlTest : public ::testing::Test {
protected:
    QString Path() const { return QString::fromStdString(dir_.File("zorva-launcher")); }

    test::TempDir dir_;
};

TEST_F(LauncherControlTest, AQuitRequestReachesTheRunningLauncher) {
    LauncherControl control(Path());
    ASSERT_TRUE(control.Listen());
    QSignalSpy quit(&control, &LauncherControl::QuitRequested);

    // Anything but the request is ignored.
    QLocalSocket stranger;
    stranger.connectToServer(Path());
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write("shutdown\n");
    stranger.flush();

    EXPECT_TRUE(RequestLauncherQuit(Path()));
    ASSERT_TRUE(quit.wait(5000));
    // The launcher answers each request by hanging up: the stranger's was
    // read too, and counted for nothing.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(LauncherControlTest, OnlyTheFirstLauncherHoldsTheDoor) {
    auto first = std::make_unique<LauncherControl>(Path());
    ASSERT_TRUE(first->Listen());
    LauncherControl second(Path());
    EXPECT_FALSE(second.Listen());
    EXPECT_FALSE(second.IsListening());

    // Once the first is gone, what it left behind is no obstacle.
    first.reset();
    LauncherControl third(Path());
    EXPECT_TRUE(third.Listen());
}

TEST_F(LauncherControlTest, WithoutALauncherTheRequestFails) {
    EXPECT_FALSE(RequestLauncherQuit(Path()));
    EXPECT_FALSE(RequestLauncherQuit(QString()));
    EXPECT_FALSE(LauncherControl(QString()).Listen());
}

}  // namespace
}  // namespace zorva
