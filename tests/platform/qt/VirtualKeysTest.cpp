/*
 * Checks how key presses become virtual key codes along two paths, Qt's own key values with a
 * keypad flag and native keysyms, and which of the two VirtualKeyOf uses for a whole event. Each
 * table pairs an input with its expected code, and 0 means the key has no code.
 */
#include "platform/qt/VirtualKeys.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(VirtualKeys, QtKeysMapToTheirVirtualKeyCodes) {
    struct Case {
        int key;
        bool keypad;
        std::uint32_t expected;
    };
    // Letters and digits keep the codes of their upper-case characters, and the keypad flag moves
    // a digit into a separate range: a plain 7 would give 0x37, a keypad 7 gives 0x67. Return and
    // Enter share 0x0D with or without the flag. Function keys are consecutive, so F1 at 0x70 puts
    // F5 at 0x74 and F24 at 0x70 + 23 = 0x87. Launch1 to LaunchF run from 0xC1 to 0xCF, which
    // leaves Launch0 with no code.
    const Case cases[] = {
        {Qt::Key_A, false, 0x41},
        {Qt::Key_Z, false, 0x5A},
        {Qt::Key_0, false, 0x30},
        {Qt::Key_9, false, 0x39},
        {Qt::Key_7, true, 0x67},  // keypad digits are the numpad codes
        {Qt::Key_Left, false, 0x25},
        {Qt::Key_Up, false, 0x26},
        {Qt::Key_Right, false, 0x27},
        {Qt::Key_Down, false, 0x28},
        {Qt::Key_Return, false, 0x0D},
        {Qt::Key_Enter, true, 0x0D},
        {Qt::Key_Escape, false, 0x1B},
        {Qt::Key_F1, false, 0x70},
        {Qt::Key_F5, false, 0x74},
        {Qt::Key_F24, false, 0x87},
        {Qt::Key_MediaTogglePlayPause, false, 0xB3},
        {Qt::Key_MediaPlay, false, 0xB3},
        {Qt::Key_MediaStop, false, 0xB2},
        {Qt::Key_MediaNext, false, 0xB0},
        {Qt::Key_MediaPrevious, false, 0xB1},
        {Qt::Key_VolumeUp, false, 0xAF},
        {Qt::Key_VolumeDown, false, 0xAE},
        {Qt::Key_VolumeMute, false, 0xAD},
        {Qt::Key_Launch1, false, 0xC1},
        {Qt::Key_LaunchF, false, 0xCF},
        {Qt::Key_Launch0, false, 0},  // no sixteenth application button
        {Qt::Key_unknown, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromQtKey(c.key, c.keypad), c.expected) << std::hex << c.key;
    }
}

TEST(VirtualKeys, NativeKeysymsStandInForKeysQtDoesNotName) {
    struct Case {
        quint32 keysym;
        std::uint32_t expected;
    };
    // Lower- and upper-case letter keysyms both give the upper-case code 0x51. The play and pause
    // keysyms give the same code as Qt's play keys, and a keysym with no entry, such as 0xFFFF,
    // gives 0.
    const Case cases[] = {
        {0x1008FF14, 0xB3},  // XF86AudioPlay
        {0x1008FF31, 0xB3},  // XF86AudioPause
        {0x1008FF15, 0xB2},  // XF86AudioStop
        {0x1008FF17, 0xB0},  // XF86AudioNext
        {0x1008FF16, 0xB1},  // XF86AudioPrev
        {0x1008FF13, 0xAF},  // XF86AudioRaiseVolume
        {0x1008FF11, 0xAE},  // XF86AudioLowerVolume
        {0x1008FF12, 0xAD},  // XF86AudioMute
        {0x1008FF41, 0xC1},  // XF86Launch1
        {0x1008FF4F, 0xCF},  // XF86LaunchF
        {0x1008FF40, 0},     // XF86Launch0
        {0xFFC2, 0x74},      // F5
        {'q', 0x51},        {'Q', 0x51}, {'5', 0x35}, {0xFFFF, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.expected) << std::hex << c.keysym;
    }
}

TEST(VirtualKeys, AnEventUsesQtsKeyBeforeTheNativeOne) {
    // This event carries both Key_F5 and the play keysym, and F5's code wins. The keysym is used
    // only when Qt reports Key_unknown.
    const QKeyEvent named(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier, 0, 0x1008FF14, 0);
    EXPECT_EQ(VirtualKeyOf(named), 0x74u);
    const QKeyEvent unnamed(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, 0, 0x1008FF14, 0);
    EXPECT_EQ(VirtualKeyOf(unnamed), 0xB3u);
    // The event's keypad modifier reaches the keypad flag, so Key_3 gives 0x63 rather than 0x33.
    const QKeyEvent keypad(QEvent::KeyRelease, Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(VirtualKeyOf(keypad), 0x63u);
}

}  // namespace
}  // namespace zorva
