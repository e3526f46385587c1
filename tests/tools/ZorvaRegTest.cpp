// zorva-reg as a user runs it: the built program on a temporary store.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/RegistryStore.h"
#include "tests/support/TestWorld.h"
#include "tools/zorva-reg/RegCommands.h"

namespace zorva {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The program's own key, in its short root spelling.
const std::string ZORVA = "HKCU\\Software\\Oskavel\\Zorva";

struct Outcome {
    // -1 stays when the child gives no exit code within the wait.
    int status = -1;
    std::string out;
    std::string err;
};

Outcome RunProgram(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment = {}) {
    // Runs the built binary, so argument handling in main and the real exit code are tested too.
    test::ChildProcess child(test::BinDir() + "/zorva-reg", arguments, environment);
    Outcome outcome;
    // A child that is still running after 20 s yields no code and is recorded as -1.
    outcome.status = child.Wait(std::chrono::seconds(20)).value_or(-1);
    outcome.out = child.Stdout();
    outcome.err = child.Stderr();
    return outcome;
}

// Calls the command code directly with string streams: faster than spawning a process, and used
// where the exit code of main is not the point.
Outcome RunInProcess(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    Outcome outcome;
    outcome.status = RunZorvaReg(arguments, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

class ZorvaRegTest : public ::testing::Test {
protected:
    // Prefixes "set" and asserts success. A fatal assertion here ends only this helper, so the
    // calling test goes on after a failed Set.
    void Set(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{"set"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const Outcome outcome = RunInProcess(all);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
    }

    // Gives each test its own folder and default store path, which the tests check with Dir() and
    // Registry().
    test::IsolatedEnvironment env_;
};

// Writes with one spelling and reads back with another: key paths, long and short roots and value
// names all match regardless of case. For example, 0xFD4 reads back as 4052, and the empty name
// sets the default value. A successful set prints nothing.
TEST_F(ZorvaRegTest, SetThenGetRoundTrips) {
    const struct {
        std::vector<std::string> set;  // KEY NAME TYPE DATA...
        std::string getKey;
        std::string getName;
        std::string printed;
    } cases[] = {
        {{ZORVA, "WakeOnLAN", "dword", "7"}, ZORVA, "wakeonlan", "7\n"},
        {{"HKEY_CURRENT_USER\\Software\\Oskavel\\Zorva", "RemotePort", "REG_DWORD", "0xFD4"},
         "hkcu\\software\\oskavel\\zorva",
         "REMOTEPORT",
         "4052\n"},
        {{ZORVA, "RemoteHost", "sz", "Küchen-PC"}, ZORVA, "remotehost", "Küchen-PC\n"},
        {{"HKCU\\Software\\Winamp", "", "sz", "/opt/winamp"},
         "HKCU\\Software\\Winamp",
         "",
         "/opt/winamp\n"},
        {{ZORVA, "Path", "Expand_Sz", "%HOME%\\bin"}, ZORVA, "path", "%HOME%\\bin\n"},
        {{ZORVA, "Hosts", "multi_sz", "pc1", "pc 2"}, ZORVA, "hosts", "pc1\npc 2\n"},
        {{ZORVA, "Blob", "binary", "00 ff"}, ZORVA, "blob", "00 ff\n"},
        {{"HKLM\\System\\Power", "DisableGwesPowerOff", "dword", "4294967295"},
         "HKEY_LOCAL_MACHINE\\System\\Power",
         "disablegwespoweroff",
         "4294967295\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> set{"set"};
        set.insert(set.end(), c.set.begin(), c.set.end());
        const Outcome written = RunProgram(set);
        ASSERT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(written.out, "");
        const Outcome read = RunProgram({"get", c.getKey, c.getName});
        EXPECT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(read.out, c.printed) << c.getName;
    }
}

TEST_F(ZorvaRegTest, MissingThingsExitWithOneAndSayWhy) {
    // No store yet: reading commands say so and make none.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"get", ZORVA, "X"}, {"list"}, {"export"}}) {
        const Outcome outcome = RunProgram(args);
        EXPECT_EQ(outcome.status, 1) << args[0];
        EXPECT_NE(outcome.err.find("kein Einstellungsspeicher"), std::string::npos) << outcome.err;
    }
    EXPECT_FALSE(std::filesystem::exists(env_.Registry()));

    Set({ZORVA, "RemotePort", "dword", "4052"});
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"get", ZORVA, "RemoteHost"},
         "kein Wert \"RemoteHost\" unter HKEY_CURRENT_USER\\Software\\Oskavel\\Zorva"},
        {{"get", ZORVA, ""},
         "kein Wert (Default) unter HKEY_CURRENT_USER\\Software\\Oskavel\\Zorva"},
        {{"get", "HKCU\\Nowhere", "RemotePort"},
         "kein Wert \"RemotePort\" unter HKEY_CURRENT_USER\\Nowhere"},
        {{"delete", ZORVA, "RemoteHost"}, "kein Wert \"RemoteHost\""},
        {{"list", "HKLM\\Software"}, "kein Schlüssel HKEY_LOCAL_MACHINE\\Software"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunProgram(c.args);
        EXPECT_EQ(outcome.status, 1) << c.message;
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }

    // Deleting with a differently cased name succeeds, and the value is then gone.
    EXPECT_EQ(RunProgram({"delete", ZORVA, "remoteport"}).status, 0);
    EXPECT_EQ(RunProgram({"get", ZORVA, "RemotePort"}).status, 1);
}

// A file that is not a settings store is named as such, by every command,
// and another program's SQLite file is left exactly as it was.
TEST_F(ZorvaRegTest, FilesThatAreNotStoresAreRefusedAndLeftAlone) {
    const std::string foreign = env_.Dir().File("other.sqlite");
    {
        sqlite3* db = nullptr;
        // A real SQLite file with an unrelated table; the results of these calls are not checked.
        sqlite3_open(foreign.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE notes(text)", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
    const std::string garbage = env_.Dir().File("notes.txt");
    test::WriteFile(garbage, "shopping list\n");
    // Reads the whole file as bytes, so it can be compared with its content after the commands
    // have run.
    const auto before = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    };
    for (const std::string& file : {foreign, garbage}) {
        const std::string content = before(file);
        // Every command is refused, the writing ones included, with exit code 1, nothing on stdout
        // and the file's path in the message.
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"list"},
                                                   {"list", ZORVA},
                                                   {"export"},
                                                   {"get", ZORVA, "RemotePort"},
                                                   {"delete", ZORVA, "RemotePort"},
                                                   {"set", ZORVA, "RemotePort", "dword", "4052"}}) {
            std::vector<std::string> all{"--registry", file};
            all.insert(all.end(), args.begin(), args.end());
            const Outcome outcome = RunProgram(all);
            EXPECT_EQ(outcome.status, 1) << file << ' ' << args[0];
            EXPECT_EQ(outcome.out, "") << file << ' ' << args[0];
            EXPECT_NE(outcome.err.find(file + " ist kein Einstellungsspeicher von Zorva"),
                      std::string::npos)
                << outcome.err;
        }
        EXPECT_EQ(before(file), content) << file;
        // Not even a SQLite write-ahead log may appear beside the file.
        EXPECT_FALSE(std::filesystem::exists(file + "-wal")) << file;
    }
}

