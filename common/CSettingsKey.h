#pragma once
// Named values under one key of the settings store (the registry's stand-in).
//
// Built twice from this one source: the PC build (root always
// HKEY_CURRENT_USER, 8-bit texts, DeleteValue) and the handheld build
// (ZORVA_HANDHELD_BUILD: root given and switchable, UTF-16 texts). Every
// call opens the store, does its one step and closes it again; objects are
// used by one thread each.

#include <cstdint>
#include <string>

#include "common/RegistryStore.h"

namespace zorva {

class CSettingsKey {
public:
#ifdef ZORVA_HANDHELD_BUILD
    using Text = std::u16string;
    explicit CSettingsKey(RootKey root);
    void SetRootKey(RootKey root);
#else
    using Text = std::string;  // 8-bit, windows-1252, as the programs store it
    CSettingsKey();
#endif
    virtual ~CSettingsKey() = default;

    void SetKeyPath(const Text& path);
    std::uint32_t ReadDword(const Text& name, std::uint32_t defaultValue) const;
    Text ReadString(const Text& name, const Text& defaultValue) const;
    // False when the value was not stored.
    bool WriteDword(const Text& name, std::uint32_t value);
    bool WriteString(const Text& name, const Text& text);
#ifndef ZORVA_HANDHELD_BUILD
    bool DeleteValue(const Text& name);
#endif

private:
    Text path_;
    RootKey root_ = RootKey::HKEY_CURRENT_USER;
};

}  // namespace zorva
