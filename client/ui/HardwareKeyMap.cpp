#include "client/ui/HardwareKeyMap.h"

#include "common/CSettingsKey.h"
#include "platform/qt/VirtualKeys.h"

namespace zorva {
namespace {

struct GameKey {
    std::uint32_t code;
    const char* name;
};

// The eight game keys in the order they are compared, with the codes of a
// Linux handheld whose game buttons report keyboard keys: the direction pad
// as arrows, A, B and C as Home, End and Page Down, start as Alt.
constexpr GameKey GAME_KEYS[] = {
    {VK_UP, "Hoch"},      {VK_DOWN, "Runter"}, {VK_LEFT, "Links"},   {VK_RIGHT, "Rechts"},
    {VK_HOME, "Taste A"}, {VK_END, "Taste B"}, {VK_NEXT, "Taste C"}, {VK_MENU, "Start"},
};

}  // namespace

std::optional<KeyEffect> FindBoundAction(std::uint32_t code) {
    if (code == 0) {
        return std::nullopt;  // 0 stands for "not bound"
    }
    CSettingsKey key(RootKey::HKEY_CURRENT_USER);
    key.SetKeyPath(KEYS_KEY_PATH);
    for (const KeyAction& action : KEY_ACTIONS) {
        if (key.ReadDword(action.valueName, 0) == code) {
            return action.effect;
        }
    }
    return std::nullopt;
}

int StepVolume(int volume, KeyEffect effect) {
    const int stepped = effect == KeyEffect::VolumeUp     ? volume + 1
                        : effect == KeyEffect::VolumeDown ? volume - 1
                                                          : volume;
    return stepped < 0 || stepped > 255 ? volume : stepped;
}

QString GetKeyDisplayName(std::uint32_t code) {
    const char* name = code == 0 ? "Keine" : "HW-Taste";
    for (const GameKey& key : GAME_KEYS) {
        if (key.code == code) {
            name = key.name;
            break;
        }
    }
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(name)).arg(code);
}

}  // namespace zorva
