// The desktop's display power paths against fake GNOME and KDE Plasma
// services on a bus of the test's own: no real desktop is asked, no display
// goes off.

#include "platform/qt/DesktopDisplayPower.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QThread>
#include <atomic>

#include "platform/RecordingDisplayPower.h"
#include "tests/support/PrivateBus.h"

namespace zorva {
namespace {

// Mutter's org.gnome.Mutter.DisplayConfig, as far as display power goes.
class FakeMutter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.DisplayConfig")
    Q_PROPERTY(int PowerSaveMode READ PowerSaveMode WRITE SetPowerSaveMode)
public:
    int PowerSaveMode() const { return mode; }
    void SetPowerSaveMode(int value) {
        mode = value;
        ++writes;
    }

    std::atomic<int> mode{0};
    std::atomic<int> writes{0};
};

// KDE Plasma's power management action for the screens.
class FakePlasma : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.Solid.PowerManagement.Actions.DPMSControl")
public:
    std::atomic<bool> supported{true};
    std::atomic<int> turnOffs{0};

public slots:
    bool isSupported() { return supported; }
    void turnOff() { ++turnOffs; }
};

// The fakes answer on a thread of their own, as a desktop would from its
// process: the code under test blocks the test's thread for each reply.
class DesktopBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::PrivateBus::Available())
            GTEST_SKIP() << "needs dbus-daemon (scripts/install-deps)";
        ASSERT_TRUE(bus_.Started());
        const QString address = QString::fromStdString(bus_.Address());
        client_ = QDBusConnection::connectToBus(address, QStringLiteral("client"));
        desktop_ = QDBusConnection::connectToBus(address, QStringLiteral("desktop"));
        ASSERT_TRUE(client_.isConnected());
        ASSERT_TRUE(desktop_.isConnected());
        thread_.start();
        mutter_.moveToThread(&thread_);
        plasma_.moveToThread(&thread_);
    }

    void TearDown() override {
        thread_.quit();
        thread_.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }

    void RunGnome() {
        ASSERT_TRUE(desktop_.registerObject(QStringLiteral("/org/gnome/Mutter/DisplayConfig"),
                                            &mutter_, QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(desktop_.registerService(QStringLiteral("org.gnome.Mutter.DisplayConfig")));
    }

    void RunPlasma() {
        ASSERT_TRUE(desktop_.registerObject(
            QStringLiteral("/org/kde/Solid/PowerManagement/Actions/DPMSControl"), &plasma_,
            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop_.registerService(QStringLiteral("org.kde.Solid.PowerManagement")));
    }

    test::PrivateBus bus_;
    QDBusConnection client_{QString()};
    QDBusConnection desktop_{QString()};
    QThread thread_;
    FakeMutter mutter_;
    FakePlasma plasma_;
};

TEST_F(DesktopBusTest, GnomeSwitchesTheScreensOffThroughMutter) {
    MutterDisplayPower display(client_);
    EXPECT_FALSE(display.CanPowerOff()) << "no Mutter on the bus yet";
    EXPECT_FALSE(display.PowerOff());

    RunGnome();
    EXPECT_TRUE(display.CanPowerOff());
    EXPECT_TRUE(display.PowerOff());
    EXPECT_EQ(mutter_.mode, 3) << "power save mode off";
    EXPECT_EQ(mutter_.writes, 1);

    // Mutter without a power mode for its screens ("unknown") cannot.
    mutter_.mode = -1;
    EXPECT_FALSE(display.CanPowerOff());
    EXPECT_FALSE(display.PowerOff());
    EXPECT_EQ(mutter_.writes, 1);
}

TEST_F(DesktopBusTest, PlasmaSwitchesTheScreensOffThroughItsPowerManagement) {
    PlasmaDisplayPower display(client_);
    EXPECT_FALSE(display.CanPowerOff()) << "no Plasma on the bus yet";
    EXPECT_FALSE(display.PowerOff());

    RunPlasma();
    EXPECT_TRUE(display.CanPowerOff());
    EXPECT_TRUE(display.PowerOff());
    EXPECT_EQ(plasma_.turnOffs, 1);

    plasma_.supported = false;
    EXPECT_FALSE(display.CanPowerOff());
    EXPECT_FALSE(display.PowerOff());
    EXPECT_EQ(plasma_.turnOffs, 1);
}

TEST_F(DesktopBusTest, TheDesktopsOwnInterfaceComesFirstThenX11) {
    auto* x11 = new RecordingDisplayPower(true);
    const auto display = MakeDesktopDisplayPower(client_, std::unique_ptr<DisplayPower>(x11));
    // No desktop service: X11 DPMS does it.
    EXPECT_TRUE(display->PowerOff());
    EXPECT_EQ(x11->PowerOffs(), 1);

    RunPlasma();
    EXPECT_TRUE(display->PowerOff());
    EXPECT_EQ(plasma_.turnOffs, 1);

    RunGnome();
    EXPECT_TRUE(display->PowerOff());
    EXPECT_EQ(mutter_.writes, 1);
    EXPECT_EQ(plasma_.turnOffs, 1);
    EXPECT_EQ(x11->PowerOffs(), 1);
}

TEST_F(DesktopBusTest, WithoutAnyWayItSaysItCannot) {
    // A Wayland session of another desktop: no service, no X11 DPMS.
    const auto display =
        MakeDesktopDisplayPower(client_, std::make_unique<RecordingDisplayPower>(false));
    EXPECT_FALSE(display->CanPowerOff());
    EXPECT_FALSE(display->PowerOff());

    // No session bus at all.
    const auto busless = MakeDesktopDisplayPower(QDBusConnection(QStringLiteral("none")),
                                                 std::make_unique<RecordingDisplayPower>(false));
    EXPECT_FALSE(busless->CanPowerOff());
    EXPECT_FALSE(busless->PowerOff());
}

}  // namespace
}  // namespace zorva

#include "DesktopDisplayPowerTest.moc"
