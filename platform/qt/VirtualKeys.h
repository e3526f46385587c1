#pragma once
// The one table from what the desktop reports for a key (Qt's key, else the
// native X11 keysym) to the Windows virtual-key code the stored key
// bindings use. Pure functions; any thread.

#include <QtGlobal>

#include <cstdint>

class QKeyEvent;

namespace zorva {

inline constexpr std::uint32_t VK_RETURN = 0x0D;
inline constexpr std::uint32_t VK_MENU = 0x12;
inline constexpr std::uint32_t VK_ESCAPE = 0x1B;
inline constexpr std::uint32_t VK_NEXT = 0x22;
inline constexpr std::uint32_t VK_END = 0x23;
inline constexpr std::uint32_t VK_HOME = 0x24;
inline constexpr std::uint32_t VK_LEFT = 0x25;
inline constexpr std::uint32_t VK_UP = 0x26;
inline constexpr std::uint32_t VK_RIGHT = 0x27;
inline constexpr std::uint32_t VK_DOWN = 0x28;
inline constexpr std::uint32_t VK_NUMPAD0 = 0x60;
inline constexpr std::uint32_t VK_F1 = 0x70;
inline constexpr std::uint32_t VK_VOLUME_MUTE = 0xAD;
inline constexpr std::uint32_t VK_VOLUME_DOWN = 0xAE;
inline constexpr std::uint32_t VK_VOLUME_UP = 0xAF;
inline constexpr std::uint32_t VK_MEDIA_NEXT_TRACK = 0xB0;
inline constexpr std::uint32_t VK_MEDIA_PREV_TRACK = 0xB1;
inline constexpr std::uint32_t VK_MEDIA_STOP = 0xB2;
inline constexpr std::uint32_t VK_MEDIA_PLAY_PAUSE = 0xB3;
// The application buttons 1 to 15.
inline constexpr std::uint32_t VK_APP_FIRST = 0xC1;
inline constexpr std::uint32_t VK_APP_LAST = 0xCF;

// 0 when the key has no virtual-key code here.
std::uint32_t VirtualKeyFromQtKey(int key, bool keypad = false);
std::uint32_t VirtualKeyFromKeysym(quint32 keysym);
// Qt's key first; the native keysym for keys Qt does not name.
std::uint32_t VirtualKeyOf(const QKeyEvent& event);

bool IsMediaKey(std::uint32_t virtualKey);

}  // namespace zorva
