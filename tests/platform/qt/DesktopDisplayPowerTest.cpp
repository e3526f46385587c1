// The desktop's display power paths against fake GNOME and KDE Plasma
// services on a bus of the test's own: no real desktop is asked, no display
// goes off.

#include "platform/qt/DesktopDisplayPower.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QThread>
#include <atomic>
#include <memory>

#include "platform/RecordingDisplayPower.h"
#include "tests/support/PrivateBus.h"

namespace zorva {
namespace {

// What the fake desktop saw and answers with. Shared between the test's
// thread and the fakes' own, and kept alive by both, so neither frees what
// the other may still read.
struct Desktop {
    std::atomic<int> mutterMode{0};
    std::atomic<int> mutterWrites{0};
    std::atomic<bool> plasmaSupported{true};
    std::atomic<int> plasmaTurnOffs{0};
};

// Mutter's org.gnome.Mutter.DisplayConfig, as far as display power goes.
class FakeMutter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.DisplayConfig")
    Q_PROPERTY(int PowerSaveMode READ PowerSaveMode WRITE SetPowerSaveMode)
public:
    explicit FakeMutter(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}
    int PowerSaveMode() const { return desktop_->mutterMode; }
    void SetPowerSaveMode(int value) {
        desktop_->mutterMode = value;
        ++desktop_->mutterWrites;
    }

private:
    const std::shared_ptr<Desktop> desktop_;
};

// KDE Plasma's power management action for the screens.
class FakePlasma : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.Solid.PowerManagement.Actions.DPMSControl")
public:
    explicit FakePlasma(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}

public slots:
    bool isSupported() { return desktop_->plasmaSupported; }
    void turnOff() { ++desktop_->plasmaTurnOffs; }

private:
    const std::shared_ptr<Desktop> desktop_;
};

// The fakes answer on a thread of their own, as a desktop would from its
// process: the code under test blocks the test's thread for each reply.
// They live and die on that thread.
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
        mutter_ = new FakeMutter(seen_);
        plasma_ = new FakePlasma(seen_);
        for (QObject* fake : {static_cast<QObject*>(mutter_), static_cast<QObject*>(plasma_)}) {
            fake->moveToThread(&thread_);
            QObject::connect(&thread_, &QThread::finished, fake, &QObject::deleteLater);
        }
        thread_.start();
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        thread_.quit();
        thread_.wait();
    }

    void RunGnome() {
        ASSERT_TRUE(desktop_.registerObject(QStringLiteral("/org/gnome/Mutter/DisplayConfig"),
                                            mutter_, QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(desktop_.registerService(QStringLiteral("org.gnome.Mutter.DisplayConfig")));
    }

    void RunPlasma() {
        ASSERT_TRUE(desktop_.registerObject(
            QStringLiteral("/org/kde/Solid/PowerManagement/Actions/DPMSControl"), plasma_,
            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop_.registerService(QStringLiteral("org.kde.Solid.PowerManagement")));
    }

    test::PrivateBus bus_;
    QDBusConnection client_{QString()};
    QDBusConnection desktop_{QString()};
    QThread thread_;
    std::shared_ptr<Desktop> seen_ = std::make_shared<Desktop>();
    FakeMutter* mutter_ = nullptr;  // owned by thread_, deleted when it finishes
    FakePlasma* plasma_ = nullptr;
};

TEST_F(DesktopBusTest, GnomeSwitchesTheScreensOffThroughMutter) {
    MutterDisplayPower display(client_);
    EXPECT_FALSE(display.CanPowerOff()) << "no Mutter on the bus yet";
    EXPECT_FALSE(display.PowerOff());

    RunGnome();
    EXPECT_TRUE(display.CanPowerOff());
    EXPECT_TRUE(display.PowerOff());
    EXPECT_EQ(seen_->mutterMode, 3) << "power save mode off";
    EXPECT_EQ(seen_->mutterWrites, 1);

    // Mutter without a power mode for its screens ("unknown") cannot.
    seen_->mutterMode = -1;
    EXPECT_FALSE(display.CanPowerOff());
    EXPECT_FALSE(display.PowerOff());
    EXPECT_EQ(seen_->mutterWrites, 1);
}

TEST_F(DesktopBusTest, PlasmaSwitchesTheScreensOffThroughItsPowerManagement) {
    PlasmaDisplayPower display(client_);
    EXPECT_FALSE(display.CanPowerOff()) << "no Plasma on the bus yet";
    EXPECT_FALSE(display.PowerOff());

    RunPlasma();
    EXPECT_TRUE(display.CanPowerOff());
    EXPECT_TRUE(display.PowerOff());
    EXPECT_EQ(seen_->plasmaTurnOffs, 1);

    seen_->plasmaSupported = false;
    EXPECT_FALSE(display.CanPowerOff());
    EXPECT_FALSE(display.PowerOff());
    EXPECT_EQ(seen_->plasmaTurnOffs, 1);
}

TEST_F(DesktopBusTest, TheDesktopsOwnInterfaceComesFirstThenX11) {
    auto* x11 = new RecordingDisplayPower(true);
    const auto display = MakeDesktopDisplayPower(client_, std::unique_ptr<DisplayPower>(x11));
    // No desktop service: X11 DPMS does it.
    EXPECT_TRUE(display->PowerOff());
    EXPECT_EQ(x11->PowerOffs(), 1);

    RunPlasma();
    EXPECT_TRUE(display->PowerOff());
    EXPECT_EQ(seen_->plasmaTurnOffs, 1);

    RunGnome();
    EXPECT_TRUE(display->PowerOff());
    EXPECT_EQ(seen_->mutterWrites, 1);
    EXPECT_EQ(seen_->plasmaTurnOffs, 1);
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
