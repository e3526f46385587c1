/*
 * Checks the hardware-key settings: the display names, the volume steps, the taking and giving
 * back of the buttons through a recording hot-key double, and the key dialog with its capture
 * window. The double records each call as a string, and HotKeyCalls builds the list a test expects
 * to find there. Dialog controls are found by their numeric object names. The bindings store is
 * seeded and read back through Keys(), with read defaults chosen so that a missing value differs
 * from one written as 0. Building a capture window takes the buttons, and closing it, by a key or
 * by reject, gives them back.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "KeysKey.h"
#include "ModalDialogWatch.h"
#include "client/ui/CHardwareKeysDialog.h"
#include "client/ui/CKeyCaptureDialog.h"
#include "client/ui/HardwareKeyMap.h"
#include "client/ui/HardwareKeyRegistration.h"
#include "common/CSettingsKey.h"
#include "platform/doubles/RecordingHotKeys.h"
#include "tests/support/TestWorld.h"

namespace zorva::test {
namespace {

// Finds the first descendant button whose object name is the id in decimal, so id 1038 looks for
// "1038". It returns nullptr when no button has that name.
QPushButton* Button(QWidget& dialog, int id) {
    return dialog.findChild<QPushButton*>(QString::number(id));
}

// Builds the call list the recording double should hold for the fifteen codes 0xC1 through 0xCF.
// Taking starts with one "lookup", then for each code an optional "unregisterfunc1 8 k" followed
// by "register k 8 k". Giving back is one "unregister k" per code, with no lookup. For 0xC1 with
// the extra call, taking yields "unregisterfunc1 8 193" then "register 193 8 193": 31 entries in
// all, or 16 without the extra call; giving back yields 15.
std::vector<std::string> HotKeyCalls(bool take, bool withUnregisterFunc1) {
    std::vector<std::string> calls;
    if (take) {
        calls.push_back("lookup");
    }
    for (int key = 0xC1; key <= 0xCF; ++key) {
        const std::string k = std::to_string(key);
        if (!take) {
            calls.push_back("unregister " + k);
            continue;
        }
        if (withUnregisterFunc1) {
            calls.push_back("unregisterfunc1 8 " + k);
        }
        calls.push_back("register " + k + " 8 " + k);
    }
    return calls;
}

// Presses and lets go of `key` in the dialog's window, as the desktop does.
void Tap(QWidget& dialog, Qt::Key key) {
    QTest::keyPress(dialog.windowHandle(), key);
    QTest::keyRelease(dialog.windowHandle(), key);
}

// Each case pairs a code with its expected name. The listed codes get a word, every other code
// gets "HW-Taste", and each name ends with the code in decimal, so 0x26 reads "Hoch (38)" and 0x74
// reads "HW-Taste (116)".
TEST(GetKeyDisplayName, NamesGameKeysAndOtherCodes) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "Keine (0)"},         {0x26, "Hoch (38)"},      {0x28, "Runter (40)"},
        {0x25, "Links (37)"},     {0x27, "Rechts (39)"},    {0x24, "Taste A (36)"},
        {0x23, "Taste B (35)"},   {0x22, "Taste C (34)"},   {0x12, "Start (18)"},
        {0xC1, "HW-Taste (193)"}, {0x74, "HW-Taste (116)"},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(GetKeyDisplayName(code), QString::fromUtf8(name)) << code;
    }
}

// Volume moves by one per step within 0..255 and is held at either end instead of wrapping: 255 up
// stays 255 and 0 down stays 0.
TEST(StepVolume, StepsWithinTheRangeAndStaysAtItsEnds) {
    EXPECT_EQ(StepVolume(200, KeyEffect::VolumeUp), 201);
    EXPECT_EQ(StepVolume(200, KeyEffect::VolumeDown), 199);
    EXPECT_EQ(StepVolume(255, KeyEffect::VolumeUp), 255);
    EXPECT_EQ(StepVolume(0, KeyEffect::VolumeDown), 0);
    EXPECT_EQ(StepVolume(0, KeyEffect::VolumeUp), 1);
    EXPECT_EQ(StepVolume(255, KeyEffect::VolumeDown), 254);
}

// Runs once with a double that offers the extra unregister call and once without. The same
// registration object first takes the codes for the window, then gives them back after the record
// is cleared, so each list is compared on its own.
TEST(HardwareKeyRegistration, TakesTheApplicationButtonsAndGivesThemBack) {
    QWidget window;
    for (const bool hasUnregisterFunc1 : {false, true}) {
        RecordingHotKeys hotKeys(hasUnregisterFunc1);
        HardwareKeyRegistration keys(hotKeys);
        keys.RegisterHardwareKeys(&window, true);
        EXPECT_EQ(hotKeys.Calls(), HotKeyCalls(true, hasUnregisterFunc1));
        EXPECT_EQ(hotKeys.LastWindow(), &window);
        hotKeys.Clear();
        keys.RegisterHardwareKeys(&window, false);
        EXPECT_EQ(hotKeys.Calls(), HotKeyCalls(false, hasUnregisterFunc1));
    }
}

// Members are built in declaration order, so the isolated environment exists before the others and
// hotKeys exists before the registration that holds a reference to it. Tests below compare the
// default double's record with the lists built for false.
class HardwareKeysDialogTest : public ::testing::Test {
protected:
    IsolatedEnvironment environment;
    RecordingHotKeys hotKeys;
    HardwareKeyRegistration keys{hotKeys};
};

// A fresh isolated store has no bindings, so each action's button reads "Keine (0)". Labels are
// gathered from every QLabel descendant, so the check does not depend on their order.
TEST_F(HardwareKeysDialogTest, AFreshStoreShowsNoKeyForEveryAction) {
    CHardwareKeysDialog dialog(keys);
    EXPECT_EQ(dialog.objectName(), "146");
    EXPECT_EQ(dialog.windowTitle(), "Hardwaretasten");
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        labels << label->text();
    }
    for (const KeyAction& action : KEY_ACTIONS) {
        ASSERT_NE(Button(dialog, action.buttonId), nullptr) << action.buttonId;
        EXPECT_EQ(Button(dialog, action.buttonId)->text(), "Keine (0)");
        EXPECT_TRUE(labels.contains(QString::fromUtf8(action.label))) << action.label;
    }
    EXPECT_EQ(Button(dialog, 1)->text(), "OK");
    EXPECT_EQ(Button(dialog, 2)->text(), "Abbrechen");
}

TEST_F(HardwareKeysDialogTest, ACapturedKeyIsShownAndOkStoresAllSeven) {
    // Up is seeded before the dialog is built, so its button shows the stored code as soon as the
    // dialog opens.
    Keys().WriteDword(u"Up", 0x24);
    CHardwareKeysDialog dialog(keys);
    EXPECT_EQ(Button(dialog, 1038)->text(), "Taste A (36)");

    // The watch taps F5 in the capture window once it opens modally. The click below blocks until
    // that window closes.
    const auto capture = WhenModalOpens(QString::number(IDD_KEY_CAPTURE),
                                        [](QDialog& shown) { Tap(shown, Qt::Key_F5); });
    Button(dialog, 1001)->click();
    EXPECT_EQ(Button(dialog, 1001)->text(), "HW-Taste (116)");
    // Reading with default 7 tells a value never written (7) from one written as 0.
    EXPECT_EQ(Keys().ReadDword(u"Pause", 7), 7u) << "nothing stored before OK";

    Button(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Keys().ReadDword(u"Pause", 7), 116u);
    EXPECT_EQ(Keys().ReadDword(u"Up", 7), 0x24u);
    // After OK every action has been written, so the unbound ones read 0 and not the default 7.
    for (const char16_t* unbound : {u"Play", u"Stop", u"Back", u"Next", u"Down"}) {
        EXPECT_EQ(Keys().ReadDword(unbound, 7), 0u) << "written as 0";
    }
}

TEST_F(HardwareKeysDialogTest, CancellingTheCaptureUnbindsAndAbbrechenKeepsTheStore) {
    Keys().WriteDword(u"Play", 0x74);
    CHardwareKeysDialog dialog(keys);
    EXPECT_EQ(Button(dialog, 1000)->text(), "HW-Taste (116)");

    // Clicking the capture's own button 2 cancels it. This clears the action's code to 0 in the
    // dialog's codes array, but the store is not touched.
    const auto capture = WhenModalOpens(QString::number(IDD_KEY_CAPTURE),
                                        [](QDialog& shown) { Button(shown, 2)->click(); });
    Button(dialog, 1000)->click();
    EXPECT_EQ(Button(dialog, 1000)->text(), "Keine (0)");
    EXPECT_EQ(dialog.codes[0], 0u);

    // Abbrechen rejects the dialog, so the seeded 0x74 survives; a removed value would read the
    // default 0.
    Button(dialog, 2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Keys().ReadDword(u"Play", 0), 0x74u);
}

TEST_F(HardwareKeysDialogTest, TheCaptureIsASmallWindowHoldingTheButtonsWhileOpen) {
    // Building the capture dialog alone takes the buttons for itself. Calling reject gives them
    // back and leaves capturedKey at 0.
    CKeyCaptureDialog capture(keys);
    EXPECT_EQ(capture.objectName(), "147");
    EXPECT_EQ(capture.size(), QSize(175, 124));  // 100 x 71 dialog units
    EXPECT_TRUE(capture.windowTitle().isEmpty());
    auto* prompt = capture.findChild<QLabel*>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), "Bitte Taste drücken...");
    EXPECT_TRUE(prompt->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(hotKeys.Calls(), HotKeyCalls(true, false));
    EXPECT_EQ(hotKeys.LastWindow(), &capture);

    hotKeys.Clear();
    capture.reject();
    EXPECT_EQ(capture.capturedKey, 0u);
    EXPECT_EQ(hotKeys.Calls(), HotKeyCalls(false, false));
}

TEST_F(HardwareKeysDialogTest, TheCaptureTakesAnyKeyPressedWhileItIsOpen) {
    struct Case {
        Qt::Key key;
        std::uint32_t code;
    };
    // Escape and Return would close an ordinary dialog on their press.
    for (const Case c : {Case{Qt::Key_Escape, 0x1B}, Case{Qt::Key_Return, 0x0D},
                         Case{Qt::Key_Down, 0x28}, Case{Qt::Key_Launch3, 0xC3}}) {
        // Each key, Escape and Return included, is captured, accepts and hides the window, and
        // gives the buttons back. The record is cleared after show so that only the giving back is
        // compared.
        CKeyCaptureDialog capture(keys);
        capture.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&capture));
        hotKeys.Clear();
        Tap(capture, c.key);
        EXPECT_EQ(capture.capturedKey, c.code) << c.key;
        EXPECT_EQ(capture.result(), QDialog::Accepted) << c.key;
        EXPECT_FALSE(capture.isVisible()) << c.key;
        EXPECT_EQ(hotKeys.Calls(), HotKeyCalls(false, false)) << c.key;
    }
}

TEST_F(HardwareKeysDialogTest, TheCaptureIgnoresTheReleaseOfAKeyPressedBeforeItOpened) {
    CKeyCaptureDialog capture(keys);
    capture.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&capture));
    // The Return that opened it from the key dialog comes up here.
    QTest::keyRelease(capture.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(capture.isVisible());
    EXPECT_EQ(capture.capturedKey, 0u);
    Tap(capture, Qt::Key_F9);
    EXPECT_EQ(capture.capturedKey, 0x78u);
}

}  // namespace
}  // namespace zorva::test
