// The client's windows under a real window manager (icewm on Xvfb, see
// tests/support/run-on-desktop): where its dialogs and message boxes come up
// relative to the window they belong to, as the X server places them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include "client/core/ConnectionSettings.h"
#include "client/core/WakeOnLan.h"
#include "client/ui/CClientSettingsDialog.h"
#include "client/ui/CKeyCaptureDialog.h"
#include "client/ui/CMainDialog.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/HardwareKeyMap.h"
#include "client/ui/HardwareKeys.h"
#include "client/ui/MainMenu.h"
#include "client/ui/PowerPolicy.h"
#include "common/CSettingsKey.h"
#include "platform/RecordingDisplayPower.h"
#include "platform/qt/QtPrompter.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// The window's inside (without the manager's frame) on the screen, as the X
// server has it.
std::optional<QRect> XClientRect(WId id) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    if (!info.waitForFinished(10000))
        return std::nullopt;
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const auto number = [&](const QString& label) {
        const qsizetype at = text.indexOf(label);
        return at < 0
                   ? -1
                   : text.mid(at + label.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    };
    const int x = number(QStringLiteral("Absolute upper-left X:"));
    const int y = number(QStringLiteral("Absolute upper-left Y:"));
    const int w = number(QStringLiteral("Width:"));
    const int h = number(QStringLiteral("Height:"));
    if (w <= 0 || h <= 0)
        return std::nullopt;
    return QRect(x, y, w, h);
}

// The device's power and keys are not what these tests look at.
class NoPower : public PowerPolicy, public HardwareKeys {
public:
    bool ApplyPowerPolicy(bool) override { return true; }
    void RegisterHardwareKeys(QWidget*, bool) override {}
};

// Runs `look` on the first modal window of type T that comes up, once the
// window manager has mapped it, then closes it.
template <typename T>
std::unique_ptr<QTimer> WhenShown(std::function<void(T&)> look) {
    auto timer = std::make_unique<QTimer>();
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, raw, [raw, look] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (window == nullptr || !window->isVisible())
            return;
        raw->stop();
        look(*window);
    });
    timer->start(20);
    return timer;
}

class ClientOnADesktop : public ::testing::Test {
protected:
    ClientOnADesktop() : wakeOnLan_(prompter_, UdpDestination{0x7F000001u, 9}) {}

    // The main window, away from the middle of the screen; at the first
    // start (no "RemoteHost") the settings dialog comes up before it, and
    // `firstDialog` runs on it.
    void Start(bool firstStart, std::function<void(QDialog&)> firstDialog = {}) {
        CSettingsKey key(RootKey::HKEY_CURRENT_USER);
        key.SetKeyPath(CLIENT_KEY_PATH);
        key.WriteString(u"RemoteHost", firstStart ? u"" : u"127.0.0.1");
        key.WriteDword(u"RemotePort", test::FreeTcpPort());
        main_ = std::make_unique<CMainDialog>(
            ClientServices{prompter_, device_, device_, settings_, wakeOnLan_, display_});
        main_->move(120, 100);
        std::unique_ptr<QTimer> watch;
        if (firstDialog)
            watch = WhenShown<QDialog>(firstDialog);
        main_->OnInitDialog();
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get(), 10000));
        mainRect_ = SettledRect(*main_);
        ASSERT_TRUE(mainRect_);
    }

    // Waits until the X server's place for the window stops moving.
    static std::optional<QRect> SettledRect(QWidget& window) {
        std::optional<QRect> last;
        int same = 0;
        const bool settled = QTest::qWaitFor(
            [&] {
                const auto now = XClientRect(window.winId());
                same = (now && now == last) ? same + 1 : 0;
                last = now;
                return same >= 5;
            },
            10000);
        return settled ? last : std::nullopt;
    }

    // Clicks `id` of `dialog` and waits for the modal window of type T it
    // opens; returns where that window came up.
    template <typename T = QDialog>
    std::optional<QRect> PlaceOfWhatOpens(QDialog& dialog, int id,
                                          const std::function<void(T&)>& more = {}) {
        std::optional<QRect> place;
        auto watch = WhenShown<T>([&](T& opened) {
            place = SettledRect(opened);
            if (more)
                more(opened);
            opened.reject();
        });
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(id)), Qt::LeftButton);
        return place;
    }

    test::IsolatedEnvironment env_;
    QtPrompter prompter_{QtPrompter::Presentation::Boxes, SCREEN_WIDTH};
    NoPower device_;
    StoreConnectionSettings settings_;
    RecordingDisplayPower display_;
    WakeOnLanSender wakeOnLan_;
    std::unique_ptr<CMainDialog> main_;
    std::optional<QRect> mainRect_;
};

