// CSettingsKey as the handheld client uses it: UTF-16 texts, a root of its
// choice, its own store file.

#include "common/CSettingsKey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Aliases for the two root keys, so tests can show that the trees are kept apart.
constexpr RootKey HKCU = RootKey::HKEY_CURRENT_USER;
constexpr RootKey HKLM = RootKey::HKEY_LOCAL_MACHINE;

class CSettingsKeyHandheldTest : public ::testing::Test {
protected:
    // Opens the handheld file as ExistingOnly, so a lookup never creates it, and returns the raw
    // stored value or nullopt.
    std::optional<RegistryValue> Stored(RootKey root, const std::string& path,
                                        const std::string& name) {
        RegistryStore store(env_.HandheldRegistry(), StoreOpen::ExistingOnly);
        return store.GetValue(root, path, name);
    }

    // env_ is declared before registry_, which is built from env_.HandheldRegistry(). Members are
    // constructed in declaration order, so swapping them would read an environment that does not
    // exist yet.
    test::IsolatedEnvironment env_;
    // The client's own file, not the PC's.
    test::ScopedEnv registry_{"ZORVA_REGISTRY", env_.HandheldRegistry()};
};

// With the variable unset, CSettingsKey falls back to config/zorva/handheld.db under the test
// folder. That file gets mode 0600 and UTF-16LE texts, and the PC's registry.db is never created.
TEST_F(CSettingsKeyHandheldTest, DefaultFileIsThePrivateHandheldStore) {
    test::ScopedEnv unset("ZORVA_REGISTRY", std::nullopt);
    CSettingsKey key(HKCU);
    key.SetKeyPath(u"Software\\Oskavel\\Zorva");
    ASSERT_TRUE(key.WriteDword(u"RemotePort", 4052));

    const std::string file = env_.Dir().File("config/zorva/handheld.db");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(env_.Dir().File("config/zorva/registry.db")));
    RegistryStore store(file, StoreOpen::ExistingOnly);
    EXPECT_EQ(store.Encoding(), TextEncoding::Utf16Le);
}

// Each UTF-16 unit is stored as two little-endian bytes, followed by a two-byte NUL. For example,
// ü (U+00FC) gives FC 00 and € (U+20AC) gives AC 20, and the empty text is just {0, 0}.
TEST_F(CSettingsKeyHandheldTest, TextsAreStoredAsUtf16WithTwoByteNul) {
    const struct {
        const char16_t* name;
        std::u16string text;
        Bytes data;
    } cases[] = {
        {u"RemoteHost", u"Zürich", {'Z', 0, 0xFC, 0, 'r', 0, 'i', 0, 'c', 0, 'h', 0, 0, 0}},
        {u"Greek",
         u"Ωμέγα €",
         {0xA9, 3, 0xBC, 3, 0xAD, 3, 0xB3, 3, 0xB1, 3, ' ', 0, 0xAC, 0x20, 0, 0}},
        {u"Blank", u"", {0, 0}},
    };
    CSettingsKey key(HKCU);
    key.SetKeyPath(u"Software\\Oskavel\\Zorva");
    for (const auto& c : cases)
        ASSERT_TRUE(key.WriteString(c.name, c.text));
    for (const auto& c : cases) {
        EXPECT_EQ(key.ReadString(c.name, u"dflt"), c.text);
        // The name is narrowed one unit per char, which gives the stored name only because the
        // names are ASCII.
        const auto stored =
            Stored(HKCU, "Software\\Oskavel\\Zorva",
                   std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, REG_SZ);
        EXPECT_EQ(stored->data, c.data);
    }
}

