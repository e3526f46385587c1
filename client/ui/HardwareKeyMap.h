#pragma once
// The hardware-key mapping's data: the seven actions in lookup order, their
// stored bindings (Windows virtual-key codes under the Keys key), the hot-key
// range, and the names the key dialog shows. Pure logic except where a
// function says it reads the store; any thread.

#include <QString>

#include <cstdint>
#include <optional>

namespace zorva {

inline constexpr char16_t KEYS_KEY_PATH[] = u"Software\\Oskavel\\Zorva\\Keys";

// The application buttons, taken as hot keys with this modifier; each hot
// key's id is its code.
inline constexpr std::uint32_t HOT_KEY_FIRST = 0xC1;
inline constexpr std::uint32_t HOT_KEY_LAST = 0xCF;
inline constexpr std::uint32_t MOD_WIN = 8;

enum class KeyEffect { Play, Pause, Stop, Previous, Next, VolumeUp, VolumeDown };

struct KeyAction {
    KeyEffect effect;
    const char16_t* valueName;
    const char* label;
    int buttonId;
};

// Lookup order and the order of the key dialog's fields.
inline constexpr KeyAction KEY_ACTIONS[] = {
    {KeyEffect::Play, u"Play", "Wiedergabe", 1000},
    {KeyEffect::Pause, u"Pause", "Pause", 1001},
    {KeyEffect::Stop, u"Stop", "Stop", 1002},
    {KeyEffect::Previous, u"Back", "Voriger Titel", 1036},
    {KeyEffect::Next, u"Next", "Nächster Titel", 1004},
    {KeyEffect::VolumeUp, u"Up", "Lauter", 1038},
    {KeyEffect::VolumeDown, u"Down", "Leiser", 1039},
};
inline constexpr int KEY_ACTION_COUNT = static_cast<int>(std::size(KEY_ACTIONS));

// The first action in table order bound to `code`, read afresh from the
// store; none for code 0 or an unbound code.
std::optional<KeyEffect> FindBoundAction(std::uint32_t code);

// The volume one step up or down; unchanged where the step would leave
// 0..255.
int StepVolume(int volume, KeyEffect effect);

// "Taste A (36)", "HW-Taste (193)", "Keine (0)".
QString GetKeyDisplayName(std::uint32_t code);

}  // namespace zorva
