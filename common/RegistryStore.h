#pragma once
// The SQLite file that stands in for a machine's registry: keys by root and
// path, values by name (both matched without regard to case), each value
// with its type code and raw bytes. Safe when several processes use one file.
// CSettingsKey and zorva-reg sit on top of it. One object belongs to one
// thread; every process and thread opens its own.
//
// Contract:
//  - DefaultRegistryPath(handheld): $ZORVA_REGISTRY, else
//    $XDG_CONFIG_HOME/zorva/registry.db (PC) or handheld.db (handheld),
//    $XDG_CONFIG_HOME defaulting to ~/.config. Created with mode 0600, its
//    folder (mode 0700) when missing.
//  - Paths use backslashes; leading/trailing/double backslashes are ignored.
//    The empty path is the root itself, which always exists.
//  - Names and paths are UTF-8; a key keeps the spelling it was created
//    with, a value the spelling of its first write.
//  - Open failures and SQL failures are values (false / std::nullopt / empty).
//  - A file that is not a store (not SQLite, or SQLite with tables of its
//    own) is never opened, so nothing is read from or written into it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/RegistryText.h"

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

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config (HOME, else
// the user's entry in the password database); "" when no home is known.
std::string ConfigHomePath();

enum class StoreOpen {
    ExistingOnly,     // a missing file stays missing (for reads)
    CreateIfMissing,  // the folder, the file and its tables are made when needed
};

enum class StoreState {
    Open,
    Missing,    // no file, or none could be made
    NotAStore,  // not SQLite, or another program's database: left untouched
    Busy,       // another process held its lock for longer than the retries
    Failed,     // any other SQLite failure
};

// One quick look at the file, without the retries: Busy as soon as another
// process holds a lock that keeps readers out, Missing when there is no
// file. For callers that wait for a busy store in their own way.
StoreState ProbeStore(const std::string& file);

class RegistryStore {
public:
    // Opens the file; IsOpen() tells whether that worked. `newFileEncoding`
    // is recorded as the file's text encoding when this call creates it.
    explicit RegistryStore(const std::string& file, StoreOpen mode = StoreOpen::CreateIfMissing,
                           TextEncoding newFileEncoding = TextEncoding::Windows1252);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    bool IsOpen() const;
    // Why the store is not open (Open when it is).
    StoreState State() const;
    // How this file's text values are encoded: as recorded in it, else the
    // encoding given to the constructor.
    TextEncoding Encoding() const;

    bool KeyExists(RootKey root, const std::string& path) const;
    // Creates the key and every missing key above it.
    bool CreateKey(RootKey root, const std::string& path);
    std::optional<RegistryValue> GetValue(RootKey root, const std::string& path,
                                          const std::string& name) const;
    // Creates the key as needed, then stores the value (replacing one whose
    // name matches).
    bool SetValue(RootKey root, const std::string& path, const RegistryValue& value);
    // True when a value was there and is gone; creates nothing.
    bool DeleteValue(RootKey root, const std::string& path, const std::string& name);
    // Sorted by name, the default value first.
    std::vector<RegistryValue> ListValues(RootKey root, const std::string& path) const;
    // Names of the direct sub-keys, sorted without regard to case.
    std::vector<std::string> ListSubKeys(RootKey root, const std::string& path) const;
    // Every existing key path under a root, sorted segment by segment, so
    // that a key comes right before its sub-keys. The root itself ("") is
    // included when it holds values.
    std::vector<std::string> ListAllKeys(RootKey root) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zorva