// Raw values are planted directly in the store. Texts stop at the first two-byte NUL, a dangling
// odd byte is dropped, and REG_EXPAND_SZ gives the default. A DWORD needs exactly 4 bytes; 2 bytes
// give the default 5.
TEST_F(CSettingsKeyHandheldTest, ReadsKeepTheRulesOnUtf16Data) {
    const struct {
        const char* name;
        std::uint32_t type;
        Bytes data;
        std::u16string text;
        std::uint32_t number;
    } cases[] = {
        {"Unterminated", REG_SZ, {'a', 0, 'b', 0}, u"ab", 5},
        {"OddSize", REG_SZ, {'a', 0, 'b'}, u"ab", 5},
        {"Embedded", REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}, u"a", 5},
        {"Expand", REG_EXPAND_SZ, {'x', 0, 0, 0}, u"dflt", 5},
        {"Dword", REG_DWORD, {7, 0, 0, 0}, u"dflt", 7},
        {"ShortDword", REG_DWORD, {7, 0}, u"dflt", 5},
    };
    {
        RegistryStore store(env_.HandheldRegistry(), StoreOpen::CreateIfMissing,
                            TextEncoding::Utf16Le);
        for (const auto& c : cases)
            ASSERT_TRUE(store.SetValue(HKCU, "Software\\Oskavel\\Zorva", {c.name, c.type, c.data}));
    }
    CSettingsKey key(HKCU);
    // The path is spelled in a different case from the planted one, so every row also checks
    // case-blind path lookup.
    key.SetKeyPath(u"software\\OSKAVEL\\zorva");
    for (const auto& c : cases) {
        const std::u16string name(c.name, c.name + std::char_traits<char>::length(c.name));
        EXPECT_EQ(key.ReadString(name, u"dflt"), c.text) << c.name;
        EXPECT_EQ(key.ReadDword(name, 5), c.number) << c.name;
    }
}

// HKLM and HKCU hold separate trees. SetRootKey keeps the current path, so the HKCU read at the
// timeouts path finds nothing and gives 0.
TEST_F(CSettingsKeyHandheldTest, RootKeysAreSeparateAndSwitchable) {
    const std::u16string timeouts = u"System\\CurrentControlSet\\Control\\Power\\Timeouts";
    CSettingsKey key(HKLM);
    key.SetKeyPath(timeouts);
    ASSERT_TRUE(key.WriteDword(u"BattSuspendTimeout", 180));
    key.SetRootKey(HKCU);
    EXPECT_EQ(key.ReadDword(u"BattSuspendTimeout", 0), 0u);
    key.SetKeyPath(u"Software\\Oskavel\\Zorva");
    ASSERT_TRUE(key.WriteDword(u"BattSuspendTimeout", 60));
    key.SetRootKey(HKLM);
    key.SetKeyPath(timeouts);
    // A lower-case name still matches the value written under HKLM.
    EXPECT_EQ(key.ReadDword(u"battsuspendtimeout", 0), 180u);

    EXPECT_TRUE(
        Stored(HKLM, "System\\CurrentControlSet\\Control\\Power\\Timeouts", "BattSuspendTimeout"));
    EXPECT_EQ(Stored(HKCU, "Software\\Oskavel\\Zorva", "BattSuspendTimeout")->data,
              (Bytes{60, 0, 0, 0}));
}

// A regular file where a folder is needed makes both writes fail, and the read falls back to its
// default.
TEST_F(CSettingsKeyHandheldTest, WritesReportFailureWhenTheStoreCannotBeWritten) {
    test::WriteFile(env_.Dir().File("plain"), "a file, not a folder");
    test::ScopedEnv registry("ZORVA_REGISTRY", env_.Dir().File("plain/handheld.db"));
    CSettingsKey key(HKCU);
    key.SetKeyPath(u"Software\\Oskavel\\Zorva");
    EXPECT_FALSE(key.WriteDword(u"RemotePort", 1));
    EXPECT_FALSE(key.WriteString(u"RemoteHost", u"pc"));
    EXPECT_EQ(key.ReadString(u"RemoteHost", u"d"), u"d");
}

}  // namespace
}  // namespace zorva
