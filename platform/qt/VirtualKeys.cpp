/*
 * Maps a key event to a Windows virtual-key code by trying Qt's key first and falling back to the
 * X11 keysym. Digits, letters and function keys are turned into codes by offset arithmetic over
 * their ranges. Other named keys are found by a linear search of a fixed table. Media and
 * application keysyms are found by a switch and a range. Any key that matches nothing yields 0,
 * which VirtualKeyOf uses as its cue to try the keysym.
 */
#include "platform/qt/VirtualKeys.h"

#include <QKeyEvent>

#include <utility>

namespace zorva {
namespace {

// Qt keys that share one meaning share one code: Return and Enter, and all three play and pause
// keys. Launch1 to LaunchF fill the fifteen codes from VK_APP_FIRST to VK_APP_LAST, since
// VK_APP_FIRST + 14 equals VK_APP_LAST.
constexpr std::pair<int, std::uint32_t> QT_KEYS[] = {
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_VolumeMute, VK_VOLUME_MUTE},
    {Qt::Key_VolumeDown, VK_VOLUME_DOWN},
    {Qt::Key_VolumeUp, VK_VOLUME_UP},
    {Qt::Key_MediaNext, VK_MEDIA_NEXT_TRACK},
    {Qt::Key_MediaPrevious, VK_MEDIA_PREV_TRACK},
    {Qt::Key_MediaStop, VK_MEDIA_STOP},
    {Qt::Key_MediaPlay, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_MediaPause, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_MediaTogglePlayPause, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_Launch1, VK_APP_FIRST},
    {Qt::Key_Launch2, VK_APP_FIRST + 1},
    {Qt::Key_Launch3, VK_APP_FIRST + 2},
    {Qt::Key_Launch4, VK_APP_FIRST + 3},
    {Qt::Key_Launch5, VK_APP_FIRST + 4},
    {Qt::Key_Launch6, VK_APP_FIRST + 5},
    {Qt::Key_Launch7, VK_APP_FIRST + 6},
    {Qt::Key_Launch8, VK_APP_FIRST + 7},
    {Qt::Key_Launch9, VK_APP_FIRST + 8},
    {Qt::Key_LaunchA, VK_APP_FIRST + 9},
    {Qt::Key_LaunchB, VK_APP_FIRST + 10},
    {Qt::Key_LaunchC, VK_APP_FIRST + 11},
    {Qt::Key_LaunchD, VK_APP_FIRST + 12},
    {Qt::Key_LaunchE, VK_APP_FIRST + 13},
    {Qt::Key_LaunchF, VK_APP_LAST},
};

// X11 keysyms of the media keys and application buttons.
constexpr quint32 XF86_AUDIO_LOWER_VOLUME = 0x1008FF11;
constexpr quint32 XF86_AUDIO_MUTE = 0x1008FF12;
constexpr quint32 XF86_AUDIO_RAISE_VOLUME = 0x1008FF13;
constexpr quint32 XF86_AUDIO_PLAY = 0x1008FF14;
constexpr quint32 XF86_AUDIO_STOP = 0x1008FF15;
constexpr quint32 XF86_AUDIO_PREV = 0x1008FF16;
constexpr quint32 XF86_AUDIO_NEXT = 0x1008FF17;
constexpr quint32 XF86_AUDIO_PAUSE = 0x1008FF31;
constexpr quint32 XF86_LAUNCH1 = 0x1008FF41;
constexpr quint32 XF86_LAUNCHF = 0x1008FF4F;
constexpr quint32 XK_F1 = 0xFFBE;
constexpr quint32 XK_F24 = 0xFFD5;

}  // namespace

std::uint32_t VirtualKeyFromQtKey(int key, bool keypad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Only digits tell the keypad apart: Qt::Key_5 gives 0x35, or VK_NUMPAD0 + 5 = 0x65 with
        // the keypad modifier. Every other key ignores the flag.
        return static_cast<std::uint32_t>(key - Qt::Key_0) + (keypad ? VK_NUMPAD0 : 0x30);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return static_cast<std::uint32_t>(key - Qt::Key_A) + 0x41;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return static_cast<std::uint32_t>(key - Qt::Key_F1) + VK_F1;
    }
    // Each Qt key appears at most once in the table, so the first match is the only match.
    for (const auto& [qtKey, virtualKey] : QT_KEYS) {
        if (qtKey == key) {
            return virtualKey;
        }
    }
    return 0;
}

std::uint32_t VirtualKeyFromKeysym(quint32 keysym) {
    switch (keysym) {
        case XF86_AUDIO_LOWER_VOLUME:
            return VK_VOLUME_DOWN;
        case XF86_AUDIO_MUTE:
            return VK_VOLUME_MUTE;
        case XF86_AUDIO_RAISE_VOLUME:
            return VK_VOLUME_UP;
        case XF86_AUDIO_PLAY:
        case XF86_AUDIO_PAUSE:
            return VK_MEDIA_PLAY_PAUSE;
        case XF86_AUDIO_STOP:
            return VK_MEDIA_STOP;
        case XF86_AUDIO_PREV:
            return VK_MEDIA_PREV_TRACK;
        case XF86_AUDIO_NEXT:
            return VK_MEDIA_NEXT_TRACK;
        default:
            break;
    }
    // Offsets keep their order: XF86_LAUNCH1 + 3 gives VK_APP_FIRST + 3 = 0xC4, and XK_F1 + 4
    // gives VK_F1 + 4 = 0x74.
    if (keysym >= XF86_LAUNCH1 && keysym <= XF86_LAUNCHF) {
        return keysym - XF86_LAUNCH1 + VK_APP_FIRST;
    }
    if (keysym >= XK_F1 && keysym <= XK_F24) {
        return keysym - XK_F1 + VK_F1;
    }
    // The codes for digits and capital letters equal their ASCII values, so these keysyms pass
    // through unchanged.
    if ((keysym >= '0' && keysym <= '9') || (keysym >= 'A' && keysym <= 'Z')) {
        return keysym;
    }
    // Lower-case keysyms share the capital letter's code, so 'q' becomes 'Q'.
    if (keysym >= 'a' && keysym <= 'z') {
        return keysym - 'a' + 'A';
    }
    return 0;
}

std::uint32_t VirtualKeyOf(const QKeyEvent& event) {
    const std::uint32_t fromQt =
        VirtualKeyFromQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
    // A key Qt names wins even when the keysym would also map; the keysym only fills in for keys
    // that give 0.
    return fromQt != 0 ? fromQt : VirtualKeyFromKeysym(event.nativeVirtualKey());
}

bool IsMediaKey(std::uint32_t virtualKey) {
    // The range holds the seven volume and media codes from 0xAD to 0xB3. Application buttons lie
    // above it and do not count as media keys.
    return virtualKey >= VK_VOLUME_MUTE && virtualKey <= VK_MEDIA_PLAY_PAUSE;
}

}  // namespace zorva
