#pragma once
// The SQLite file that stands in for a machine's registry: keys by root and
// path, values by name (both matched without regard to case), each value
// with its type code and raw bytes. Safe when several processes use one file.
// CSettingsKey and zorva-reg sit on top of it.
//
// Contract (implemented in RegistryStore.cpp):
//  - DefaultRegistryPath(handheld): $ZORVA_REGISTRY, else
//    $XDG_CONFIG_HOME/zorva/registry.db (PC) or handheld.db (handheld),
//    $XDG_CONFIG_HOME defaulting to ~/.config. Created with mode 0600.
//  - Paths use backslashes; leading/trailing/double backslashes are ignored.
//  - Open failures and SQL failures are values (false / std::nullopt).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

enum class RootKey : std::uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000,
    HKEY_CURRENT_USER = 0x80000001,
    HKEY_LOCAL_MACHINE = 0x80000002,
    HKEY_USERS = 0x80000003,
};

inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;

struct RegistryValue {
    std::string name;  // UTF-8 as stored; empty = the key's default value
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> data;
};

std::string DefaultRegistryPath(bool handheld);

class RegistryStore {
public:
    // Opens (and creates) the file; IsOpen() tells whether that worked.
    explicit RegistryStore(const std::string& file);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    bool IsOpen() const;
    bool KeyExists(RootKey root, const std::string& path) const;
    // Creates the key and every missing key above it.
    bool CreateKey(RootKey root, const std::string& path);
    std::optional<RegistryValue> GetValue(RootKey root, const std::string& path,
                                          const std::string& name) const;
    bool SetValue(RootKey root, const std::string& path, const RegistryValue& value);
    bool DeleteValue(RootKey root, const std::string& path, const std::string& name);
    std::vector<RegistryValue> ListValues(RootKey root, const std::string& path) const;
    std::vector<std::string> ListSubKeys(RootKey root, const std::string& path) const;
    // Every existing key path under a root, sorted.
    std::vector<std::string> ListAllKeys(RootKey root) const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace zorva