TEST_F(ZorvaRegTest, UsageErrorsExitWithTwoAndWriteNothing) {
    // Each case is a usage mistake: a missing command, a wrong argument count, a key without a
    // known root, an unknown type, a DWORD out of range, an empty multi-string member, odd hex,
    // text that is not valid UTF-8, an unknown option, or --registry with no or an empty file
    // name.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"get", ZORVA},
        {"get", ZORVA, "a", "b"},
        {"list", ZORVA, "extra"},
        {"export", "extra"},
        {"delete", ZORVA},
        {"set", ZORVA, "X"},
        {"set", "Software\\Oskavel", "X", "dword", "1"},
        {"set", "HKXX\\Software", "X", "dword", "1"},
        {"set", ZORVA, "X", "qword", "1"},
        {"set", ZORVA, "X", "dword", "-1"},
        {"set", ZORVA, "X", "dword", "4294967296"},
        {"set", ZORVA, "X", "dword", "1", "2"},
        {"set", ZORVA, "X", "sz"},
        {"set", ZORVA, "X", "multi_sz", "a", ""},
        {"set", ZORVA, "X", "binary", "abc"},
        {"set", ZORVA, "X", "sz", "\xC3"},
        {"--frob", "list"},
        {"list", "--registry"},
        {"--registry=", "list"},
    };
    for (const auto& args : cases) {
        const Outcome outcome = RunInProcess(args);
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        EXPECT_EQ(outcome.status, 2) << shown;
        // Every usage message starts with the program name, and stdout stays empty.
        EXPECT_NE(outcome.err.find("zorva-reg: "), std::string::npos) << shown;
        EXPECT_EQ(outcome.out, "") << shown;
    }
    // None of the refused commands may create the store.
    EXPECT_FALSE(std::filesystem::exists(env_.Registry()));
    EXPECT_EQ(RunProgram({"get", ZORVA, "X", "Y"}).status, 2);  // the real exit code too
}

