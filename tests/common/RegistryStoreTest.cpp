// The SQLite file behind the settings: keys, values, spelling, file rules.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/RegistryStore.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

constexpr RootKey HKCU = RootKey::HKEY_CURRENT_USER;
constexpr RootKey HKLM = RootKey::HKEY_LOCAL_MACHINE;

// dir_ is declared before file_, so it already exists when file_'s initializer calls dir_.File;
// each test gets a fresh folder.
class RegistryStoreTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    std::string file_ = dir_.File("registry.db");
};

// Only the permission bits are kept, and the 0xFFFF returned for a failed stat can never equal a
// real mode such as 0600.
unsigned FileMode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0xFFFF;
}

// The file is opened read-only so that a missing file is not created. An empty result means it
// could not be opened or returned no row.
std::string JournalMode(const std::string& file) {
    sqlite3* db = nullptr;
    std::string mode;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return mode;
}

// The store must create the missing folders a/b with mode 0700 and the file with 0600, and switch
// the database to WAL journaling.
TEST_F(RegistryStoreTest, CreatesFolderAndPrivateFileInWalMode) {
    const std::string file = dir_.File("a/b/registry.db");
    const mode_t old = umask(0);  // the mode must not depend on a strict umask
    {
        RegistryStore store(file);
        ASSERT_TRUE(store.IsOpen());
        EXPECT_TRUE(store.SetValue(HKCU, "Software", {"X", REG_DWORD, {1, 0, 0, 0}}));
    }
    // The store was closed at the end of the scope above, so the mode and journal checked below
    // are those left on disk.
    umask(old);
    EXPECT_EQ(FileMode(file), 0600u);
    EXPECT_EQ(FileMode(dir_.File("a/b")), 0700u);
    EXPECT_EQ(JournalMode(file), "wal");
}

// An absent file opened with ExistingOnly stays absent, and reads on the unopened store return
// nothing.
TEST_F(RegistryStoreTest, OpeningForReadingCreatesNoFile) {
    RegistryStore store(file_, StoreOpen::ExistingOnly);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(store.GetValue(HKCU, "Software", "X"));
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(RegistryStoreTest, UnusableFilesDoNotOpen) {
    test::WriteFile(dir_.File("plain"), "not a folder");
    test::WriteFile(dir_.File("garbage.db"), std::string(4096, 'x'));
    // Each path fails in its own way: the parent is a regular file, the file holds no database, or
    // the path is empty. An unopened store refuses every write.
    for (const std::string& file :
         {dir_.File("plain/registry.db"), dir_.File("garbage.db"), std::string()}) {
        RegistryStore store(file);
        EXPECT_FALSE(store.IsOpen()) << file;
        EXPECT_FALSE(store.SetValue(HKCU, "Software", {"X", REG_DWORD, {1, 0, 0, 0}})) << file;
        EXPECT_FALSE(store.CreateKey(HKCU, "Software")) << file;
    }
}

// Another program's database: its tables and journal stay as they were.
std::string ForeignDatabase(const std::string& file) {
    sqlite3* db = nullptr;
    // sqlite3_open creates the file with SQLite's default rollback journal, whose mode reads
    // "delete", the value checked later.
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine')", nullptr, nullptr,
                 nullptr);
    sqlite3_close_v2(db);
    return file;
}

// Lists the names in sqlite_master, sorted, so a test can see whether the store added tables.
std::vector<std::string> TableNames(const std::string& file) {
    sqlite3* db = nullptr;
    std::vector<std::string> names;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master ORDER BY name", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return names;
}

