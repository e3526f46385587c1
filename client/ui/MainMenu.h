#pragma once
// Menu 132 of the main window and the command numbers of its items.
// User-interface thread only.

#include <QMenu>
#include <QPoint>

namespace zorva {

inline constexpr int ID_ABOUT_BUTTON = 1006;
inline constexpr int ID_SHUTDOWN_PC = 32782;
inline constexpr int ID_TOGGLE_SHUFFLE = 32783;
inline constexpr int ID_TOGGLE_REPEAT = 32784;
inline constexpr int ID_RESTART_PC = 32785;
inline constexpr int ID_DISCONNECT = 32786;
inline constexpr int ID_CONNECT = 32787;
inline constexpr int ID_JUMP_TO_FILE = 32788;
inline constexpr int ID_RESTART_PLAYER = 32789;
inline constexpr int ID_CLOSE_PLAYER = 32790;
inline constexpr int ID_ABOUT = 32791;
inline constexpr int ID_HIDE = 32792;
inline constexpr int ID_DISPLAY_OFF = 32793;
inline constexpr int ID_FILE_INFORMATION = 32794;
inline constexpr int ID_CONNECTION_INFORMATION = 32795;
inline constexpr int ID_WAKE_PC = 32796;
inline constexpr int ID_START_PLAYER = 32797;

// Where "Erweitert..." opens the menu: its right edge at x, its top at y,
// from the main window's top-left corner (on the handheld, the screen's).
inline const QPoint MENU_ANCHOR(230, 50);

// The action's command number lives in its data and, as text, in its object
// name. The menu never changes: nothing is checked, greyed or removed.
QMenu* BuildMainMenu(QWidget* parent);
int CommandId(const QAction* action);

// Opens `menu` with its right edge at `anchor.x()` and its top at
// `anchor.y()` (screen coordinates), without waiting for a choice.
void PopupRightAligned(QMenu& menu, QPoint anchor);

}  // namespace zorva
