/*
 * Drives the main window's hardware key bindings end to end. Each test writes bindings into the
 * keys settings, starts a connected and shown window, and taps keys at its native window. It then
 * compares the commands the scripted server receives after the skip point that StartShown
 * recorded. The cases cover a code shared by several actions, unbound and code-less keys, media
 * keys, and volume stepping at its limits. They also cover bindings changed while running, a
 * cancelled settings dialog, and the display-off menu command.
 */
#include <QKeyEvent>

#include "KeysKey.h"
#include "MainDialogFixture.h"
#include "ModalDialogWatch.h"
#include "client/ui/CClientSettingsDialog.h"
#include "client/ui/CHardwareKeysDialog.h"
#include "client/ui/CKeyCaptureDialog.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/HardwareKeyMap.h"
#include "client/ui/MainMenu.h"
#include "platform/qt/VirtualKeys.h"
#include "protocol/MessageCodes.h"

namespace zorva::test {
namespace {

// Counts the key releases that reach widgets of one window.
class ReleaseProbe : public QObject {
public:
    // Filters events for every object in the application, since a key release may go to whichever
    // child widget has focus.
    explicit ReleaseProbe(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyRelease && widget != nullptr &&
            widget->window() == &window_) {
            ++count;
        }
        // Never consumes the event, so counting does not change what the window receives.
        return false;
    }

private:
    QWidget& window_;
};

class MainDialogKeysTest : public MainDialogTest {
protected:
    void StartShown() {
        Start(true);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Commands sent while connecting are left out of every later comparison.
        skip = server.Commands().size();
    }

    // A key pressed and let go in the main window, as the desktop sends it.
    void Tap(Qt::Key key) {
        // With an explicit text, for keys that have none (Qt::Key_unknown).
        QTest::sendKeyEvent(QTest::Press, dialog->windowHandle(), key, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, dialog->windowHandle(), key, QString(), Qt::NoModifier);
    }

    // The commands sent since StartShown, once `count` have arrived.
    std::vector<CommandPacket> Sent(std::size_t count) { return CommandsAfter(skip, count); }