TEST_F(RegistryStoreTest, TellsStoresFromOtherFilesAndLeavesThoseAlone) {
    const std::string foreign = ForeignDatabase(dir_.File("foreign.db"));
    const std::string garbage = dir_.File("garbage.db");
    test::WriteFile(garbage, std::string(4096, 'x'));
    // Neither file opens in either mode, and both report NotAStore rather than a plain failure.
    for (const std::string& file : {foreign, garbage}) {
        for (StoreOpen mode : {StoreOpen::ExistingOnly, StoreOpen::CreateIfMissing}) {
            RegistryStore store(file, mode);
            EXPECT_FALSE(store.IsOpen()) << file;
            EXPECT_EQ(store.State(), StoreState::NotAStore) << file;
            EXPECT_FALSE(store.SetValue(HKCU, "Software", {"X", REG_DWORD, {1, 0, 0, 0}}));
        }
    }
    // The foreign file still holds only its notes table and keeps its rollback journal, so the
    // store neither added tables nor switched it to WAL.
    EXPECT_THAT(TableNames(foreign), ElementsAre("notes"));
    EXPECT_EQ(JournalMode(foreign), "delete");

    // An empty file (as a creator leaves it before the tables) becomes a store.
    const std::string blank = dir_.File("blank.db");
    // A zero-byte file counts as a store not yet set up: it is filled in when opened, and its
    // value reads back under ExistingOnly.
    test::WriteFile(blank, "");
    RegistryStore made(blank);
    EXPECT_EQ(made.State(), StoreState::Open);
    EXPECT_TRUE(made.SetValue(HKCU, "Software", {"X", REG_DWORD, {1, 0, 0, 0}}));
    RegistryStore reopened(blank, StoreOpen::ExistingOnly);
    EXPECT_EQ(reopened.State(), StoreState::Open);
    EXPECT_TRUE(reopened.GetValue(HKCU, "Software", "X"));
}

// One write to a four-level path creates all four keys, and ListSubKeys of the empty path lists
// the top-level keys.
TEST_F(RegistryStoreTest, WriteCreatesEveryKeyOnThePath) {
    RegistryStore store(file_);
    ASSERT_TRUE(
        store.SetValue(HKCU, "Software\\Oskavel\\Zorva\\Keys", {"Play", REG_DWORD, {5, 0, 0, 0}}));
    EXPECT_TRUE(store.KeyExists(HKCU, "Software"));
    EXPECT_TRUE(store.KeyExists(HKCU, "Software\\Oskavel"));
    EXPECT_TRUE(store.KeyExists(HKCU, "Software\\Oskavel\\Zorva"));
    EXPECT_TRUE(store.KeyExists(HKCU, "Software\\Oskavel\\Zorva\\Keys"));
    EXPECT_THAT(store.ListSubKeys(HKCU, ""), ElementsAre("Software"));
    EXPECT_THAT(store.ListSubKeys(HKCU, "Software\\Oskavel"), ElementsAre("Zorva"));
    EXPECT_FALSE(store.KeyExists(HKLM, "Software"));  // roots are separate trees
}

// Lookups, listings and deletes under a missing path return nothing or false, and must not create
// that path as a key.
TEST_F(RegistryStoreTest, ReadsCreateNothing) {
    RegistryStore store(file_);
    ASSERT_TRUE(store.CreateKey(HKCU, "Software"));
    EXPECT_FALSE(store.GetValue(HKCU, "Software\\Missing\\Deeper", "X"));
    EXPECT_TRUE(store.ListValues(HKCU, "Software\\Missing").empty());
    EXPECT_FALSE(store.DeleteValue(HKCU, "Software\\Missing", "X"));
    EXPECT_FALSE(store.KeyExists(HKCU, "Software\\Missing"));
    EXPECT_THAT(store.ListAllKeys(HKCU), ElementsAre("Software"));
}

