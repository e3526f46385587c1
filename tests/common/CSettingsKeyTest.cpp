// CSettingsKey as the PC's programs use it: 8-bit texts, root HKEY_CURRENT_USER.

#include "common/CSettingsKey.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "protocol/AnsiText.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every test here works under HKEY_CURRENT_USER at ZORVA_KEY, unless a test sets its own path.
constexpr RootKey HKCU = RootKey::HKEY_CURRENT_USER;
const std::string ZORVA_KEY = "Software\\Oskavel\\Zorva";

// The programs' texts are windows-1252; the test sources are UTF-8.
std::string Ansi(const char* utf8) {
    return Utf8ToAnsi(utf8);
}

class CSettingsKeyTest : public ::testing::Test {
protected:
    // key_ starts at ZORVA_KEY; tests that need another path call SetKeyPath again.
    void SetUp() override { key_.SetKeyPath(ZORVA_KEY); }

    // Puts a value into the store the way another program might have left it.
    void Plant(const std::string& name, std::uint32_t type, const Bytes& data,
               const std::string& path = ZORVA_KEY) {
        // Writes type and bytes straight into the store, past any checks CSettingsKey makes.
        RegistryStore store(env_.Registry());
        ASSERT_TRUE(store.SetValue(HKCU, path, {name, type, data}));
    }

    // ExistingOnly keeps the check from creating the file, which the read-creates-nothing test
    // relies on.
    std::optional<RegistryValue> Stored(const std::string& name,
                                        const std::string& path = ZORVA_KEY) {
        RegistryStore store(env_.Registry(), StoreOpen::ExistingOnly);
        return store.GetValue(HKCU, path, name);
    }

    bool KeyExists(const std::string& path) {
        RegistryStore store(env_.Registry(), StoreOpen::ExistingOnly);
        return store.KeyExists(HKCU, path);
    }

    test::IsolatedEnvironment env_;
    CSettingsKey key_;
};

// Only REG_DWORD values of exactly 4 bytes are read, little-endian: D4 0F 00 00 is 0x0FD4, which
// is 4052. Every other row gives the default 77, and its stored value stays as it was.
TEST_F(CSettingsKeyTest, ReadDwordTakesOnlyFourByteDwords) {
    const struct {
        const char* name;
        std::uint32_t type;
        Bytes data;
        std::uint32_t expected;
    } cases[] = {
        {"Port", REG_DWORD, {0xD4, 0x0F, 0, 0}, 4052},
        {"Max", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},
        {"Zero", REG_DWORD, {0, 0, 0, 0}, 0},
        {"Short", REG_DWORD, {1, 0}, 77},
        {"Long", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}, 77},
        {"Empty", REG_DWORD, {}, 77},
        {"Digits", REG_SZ, {'4', '2', 0}, 77},
        {"Bytes", REG_BINARY, {1, 0, 0, 0}, 77},
    };
    for (const auto& c : cases)
        Plant(c.name, c.type, c.data);
    for (const auto& c : cases) {
        EXPECT_EQ(key_.ReadDword(c.name, 77), c.expected) << c.name;
        const auto left = Stored(c.name);  // a mistyped value stays as it was
        ASSERT_TRUE(left);
        EXPECT_EQ(left->type, c.type);
        EXPECT_EQ(left->data, c.data);
    }
    EXPECT_EQ(key_.ReadDword("Missing", 77), 77u);
}

// Only REG_SZ is read, up to the first NUL or the end of the data. No data gives "", and the 8-bit
// byte 0xFC comes back unchanged. Other types give the default.
TEST_F(CSettingsKeyTest, ReadStringTakesOnlyRegSzUpToTheFirstNul) {
    const struct {
        const char* name;
        std::uint32_t type;
        Bytes data;
        std::string expected;
    } cases[] = {
        {"Host", REG_SZ, {'p', 'c', '1', 0}, "pc1"},
        {"NoTerminator", REG_SZ, {'p', 'c', '2'}, "pc2"},
        {"Embedded", REG_SZ, {'a', 0, 'b', 0}, "a"},
        {"EmptyText", REG_SZ, {0}, ""},
        {"NoData", REG_SZ, {}, ""},
        {"Umlaut", REG_SZ, {'K', 0xFC, 'c', 'h', 'e', 0}, Ansi("Küche")},
        {"Expand", REG_EXPAND_SZ, {'%', 'P', '%', 0}, "dflt"},
        {"Multi", REG_MULTI_SZ, {'a', 0, 0}, "dflt"},
        {"Number", REG_DWORD, {1, 0, 0, 0}, "dflt"},
    };
    for (const auto& c : cases)
        Plant(c.name, c.type, c.data);
    for (const auto& c : cases) {
        EXPECT_EQ(key_.ReadString(c.name, "dflt"), c.expected) << c.name;
        const auto left = Stored(c.name);
        ASSERT_TRUE(left);
        EXPECT_EQ(left->type, c.type);
    }
    EXPECT_EQ(key_.ReadString("Missing", "dflt"), "dflt");
}