// Centres that differ by a rounding at most.
bool SameCentre(const QRect& a, const QRect& b) {
    return (a.center() - b.center()).manhattanLength() <= 2;
}

std::string Describe(const std::optional<QRect>& rect) {
    if (!rect)
        return "not shown";
    return std::to_string(rect->x()) + "," + std::to_string(rect->y()) + " " +
           std::to_string(rect->width()) + "x" + std::to_string(rect->height());
}

// The full-screen dialogs cover the main window's inside exactly, whatever
// frame the window manager gives them, also one opened over another.
TEST_F(ClientOnADesktop, FullScreenDialogsCoverTheMainWindowExactly) {
    Start(false);
    std::optional<QRect> settings, keys;
    auto watch = WhenShown<QDialog>([&](QDialog& dialog) {
        settings = SettledRect(dialog);
        keys = PlaceOfWhatOpens(dialog, IDC_KEYS);
        dialog.reject();
    });
    main_->OnCommand(IDC_SETTINGS);
    EXPECT_EQ(settings, mainRect_) << Describe(settings) << " over " << Describe(mainRect_);
    EXPECT_EQ(keys, mainRect_) << Describe(keys) << " over " << Describe(mainRect_);

    std::optional<QRect> about;
    auto aboutWatch = WhenShown<QDialog>([&](QDialog& dialog) {
        about = SettledRect(dialog);
        dialog.reject();
    });
    main_->OnCommand(ID_ABOUT);
    EXPECT_EQ(about, mainRect_) << Describe(about) << " over " << Describe(mainRect_);
}

// At the first start the settings come before the main window: they and
// the dialogs over them come up in the middle of the screen, and the
// key-capture window in the middle of the keys dialog, not in a corner.
TEST_F(ClientOnADesktop, AtTheFirstStartTheDialogsComeUpInTheMiddleNotInACorner) {
    std::optional<QRect> settings, keys, capture;
    Start(true, [&](QDialog& dialog) {
        settings = SettledRect(dialog);
        auto watch = WhenShown<QDialog>([&](QDialog& keysDialog) {
            keys = SettledRect(keysDialog);
            capture = PlaceOfWhatOpens<CKeyCaptureDialog>(keysDialog, KEY_ACTIONS[0].buttonId);
            keysDialog.reject();
        });
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(IDC_KEYS)),
                          Qt::LeftButton);
        dialog.reject();
    });
    const QRect screen = main_->screen()->availableGeometry();
    ASSERT_TRUE(settings && keys && capture)
        << Describe(settings) << "; " << Describe(keys) << "; " << Describe(capture);
    EXPECT_TRUE(SameCentre(*settings, screen)) << Describe(settings);
    EXPECT_EQ(keys, settings) << Describe(keys);
    EXPECT_TRUE(SameCentre(*capture, *keys)) << Describe(capture) << " in " << Describe(keys);
}

// A message box comes up in the middle of the window it speaks for, not in
// the middle of the screen.
TEST_F(ClientOnADesktop, MessageBoxesCentreOnTheirWindow) {
    Start(false);
    std::optional<QRect> box;
    auto watch = WhenShown<QMessageBox>([&](QMessageBox& shown) {
        box = SettledRect(shown);
        shown.accept();
    });
    prompter_.Ask("Keine Verbindung zu Winamp!", "Zorva", PromptButtons::Ok,
                  PromptIcon::Information);
    ASSERT_TRUE(box);
    EXPECT_TRUE(SameCentre(*box, *mainRect_)) << Describe(box) << " over " << Describe(mainRect_);
}

}  // namespace
}  // namespace zorva

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    zorva::InitClientResources();
    return RUN_ALL_TESTS();
}