// Spellings that differ only in case name the same key and value. The second write replaces the
// data with 2, but the first spellings WakeOnLAN, Software, Oskavel and Zorva remain. Lookups also
// ignore stray backslashes, and "GRÖßE" finds "Größe" because Ö folds to ö while ß stays as it is.
TEST_F(RegistryStoreTest, NamesAndPathsMatchWithoutCaseAndKeepFirstSpelling) {
    RegistryStore store(file_);
    ASSERT_TRUE(
        store.SetValue(HKCU, "Software\\Oskavel\\Zorva", {"WakeOnLAN", REG_DWORD, {1, 0, 0, 0}}));
    ASSERT_TRUE(
        store.SetValue(HKCU, "SOFTWARE\\oskavel\\ZORVA", {"wakeonlan", REG_DWORD, {2, 0, 0, 0}}));
    ASSERT_TRUE(store.SetValue(HKCU, "software\\Übersicht", {"Größe", REG_DWORD, {3, 0, 0, 0}}));

    const auto wol = store.GetValue(HKCU, "\\software\\OSKAVEL\\zorva\\", "WakeOnLan");
    ASSERT_TRUE(wol);
    EXPECT_EQ(wol->name, "WakeOnLAN");
    EXPECT_EQ(wol->data, (Bytes{2, 0, 0, 0}));
    EXPECT_EQ(store.ListValues(HKCU, "Software\\Oskavel\\Zorva").size(), 1u);

    EXPECT_TRUE(store.GetValue(HKCU, "SOFTWARE\\üBERSICHT", "GRÖßE"));
    EXPECT_THAT(store.ListSubKeys(HKCU, "SOFTWARE"), ElementsAre("Oskavel", "Übersicht"));
    EXPECT_THAT(store.ListAllKeys(HKCU),
                ElementsAre("Software", "Software\\Oskavel", "Software\\Oskavel\\Zorva",
                            "Software\\Übersicht"));
}

// Data is stored as given, whatever the type says: an unknown type 0x1234, a two-byte DWORD and
// empty binary data all survive. The values are written in name order, so the listing can be
// checked index by index.
TEST_F(RegistryStoreTest, KeepsEveryTypeWithItsRawBytes) {
    const RegistryValue values[] = {
        {"", REG_SZ, {'C', ':', 0}},
        {"Binary", REG_BINARY, {0, 1, 2, 0xFF}},
        {"Empty", REG_BINARY, {}},
        {"Expand", REG_EXPAND_SZ, {'%', 'H', '%', 0}},
        {"Multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}},
        {"Odd", 0x1234, {9}},
        {"Short", REG_DWORD, {1, 2}},
    };
    RegistryStore store(file_);
    for (const auto& v : values)
        ASSERT_TRUE(store.SetValue(HKLM, "System", v)) << v.name;
    const auto listed = store.ListValues(HKLM, "system");
    ASSERT_EQ(listed.size(), std::size(values));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].name, values[i].name);
        EXPECT_EQ(listed[i].type, values[i].type) << values[i].name;
        EXPECT_EQ(listed[i].data, values[i].data) << values[i].name;
    }
}

// The second write uses a different spelling of the name, yet it replaces both the type and the
// data.
TEST_F(RegistryStoreTest, OverwriteReplacesTypeAndData) {
    RegistryStore store(file_);
    ASSERT_TRUE(store.SetValue(HKCU, "K", {"Path", REG_EXPAND_SZ, {'x', 0}}));
    ASSERT_TRUE(store.SetValue(HKCU, "K", {"path", REG_SZ, {'y', 'z', 0}}));
    const auto value = store.GetValue(HKCU, "K", "PATH");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, REG_SZ);
    EXPECT_EQ(value->data, (Bytes{'y', 'z', 0}));
}

// Delete matches the name without case and reports false once the value is gone. It leaves the
// other value, the HKLM tree and the key itself in place.
TEST_F(RegistryStoreTest, DeleteValueRemovesOnlyThatValue) {
    RegistryStore store(file_);
    ASSERT_TRUE(store.SetValue(HKCU, "K", {"A", REG_DWORD, {1, 0, 0, 0}}));
    ASSERT_TRUE(store.SetValue(HKCU, "K", {"B", REG_DWORD, {2, 0, 0, 0}}));
    ASSERT_TRUE(store.SetValue(HKLM, "K", {"A", REG_DWORD, {3, 0, 0, 0}}));
    EXPECT_TRUE(store.DeleteValue(HKCU, "k", "a"));
    EXPECT_FALSE(store.DeleteValue(HKCU, "K", "A"));
    EXPECT_FALSE(store.GetValue(HKCU, "K", "A"));
    EXPECT_TRUE(store.GetValue(HKCU, "K", "B"));
    EXPECT_TRUE(store.GetValue(HKLM, "K", "A"));
    EXPECT_TRUE(store.KeyExists(HKCU, "K"));
}

