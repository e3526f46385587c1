/*
 * Maps each settings call onto a RegistryStore at the default registry path for this build. Key
 * paths and value names are always converted to UTF-8, and string data goes through the store's
 * encoding. Every call opens its own store. Reads open only an existing file and fall back to the
 * caller's default. Writes create the file when it is missing.
 */
#include "common/CSettingsKey.h"

#include "protocol/AnsiText.h"
#include "protocol/ByteOrder.h"

namespace zorva {
namespace {

#ifdef ZORVA_HANDHELD_BUILD
constexpr bool HANDHELD = true;
// The encoding handed to every store opened here; string data itself follows store.Encoding(),
// which can differ for a file the other build made.
constexpr TextEncoding OWN_ENCODING = TextEncoding::Utf16Le;

// The store looks up paths and names as UTF-8, so each build converts its own text type to it.
std::string ToUtf8(const CSettingsKey::Text& text) {
    return Utf16ToUtf8(text);
}
std::u16string ToWide(const CSettingsKey::Text& text) {
    return text;
}
CSettingsKey::Text FromWide(const std::u16string& text) {
    return text;
}
#else
constexpr bool HANDHELD = false;
constexpr TextEncoding OWN_ENCODING = TextEncoding::Windows1252;

std::string ToUtf8(const CSettingsKey::Text& text) {
    return AnsiToUtf8(text);
}
std::u16string ToWide(const CSettingsKey::Text& text) {
    return AnsiToUtf16(text);
}
CSettingsKey::Text FromWide(const std::u16string& text) {
    return Utf16ToAnsi(text);
}
#endif

// Every call opens the file afresh so that it sees what any program wrote
// last. Reads never create the file.
RegistryStore OpenForReading() {
    return RegistryStore(DefaultRegistryPath(HANDHELD), StoreOpen::ExistingOnly, OWN_ENCODING);
}

// Writes create the file when it is missing, so the first write from either build makes it.
RegistryStore OpenForWriting() {
    return RegistryStore(DefaultRegistryPath(HANDHELD), StoreOpen::CreateIfMissing, OWN_ENCODING);
}

}  // namespace

#ifdef ZORVA_HANDHELD_BUILD
CSettingsKey::CSettingsKey(RootKey root) : root_(root) {}

void CSettingsKey::SetRootKey(RootKey root) {
    root_ = root;
}
#else
CSettingsKey::CSettingsKey() = default;
#endif

void CSettingsKey::SetKeyPath(const Text& path) {
    path_ = path;
}

std::uint32_t CSettingsKey::ReadDword(const Text& name, std::uint32_t defaultValue) const {
    const RegistryStore store = OpenForReading();
    const auto value = store.GetValue(root_, ToUtf8(path_), ToUtf8(name));
    // A value of another type, or a DWORD not exactly 4 bytes long, reads as absent and yields
    // defaultValue.
    if (!value || value->type != REG_DWORD || value->data.size() != 4)
        return defaultValue;
    // Stored little-endian: the bytes 01 00 00 00 read as 1.
    return ReadLittleEndian32(value->data.data());
}

CSettingsKey::Text CSettingsKey::ReadString(const Text& name, const Text& defaultValue) const {
    const RegistryStore store = OpenForReading();
    const auto value = store.GetValue(root_, ToUtf8(path_), ToUtf8(name));
    if (!value || value->type != REG_SZ)
        return defaultValue;
    // The bytes are decoded by the file's encoding into UTF-16, then narrowed to windows-1252 on
    // the PC build.
    return FromWide(DecodeSzData(store.Encoding(), value->data));
}

bool CSettingsKey::WriteDword(const Text& name, std::uint32_t value) {
    RegistryStore store = OpenForWriting();
    // Stored as 4 little-endian bytes, so 258 becomes 02 01 00 00, the layout ReadDword requires.
    const auto bytes = LittleEndian32Bytes(value);
    RegistryValue stored{ToUtf8(name), REG_DWORD, {bytes.begin(), bytes.end()}};
    return store.SetValue(root_, ToUtf8(path_), stored);
}

bool CSettingsKey::WriteString(const Text& name, const Text& text) {
    RegistryStore store = OpenForWriting();
    // Texts go in the file's own encoding; a file made by the other machine's
    // programs keeps its encoding.
    RegistryValue stored{ToUtf8(name), REG_SZ, EncodeSzData(store.Encoding(), ToWide(text))};
    return store.SetValue(root_, ToUtf8(path_), stored);
}

#ifndef ZORVA_HANDHELD_BUILD
bool CSettingsKey::DeleteValue(const Text& name) {
    RegistryStore store = OpenForWriting();
    // The key is created even when there is no value to delete.
    if (!store.CreateKey(root_, ToUtf8(path_)))
        return false;
    // The result is the store's answer for the delete itself.
    return store.DeleteValue(root_, ToUtf8(path_), ToUtf8(name));
}
#endif

}  // namespace zorva