    std::size_t skip = 0;
};

TEST_F(MainDialogKeysTest, OnlyTheFirstActionBoundToACodeRuns) {
    // Three actions share one code and only Pause is expected. Stop or Down arriving as an extra
    // command would make the comparison with two packets fail.
    Keys().WriteDword(u"Pause", 0x74);
    Keys().WriteDword(u"Stop", 0x74);
    Keys().WriteDword(u"Down", 0x74);
    Keys().WriteDword(u"Next", 0x75);
    StartShown();
    Tap(Qt::Key_F5);
    Tap(Qt::Key_F6);
    EXPECT_EQ(Sent(2), (std::vector<CommandPacket>{{CMD_PAUSE, 0}, {CMD_NEXT, 0}}));
}

TEST_F(MainDialogKeysTest, UnboundKeysDoNothingAndEveryReleaseStillReachesTheWindow) {
    Keys().WriteDword(u"Back", 0x75);
    StartShown();
    ReleaseProbe probe(*dialog);
    // F7 has no binding here, so the only command expected from the three taps comes from F6.
    Tap(Qt::Key_F7);
    // A key without a code is 0, which no unbound action may match.
    Tap(Qt::Key_unknown);
    Tap(Qt::Key_F6);
    EXPECT_EQ(Sent(1), (std::vector<CommandPacket>{{CMD_PREVIOUS, 0}}));
    // At least one release per tap, so unbound and code-less keys are not swallowed before they
    // reach the window.
    EXPECT_GE(probe.count, 3);
}

TEST_F(MainDialogKeysTest, EveryBoundKeyRunsItsAction) {
    struct Case {
        const char16_t* action;
        Qt::Key key;
        std::uint16_t command;
    };
    // Media keys and F-keys alike arrive as their virtual-key codes.
    const Case cases[] = {
        {u"Play", Qt::Key_MediaTogglePlayPause, CMD_PLAY},
        {u"Pause", Qt::Key_F2, CMD_PAUSE},
        {u"Stop", Qt::Key_MediaStop, CMD_STOP},
        {u"Back", Qt::Key_MediaPrevious, CMD_PREVIOUS},
        {u"Next", Qt::Key_Launch1, CMD_NEXT},
    };
    for (const Case& c : cases) {
        // The stored code is the one this Qt key maps to, so each action gets its own key.
        Keys().WriteDword(c.action, VirtualKeyFromQtKey(c.key));
    }
    StartShown();
    std::vector<CommandPacket> expected;
    for (const Case& c : cases) {
        Tap(c.key);
        expected.push_back({c.command, 0});
    }
    EXPECT_EQ(Sent(expected.size()), expected);
}

TEST_F(MainDialogKeysTest, VolumeKeysStepTheSliderAndSendEvenAtTheLimits) {
    Keys().WriteDword(u"Up", VirtualKeyFromQtKey(Qt::Key_VolumeUp));
    Keys().WriteDword(u"Down", VirtualKeyFromQtKey(Qt::Key_VolumeDown));
    StartShown();
    struct Case {
        std::int32_t volume;
        Qt::Key key;
        std::uint32_t sent;
    };
    // Each case sets the slider through a status record and then steps it by one. At 255 and at 0
    // the value stays put, and the unchanged volume is still sent.
    const Case cases[] = {
        {255, Qt::Key_VolumeUp, 255},
        {0, Qt::Key_VolumeDown, 0},
        {120, Qt::Key_VolumeUp, 121},
        {120, Qt::Key_VolumeDown, 119},
    };
    auto* slider = Control<QSlider>(IDC_VOLUME);
    for (const Case& c : cases) {
        StatusRecord record = PlayingRecord();
        record.volume = c.volume;
        ASSERT_TRUE(server.SendStatus(record));
        ASSERT_TRUE(WaitFor([&] { return slider->value() == c.volume; }));
        Tap(c.key);
        EXPECT_EQ(slider->value(), static_cast<int>(c.sent));
        const auto sent = Sent(1);
        ASSERT_EQ(sent.size(), 1u);
        // The starting volume is streamed so that a failure names its case.
        EXPECT_EQ(sent[0], (CommandPacket{CMD_SET_VOLUME, c.sent})) << c.volume;
        // Moves the skip point past this case's command, so the next Sent(1) sees only the next
        // one.
        skip = server.Commands().size();
    }
}

TEST_F(MainDialogKeysTest, AChangedBindingAppliesAtTheNextRelease) {
    Keys().WriteDword(u"Play", 0x74);
    StartShown();
    Tap(Qt::Key_F5);
    // Writing 0 unbinds Play; the second F5 tap must pick up the new bindings without a restart.
    Keys().WriteDword(u"Play", 0);
    Keys().WriteDword(u"Stop", 0x74);
    Tap(Qt::Key_F5);
    EXPECT_EQ(Sent(2), (std::vector<CommandPacket>{{CMD_PLAY, 0}, {CMD_STOP, 0}}));
}

TEST_F(MainDialogKeysTest, KeysBoundUnderTastenStayWhenTheSettingsAreCancelled) {
    Start(false);
    // Drops the calls made during start, so only those caused by the settings dialogs are
    // compared.
    device.calls.clear();
    auto click = [](QDialog& dialog, int id) {
        dialog.findChild<QPushButton*>(QString::number(id))->click();
    };
    // The watchers nest because each dialog opens from inside the previous one's modal loop. Each
    // returned timer must live until its dialog opens, and holding it in a local of the enclosing
    // step keeps it alive through the click that opens that dialog.
    const auto settingsOpen =
        WhenModalOpens(QString::number(IDD_CLIENT_SETTINGS), [&](QDialog& settingsDialog) {
            const auto keysOpen =
                WhenModalOpens(QString::number(IDD_HARDWARE_KEYS), [&](QDialog& keys) {
                    const auto captureOpen =
                        WhenModalOpens(QString::number(IDD_KEY_CAPTURE), [](QDialog& capture) {
                            QTest::keyPress(capture.windowHandle(), Qt::Key_F5);
                            QTest::keyRelease(capture.windowHandle(), Qt::Key_F5);
                        });
                    // The capture dialog is expected to open from button 1000 and take F5; OK then
                    // stores the binding.
                    click(keys, 1000);
                    click(keys, 1);  // OK
                });
            click(settingsDialog, IDC_KEYS);
            // Cancelling the settings dialog must not undo the binding that the keys dialog
            // already stored.
            click(settingsDialog, 2);  // Abbrechen
        });
    dialog->OnCommand(IDC_SETTINGS);
    EXPECT_EQ(Keys().ReadDword(u"Play", 0), 0x74u);
    // The capture holds the buttons between the main window's release and
    // its taking them back.
    EXPECT_EQ(device.calls,
              (std::vector<std::string>{"keys release", "keys take", "keys release", "keys take"}));
}

TEST_F(MainDialogKeysTest, DisplayOffFromTheMenu) {
    Start(false);
    dialog->OnCommand(ID_DISPLAY_OFF);
    EXPECT_EQ(display.PowerOffs(), 1);
    // The display double powers off here, and no prompt is shown for it.
    EXPECT_TRUE(prompter.Prompts().empty());
}

}  // namespace
}  // namespace zorva::test
