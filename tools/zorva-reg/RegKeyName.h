#pragma once
// Key names as an administrator types them: ROOT\path, with the root's short
// (HKCU) or long (HKEY_CURRENT_USER) name in any case. Pure functions.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/RegistryStore.h"

namespace zorva {

struct KeyName {
    RootKey root = RootKey::HKEY_CURRENT_USER;
    std::string path;  // below the root, backslashes normalised; empty = the root
};

// nullopt when the root is not one of the four known ones.
std::optional<KeyName> ParseKeyName(std::string_view text);

// HKEY_CURRENT_USER, ...
std::string_view RootName(RootKey root);

// ROOT\path, or ROOT alone for the root itself.
std::string FormatKeyName(RootKey root, std::string_view path);

inline constexpr std::array<RootKey, 4> ALL_ROOTS = {
    RootKey::HKEY_CLASSES_ROOT, RootKey::HKEY_CURRENT_USER, RootKey::HKEY_LOCAL_MACHINE,
    RootKey::HKEY_USERS};

}  // namespace zorva
