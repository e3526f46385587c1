#pragma once
// Colours, resource numbers and the dialog-unit conversion of the client's
// windows. Pure values; any thread.

#include <QColor>
#include <QRect>
#include <QString>

namespace zorva {

// RGB(255, 187, 45): window background, labels, button faces, display text.
inline const QColor ACCENT_COLOR(255, 187, 45);

inline constexpr int IDD_MAIN = 102;
inline constexpr int IDD_ABOUT = 130;
inline constexpr int IDR_MAIN_MENU = 132;
inline constexpr int IDD_CLIENT_SETTINGS = 133;
inline constexpr int IDD_JUMP_TO_FILE = 140;
inline constexpr int IDD_PLAYLIST_WAIT = 141;
inline constexpr int IDD_FILE_INFO = 142;
inline constexpr int IDD_CONNECTION_INFO = 143;
inline constexpr int IDD_MAC_ADDRESS = 145;

// The buttons every dialog template numbers alike.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

inline constexpr int IDI_MAIN = 128;
inline constexpr int IDI_PLAY = 134;
inline constexpr int IDI_PAUSE = 135;
inline constexpr int IDI_STOP = 136;
inline constexpr int IDI_NEXT = 137;
inline constexpr int IDI_PREVIOUS = 138;
inline constexpr int IDB_BANNER = 131;
inline constexpr int IDB_NOW_PLAYING = 144;

// The handheld's screen and the title bar at its top; the main window's
// client area is what is left below the title bar.
inline constexpr int SCREEN_WIDTH = 240;
inline constexpr int SCREEN_HEIGHT = 320;
inline constexpr int CAPTION_HEIGHT = 26;
inline constexpr int CLIENT_WIDTH = SCREEN_WIDTH;
inline constexpr int CLIENT_HEIGHT = SCREEN_HEIGHT - CAPTION_HEIGHT;

// Dialog units to pixels. The now-playing control (130 x 74 units) must be
// exactly the 227 x 129 of its background bitmap: with base units of 7 x 14
// pixels (x * 7 / 4, y * 14 / 8, both truncated) it is, and the 136 x 151
// main dialog becomes 238 x 264, the screen below the title bar less the
// handheld's 26-pixel command bar at the bottom.
constexpr int DialogUnitsToPixelsX(int units) {
    return units * 7 / 4;
}
constexpr int DialogUnitsToPixelsY(int units) {
    return units * 14 / 8;
}

// A control's rectangle from its template position (x, y, width, height in
// dialog units). Position and size are converted each on its own, so that a
// control's pixel size depends on its size in units alone.
QRect DialogRect(int x, int y, int width, int height);

// ":/client/icon134.png" and the like; `size` tells the variant of icon 128.
QString IconResource(int id, int size = 0);
QString BitmapResource(int id);

// Registers the compiled-in pictures; call once before the first window.
void InitClientResources();

}  // namespace zorva
