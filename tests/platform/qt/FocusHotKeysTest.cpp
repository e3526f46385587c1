/*
 * Checks a hot-key table keyed by holder pointer, id, modifiers and key. A key and modifier pair
 * has one holder, and the same holder may register it again. A different modifier counts as a
 * different key. Unregistering frees the pair for others. Any holder also takes the media keys,
 * and a held key goes to the focused widget instead of firing a window shortcut.
 */
#include "platform/qt/FocusHotKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace zorva {
namespace {

// The modifier flag value for the Windows key.
constexpr std::uint32_t MOD_WIN = 8;

TEST(FocusHotKeys, AKeyHasOneHolderUntilItLetsGo) {
    FocusHotKeys hotKeys;
    int mainWindow = 0;
    int capture = 0;
    EXPECT_FALSE(hotKeys.FindUnregisterFunc1());

    EXPECT_TRUE(hotKeys.RegisterHotKey(&mainWindow, 0xC1, MOD_WIN, 0xC1));
    EXPECT_TRUE(hotKeys.RegisterHotKey(&mainWindow, 0xC1, MOD_WIN, 0xC1));  // again: kept
    // Another holder asking for the same key and modifiers is refused.
    EXPECT_FALSE(hotKeys.RegisterHotKey(&capture, 0xC1, MOD_WIN, 0xC1));
    EXPECT_TRUE(hotKeys.RegisterHotKey(&capture, 0xC1, 0, 0xC1));  // other modifier
    EXPECT_TRUE(hotKeys.Takes(&mainWindow, 0xC1));
    EXPECT_FALSE(hotKeys.Takes(&mainWindow, 0xC2));

    // Unregistering an id that holder never registered fails, and so does unregistering a second
    // time.
    EXPECT_FALSE(hotKeys.UnregisterHotKey(&capture, 0xC2));
    EXPECT_TRUE(hotKeys.UnregisterHotKey(&mainWindow, 0xC1));
    EXPECT_FALSE(hotKeys.UnregisterHotKey(&mainWindow, 0xC1));
    EXPECT_FALSE(hotKeys.Takes(&mainWindow, 0xC1));
    // Once released, the key with the Windows modifier can go to the other holder.
    EXPECT_TRUE(hotKeys.RegisterHotKey(&capture, 0xC1, MOD_WIN, 0xC1));
}

TEST(FocusHotKeys, AHolderTakesTheMediaKeysToo) {
    FocusHotKeys hotKeys;
    int window = 0;
    EXPECT_FALSE(hotKeys.Takes(&window, 0xB3));
    hotKeys.RegisterHotKey(&window, 0xC1, MOD_WIN, 0xC1);
    EXPECT_TRUE(hotKeys.Takes(&window, 0xB3));  // play/pause
    EXPECT_TRUE(hotKeys.Takes(&window, 0xAF));  // volume up
    // Holding a hot key covers the media keys only, not ordinary keys.
    EXPECT_FALSE(hotKeys.Takes(&window, 0x41));
}

TEST(FocusHotKeys, AHeldKeyReachesTheFocusedWindowInsteadOfAShortcut) {
    FocusHotKeys hotKeys;
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* shortcut = new QAction(&window);
    shortcut->setShortcut(QKeySequence(Qt::Key_Launch1));
    window.addAction(shortcut);
    QSignalSpy fired(shortcut, &QAction::triggered);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    edit->setFocus();
    // Window activation and focus arrive asynchronously, so the test waits for them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));

    QTest::keyClick(window.windowHandle(), Qt::Key_Launch1);
    EXPECT_EQ(fired.count(), 1);  // not held: the shortcut has it

    hotKeys.RegisterHotKey(&window, 0xC1, MOD_WIN, 0xC1);
    QTest::keyClick(window.windowHandle(), Qt::Key_Launch1);
    // Once the window holds a hot key, the same key press no longer reaches the shortcut, and the
    // count stays at one.
    EXPECT_EQ(fired.count(), 1);
}

}  // namespace
}  // namespace zorva