// The DWORD 0x11223344 is stored little-endian as 44 33 22 11. Texts are stored as their 8-bit
// bytes plus one NUL, so the empty text is a single 0 byte.
TEST_F(CSettingsKeyTest, WritesStoreTheProgramsBytes) {
    ASSERT_TRUE(key_.WriteDword("ServerPort", 0x11223344));
    ASSERT_TRUE(key_.WriteString("RemoteHost", Ansi("Größe €")));
    ASSERT_TRUE(key_.WriteString("Blank", ""));

    const struct {
        const char* name;
        std::uint32_t type;
        Bytes data;
    } expected[] = {
        {"ServerPort", REG_DWORD, {0x44, 0x33, 0x22, 0x11}},
        {"RemoteHost", REG_SZ, {'G', 'r', 0xF6, 0xDF, 'e', ' ', 0x80, 0}},
        {"Blank", REG_SZ, {0}},
    };
    for (const auto& e : expected) {
        const auto stored = Stored(e.name);
        ASSERT_TRUE(stored) << e.name;
        EXPECT_EQ(stored->type, e.type) << e.name;
        EXPECT_EQ(stored->data, e.data) << e.name;
    }
    EXPECT_EQ(key_.ReadDword("ServerPort", 0), 0x11223344u);
    EXPECT_EQ(key_.ReadString("RemoteHost", ""), Ansi("Größe €"));
    EXPECT_EQ(key_.ReadString("Blank", "dflt"), "");
}

// A write with different case replaces the same value, so the read after it gets 0.
TEST_F(CSettingsKeyTest, NamesAndPathsMatchWithoutCase) {
    ASSERT_TRUE(key_.WriteDword("WakeOnLAN", 1));
    EXPECT_EQ(key_.ReadDword("WakeOnLan", 0), 1u);
    EXPECT_EQ(key_.ReadDword("WAKEONLAN", 0), 1u);
    ASSERT_TRUE(key_.WriteDword("wakeonlan", 0));
    EXPECT_EQ(key_.ReadDword("WakeOnLAN", 1), 0u);

    // 8-bit names and paths reach the same values as their UTF-8 spelling.
    CSettingsKey other;
    // Names and paths are matched with non-ASCII letters folded too. The store keeps the name in
    // UTF-8 with the spelling of its first write, "Größe".
    other.SetKeyPath(Ansi("SOFTWARE\\oskavel\\ZORVA\\Überblick"));
    ASSERT_TRUE(other.WriteString(Ansi("Größe"), "x"));
    key_.SetKeyPath(Ansi("Software\\Oskavel\\Zorva\\überblick"));
    EXPECT_EQ(key_.ReadString(Ansi("GRÖßE"), ""), "x");
    const auto stored = Stored("größe", "software\\oskavel\\zorva\\ÜBERBLICK");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Größe");
}

// Before anything is written, the empty name gives the default.
TEST_F(CSettingsKeyTest, AnEmptyNameIsTheKeysDefaultValue) {
    key_.SetKeyPath("Software\\Winamp");
    EXPECT_EQ(key_.ReadString("", "none"), "none");
    ASSERT_TRUE(key_.WriteString("", "/opt/winamp"));
    EXPECT_EQ(key_.ReadString("", "none"), "/opt/winamp");
    ASSERT_TRUE(Stored("", "Software\\Winamp"));

    Plant("", REG_EXPAND_SZ, {'%', 'X', '%', 0}, "Software\\Winamp");
    EXPECT_EQ(key_.ReadString("", "none"), "none");
    // Writing a REG_SZ over the mistyped value replaces its type as well as its data.
    ASSERT_TRUE(key_.WriteString("", "/usr/winamp"));  // replaces the mistyped value
    EXPECT_EQ(Stored("", "Software\\Winamp")->type, REG_SZ);
    EXPECT_EQ(key_.ReadString("", "none"), "/usr/winamp");
}

// Reads of missing values never create the file. One write creates each key along the path, from
// Software down to C.
TEST_F(CSettingsKeyTest, WritesCreateTheWholePathAndReadsCreateNothing) {
    key_.SetKeyPath("Software\\A\\B\\C");
    EXPECT_EQ(key_.ReadDword("X", 9), 9u);
    EXPECT_EQ(key_.ReadString("X", "d"), "d");
    EXPECT_FALSE(std::filesystem::exists(env_.Registry()));

    ASSERT_TRUE(key_.WriteDword("X", 3));
    for (const char* path : {"Software", "Software\\A", "Software\\A\\B", "Software\\A\\B\\C"})
        EXPECT_TRUE(KeyExists(path)) << path;
    EXPECT_EQ(key_.ReadDword("X", 9), 3u);

    key_.SetKeyPath("Software\\Elsewhere");
    EXPECT_EQ(key_.ReadDword("X", 9), 9u);
    // Reading at a new path leaves no key behind.
    EXPECT_FALSE(KeyExists("Software\\Elsewhere"));
}