// A key listing gives its values first, sorted by name with (Default) at the top, and then its
// subkeys, each marked by a trailing backslash. Without a key, the listing gives each root's
// top-level keys as full names; with a root alone it gives their bare names.
TEST_F(ZorvaRegTest, ListShowsValuesThenSubKeysAndRootsTopKeys) {
    Set({ZORVA, "WakeOnLAN", "dword", "1"});
    Set({ZORVA, "RemoteHost", "sz", "pc1"});
    Set({ZORVA, "", "sz", "Standard"});
    Set({ZORVA + "\\Keys", "Play", "dword", "193"});
    Set({"HKLM\\System\\CurrentControlSet", "X", "dword", "0"});

    const Outcome key = RunProgram({"list", "hkcu\\SOFTWARE\\oskavel\\zorva"});
    EXPECT_EQ(key.status, 0) << key.err;
    EXPECT_EQ(key.out,
              "(Default)\tREG_SZ\tStandard\n"
              "RemoteHost\tREG_SZ\tpc1\n"
              "WakeOnLAN\tREG_DWORD\t1\n"
              "Keys\\\n");
    const Outcome roots = RunProgram({"list"});
    EXPECT_EQ(roots.status, 0) << roots.err;
    EXPECT_EQ(roots.out, "HKEY_CURRENT_USER\\Software\\\nHKEY_LOCAL_MACHINE\\System\\\n");
    EXPECT_EQ(RunProgram({"list", "HKCU"}).out, "Software\\\n");
}

TEST_F(ZorvaRegTest, ExportWritesEveryKeyAndValue) {
    Set({ZORVA, "RemotePort", "dword", "4052"});
    Set({ZORVA, "RemoteHost", "sz", "C:\\Küche \"1\""});
    Set({ZORVA + "\\Keys", "Play", "dword", "0xC1"});
    Set({"HKCU\\Software\\Winamp", "", "sz", "/opt/winamp"});
    Set({"HKLM\\System", "Multi", "multi_sz", "a", "b"});

    // The export starts with two comment lines that name the store and its text encoding. Every
    // key on the path gets a section even when it holds no values, such as Software and Oskavel.
    // Backslashes are doubled and quotes escaped, and 0xC1 = 193 is written as dword:000000c1.
    const Outcome outcome = RunProgram({"export"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "; zorva-reg: Export von " + env_.Registry() +
                               "\n; Texte gespeichert als windows-1252\n"
                               "\n[HKEY_CURRENT_USER\\Software]\n"
                               "\n[HKEY_CURRENT_USER\\Software\\Oskavel]\n"
                               "\n[HKEY_CURRENT_USER\\Software\\Oskavel\\Zorva]\n"
                               "\"RemoteHost\"=\"C:\\\\Küche \\\"1\\\"\"\n"
                               "\"RemotePort\"=dword:00000fd4\n"
                               "\n[HKEY_CURRENT_USER\\Software\\Oskavel\\Zorva\\Keys]\n"
                               "\"Play\"=dword:000000c1\n"
                               "\n[HKEY_CURRENT_USER\\Software\\Winamp]\n"
                               "@=\"/opt/winamp\"\n"
                               "\n[HKEY_LOCAL_MACHINE\\System]\n"
                               "\"Multi\"=multi_sz:\"a\",\"b\"\n");
}

TEST_F(ZorvaRegTest, FileChoiceAndTextEncoding) {
    // --handheld picks handheld.db and its UTF-16 texts; ZORVA_REGISTRY is unset.
    const Outcome handheld = RunProgram({"--handheld", "set", ZORVA, "RemoteHost", "sz", "Zü"},
                                        {{"ZORVA_REGISTRY", ""}});
    ASSERT_EQ(handheld.status, 0) << handheld.err;
    const std::string handheldFile = env_.Dir().File("config/zorva/handheld.db");
    {
        // Opening with ExistingOnly proves that the tool itself created handheld.db; the bytes Z
        // 00 FC 00 00 00 confirm the UTF-16LE text.
        RegistryStore store(handheldFile, StoreOpen::ExistingOnly);
        ASSERT_TRUE(store.IsOpen());
        EXPECT_EQ(store.Encoding(), TextEncoding::Utf16Le);
        const auto value =
            store.GetValue(RootKey::HKEY_CURRENT_USER, "Software\\Oskavel\\Zorva", "RemoteHost");
        ASSERT_TRUE(value);
        EXPECT_EQ(value->data, (Bytes{'Z', 0, 0xFC, 0, 0, 0}));
    }
    // An option may also stand after the command name.
    EXPECT_EQ(RunProgram({"get", "--handheld", ZORVA, "remotehost"}, {{"ZORVA_REGISTRY", ""}}).out,
              "Zü\n");

    // --registry wins over ZORVA_REGISTRY, in both spellings.
    const std::string other = env_.Dir().File("other.db");
    EXPECT_EQ(RunProgram({"--registry", other, "set", ZORVA, "A", "sz", "Ω"}).status, 0);
    // other.db holds windows-1252 text, so "Ω" was stored as '?', and the default store was never
    // created.
    EXPECT_EQ(RunProgram({"get", ZORVA, "A", "--registry=" + other}).out, "?\n");  // not in 1252
    EXPECT_FALSE(std::filesystem::exists(env_.Registry()));

    // Data that looks like an option passes after "--".
    EXPECT_EQ(RunProgram({"set", ZORVA, "Dash", "sz", "--", "--x"}).status, 0);
    EXPECT_EQ(RunProgram({"get", ZORVA, "dash"}).out, "--x\n");
}

// What follows the type is data, however it looks: "--help" there once
// printed the help, exited 0 and wrote nothing.
TEST_F(ZorvaRegTest, DataAfterTheTypeIsData) {
    const struct {
        std::vector<std::string> set;
        std::string stored;
    } cases[] = {
        {{"Help", "sz", "--help"}, "--help\n"},
        {{"Version", "sz", "--version"}, "--version\n"},
        {{"Dash", "sz", "--x"}, "--x\n"},
        {{"Short", "expand_sz", "-h"}, "-h\n"},
        {{"Hosts", "multi_sz", "--registry", "elsewhere.db", "--"},
         "--registry\nelsewhere.db\n--\n"},
        {{"Equals", "sz", "--registry=elsewhere.db"}, "--registry=elsewhere.db\n"},
    };
    // Each case sets a value whose data looks like an option and checks that it was stored as
    // given. A "--" in the multi_sz case is kept as data as well.
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"set", ZORVA};
        arguments.insert(arguments.end(), c.set.begin(), c.set.end());
        const Outcome written = RunProgram(arguments);
        EXPECT_EQ(written.status, 0) << c.set[0] << ": " << written.err;
        EXPECT_EQ(written.out, "") << c.set[0];
        EXPECT_EQ(RunProgram({"get", ZORVA, c.set[0]}).out, c.stored) << c.set[0];
    }
    // The --registry seen among the data did not switch files.
    EXPECT_FALSE(std::filesystem::exists(env_.Dir().File("elsewhere.db")));
    // Too much data is still a usage error, not an option.
    EXPECT_EQ(RunProgram({"set", ZORVA, "Two", "sz", "a", "--help"}).status, 2);
    // Before the type, options still count.
    const Outcome help = RunProgram({"set", ZORVA, "--help", "sz", "x"});
    // A --help that comes before the type still prints the usage text and exits 0.
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Aufruf: zorva-reg"), std::string::npos);
}