// Each key comes right before its subkeys, so "A B" follows all of A's descendants although a
// space (0x20) sorts before a backslash (0x5C). "a\c\d" reuses the existing "A", and the root
// appears only once it holds a value.
TEST_F(RegistryStoreTest, ListsKeysParentFirstAndRootOnlyWithValues) {
    RegistryStore store(file_);
    for (const char* path : {"A B", "A\\B", "A", "a\\c\\d"})
        ASSERT_TRUE(store.CreateKey(HKCU, path));
    EXPECT_THAT(store.ListAllKeys(HKCU), ElementsAre("A", "A\\B", "A\\c", "A\\c\\d", "A B"));
    ASSERT_TRUE(store.SetValue(HKCU, "", {"OnRoot", REG_DWORD, {1, 0, 0, 0}}));
    EXPECT_THAT(store.ListAllKeys(HKCU), ElementsAre("", "A", "A\\B", "A\\c", "A\\c\\d", "A B"));
    EXPECT_TRUE(store.ListAllKeys(HKLM).empty());
}

// The encoding given at creation is recorded in the file. Later opens with the other encoding,
// even with CreateIfMissing, report the creator's encoding.
TEST_F(RegistryStoreTest, RecordsTheTextEncodingOfItsCreator) {
    const struct {
        TextEncoding creator;
        TextEncoding opener;
    } cases[] = {
        {TextEncoding::Utf16Le, TextEncoding::Windows1252},
        {TextEncoding::Windows1252, TextEncoding::Utf16Le},
    };
    for (const auto& c : cases) {
        // Naming the file after the creator's encoding gives each case a file of its own.
        const std::string file = dir_.File("enc" + std::to_string(static_cast<int>(c.creator)));
        {
            RegistryStore created(file, StoreOpen::CreateIfMissing, c.creator);
            ASSERT_TRUE(created.IsOpen());
        }
        RegistryStore reopened(file, StoreOpen::ExistingOnly, c.opener);
        EXPECT_EQ(reopened.Encoding(), c.creator);
        RegistryStore rewritten(file, StoreOpen::CreateIfMissing, c.opener);
        EXPECT_EQ(rewritten.Encoding(), c.creator);
    }
}

// A non-empty ZORVA_REGISTRY wins. Otherwise the file goes under XDG_CONFIG_HOME/zorva, or under
// HOME/.config/zorva when that variable is empty or relative, and the flag picks handheld.db or
// registry.db.
TEST(DefaultRegistryPath, FollowsTheEnvironment) {
    const struct {
        const char* registry;
        const char* config;
        const char* home;
        bool handheld;
        const char* expected;
    } cases[] = {
        {"/x/r.db", "/cfg", "/home/u", false, "/x/r.db"},
        {"/x/r.db", "/cfg", "/home/u", true, "/x/r.db"},
        {nullptr, "/cfg", "/home/u", false, "/cfg/zorva/registry.db"},
        {nullptr, "/cfg", "/home/u", true, "/cfg/zorva/handheld.db"},
        {"", "", "/home/u", false, "/home/u/.config/zorva/registry.db"},
        {nullptr, "relative", "/home/u", true, "/home/u/.config/zorva/handheld.db"},
    };
    for (const auto& c : cases) {
        // A null entry passes std::nullopt, unlike the empty string in the fifth row, which the
        // expected path shows is ignored as well.
        test::ScopedEnv registry(
            "ZORVA_REGISTRY", c.registry ? std::optional<std::string>(c.registry) : std::nullopt);
        test::ScopedEnv config("XDG_CONFIG_HOME", std::string(c.config));
        test::ScopedEnv home("HOME", std::string(c.home));
        EXPECT_EQ(DefaultRegistryPath(c.handheld), c.expected);
    }
}

}  // namespace
}  // namespace zorva