// DeleteValue creates its key even when there is nothing to delete. It returns true only when a
// value was removed, matches the name without case, and leaves the other values in place.
TEST_F(CSettingsKeyTest, DeleteValueCreatesTheKeyAndReportsWhetherAValueWent) {
    key_.SetKeyPath("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    EXPECT_FALSE(key_.DeleteValue("WINAMP.EXE"));
    EXPECT_TRUE(KeyExists("Software\\Microsoft\\Windows\\CurrentVersion\\Run"));

    ASSERT_TRUE(key_.WriteString("WINAMP.EXE", "/opt/winamp/winamp"));
    ASSERT_TRUE(key_.WriteString("Other", "stays"));
    EXPECT_TRUE(key_.DeleteValue("winamp.exe"));
    EXPECT_EQ(key_.ReadString("WINAMP.EXE", "gone"), "gone");
    EXPECT_EQ(key_.ReadString("Other", ""), "stays");
    EXPECT_FALSE(key_.DeleteValue("WINAMP.EXE"));
}

// Two stores that cannot be written are tried: a path below a regular file, and a 4096-byte file
// that is not a store. Writes and delete fail, and reads give their defaults.
TEST_F(CSettingsKeyTest, WritesReportFailureWhenTheStoreCannotBeWritten) {
    test::WriteFile(env_.Dir().File("plain"), "a file, not a folder");
    test::WriteFile(env_.Dir().File("garbage.db"), std::string(4096, 'g'));
    for (const std::string& file :
         {env_.Dir().File("plain/zorva/registry.db"), env_.Dir().File("garbage.db")}) {
        test::ScopedEnv registry("ZORVA_REGISTRY", file);
        EXPECT_FALSE(key_.WriteDword("ServerPort", 1)) << file;
        EXPECT_FALSE(key_.WriteString("RemoteHost", "pc")) << file;
        EXPECT_FALSE(key_.DeleteValue("RemoteHost")) << file;
        EXPECT_EQ(key_.ReadDword("ServerPort", 4052), 4052u) << file;
        EXPECT_EQ(key_.ReadString("RemoteHost", "d"), "d") << file;
    }
}

// The file is created first as UTF-16LE. CSettingsKey then converts the 8-bit text to two-byte
// units on write and back again on read.
TEST_F(CSettingsKeyTest, TextsFollowTheEncodingOfAHandheldFile) {
    {
        RegistryStore created(env_.Registry(), StoreOpen::CreateIfMissing, TextEncoding::Utf16Le);
        ASSERT_TRUE(created.IsOpen());
    }
    ASSERT_TRUE(key_.WriteString("RemoteHost", Ansi("Zü")));
    const auto stored = Stored("RemoteHost");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, (Bytes{'Z', 0, 0xFC, 0, 0, 0}));
    EXPECT_EQ(key_.ReadString("RemoteHost", ""), Ansi("Zü"));
}

// Several programs (plug-in, launcher, zorva-reg) use one file at once.
TEST_F(CSettingsKeyTest, ProcessesWritingAtOnceLoseNothing) {
    // Three forked writers each write 60 unique DWORDs, read each one back, and overwrite one
    // shared text. A pipe serves as a start gate.
    constexpr int WRITERS = 3;
    constexpr int WRITES = 60;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < WRITERS; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child closes its copy of the write end; otherwise its own open end would keep
            // read from ever seeing end of file.
            close(gate[1]);
            char go;
            (void)!read(gate[0], &go, 1);  // returns once the parent closes its end
            CSettingsKey key;
            key.SetKeyPath(ZORVA_KEY + "\\Load");
            int failures = 0;
            for (int i = 0; i < WRITES; ++i) {
                const std::string name = "W" + std::to_string(w) + "_" + std::to_string(i);
                const std::uint32_t value = static_cast<std::uint32_t>(w * 1000 + i);
                failures += !key.WriteDword(name, value);
                failures += key.ReadDword(name, 0xFFFFFFFF) != value;
                failures += !key.WriteString("Shared", name);
            }
            // _exit leaves the child without running the test framework's exit handlers. The exit
            // status is 1 on any failure.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Closing the parent's last write end makes every child's read return at once, so all of them
    // start together.
    close(gate[0]);
    close(gate[1]);  // all start writing to the not yet existing file together

    for (pid_t pid : children) {
        int status = -1;
        // Each child is polled with WNOHANG for up to 60 s, so a hung child fails the test instead
        // of blocking it.
        ASSERT_TRUE(test::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                                    std::chrono::seconds(60)));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    key_.SetKeyPath(ZORVA_KEY + "\\Load");
    for (int w = 0; w < WRITERS; ++w)
        for (int i = 0; i < WRITES; ++i) {
            const std::string name = "W" + std::to_string(w) + "_" + std::to_string(i);
            EXPECT_EQ(key_.ReadDword(name, 0xFFFFFFFF), static_cast<std::uint32_t>(w * 1000 + i));
        }
    RegistryStore store(env_.Registry(), StoreOpen::ExistingOnly);
    // Every unique value must be present, plus the one Shared value: 3 * 60 + 1 = 181.
    EXPECT_EQ(store.ListValues(HKCU, ZORVA_KEY + "\\Load").size(),
              static_cast<std::size_t>(WRITERS * WRITES + 1));
}

}  // namespace
}  // namespace zorva