TEST_F(ZorvaRegTest, HelpAndVersion) {
    const Outcome help = RunProgram({"--help"});
    EXPECT_EQ(help.status, 0);
    // The help must name each command with its German argument names, both file options and a type
    // name.
    for (const char* word :
         {"list [SCHLÜSSEL]", "get SCHLÜSSEL NAME", "set SCHLÜSSEL NAME TYP DATEN",
          "delete SCHLÜSSEL NAME", "export", "--registry DATEI", "--handheld", "multi_sz"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    const Outcome version = RunProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    // ZORVA_VERSION is a macro supplied by the build, so the expected line follows the build's
    // version.
    EXPECT_EQ(version.out, std::string("zorva-reg ") + ZORVA_VERSION + "\n");
}

// Many copies at once on one file, as scripts and the programs do.
TEST_F(ZorvaRegTest, ConcurrentCopiesAllLand) {
    // Sixteen processes start at once on the same store, each writing its own value Vi = 3i to one
    // key; for example V5 gets 15.
    constexpr int COPIES = 16;
    std::vector<std::unique_ptr<test::ChildProcess>> children;
    for (int i = 0; i < COPIES; ++i)
        children.push_back(std::make_unique<test::ChildProcess>(
            test::BinDir() + "/zorva-reg",
            std::vector<std::string>{"set", ZORVA + "\\Load", "V" + std::to_string(i), "dword",
                                     std::to_string(i * 3)}));
    for (auto& child : children) {
        // Each copy must exit 0 within 60 s; a write given up under contention would show here or
        // as a missing line below.
        EXPECT_EQ(child->Wait(std::chrono::seconds(60)), 0) << child->Stderr();
    }
    const Outcome listed = RunProgram({"list", ZORVA + "\\Load"});
    for (int i = 0; i < COPIES; ++i) {
        const std::string line =
            "V" + std::to_string(i) + "\tREG_DWORD\t" + std::to_string(i * 3) + "\n";
        // Searches for each expected line rather than comparing the whole output, so the order of
        // the lines does not matter.
        EXPECT_NE(listed.out.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace zorva
