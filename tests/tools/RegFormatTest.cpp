// zorva-reg's parsing of its arguments and its formatting of values.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/zorva-reg/RegInput.h"
#include "tools/zorva-reg/RegKeyName.h"
#include "tools/zorva-reg/RegOutput.h"

namespace zorva {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Short names for the two store encodings: one byte per character, or two bytes per UTF-16 code
// unit, low byte first.
constexpr auto ANSI = TextEncoding::Windows1252;
constexpr auto WIDE = TextEncoding::Utf16Le;

// The cases show the parsing rules. A trailing backslash is dropped, a doubled one collapses
// ("System\\\\Power" becomes "System\\Power"), and a bare root yields an empty path. A text
// without a known root, or with one followed by other letters, yields no key.
TEST(ParseKeyName, AcceptsShortAndLongRootsInAnyCase) {
    const struct {
        const char* text;
        std::optional<RootKey> root;
        const char* path;
    } cases[] = {
        {"HKCU\\Software\\Oskavel\\Zorva", RootKey::HKEY_CURRENT_USER, "Software\\Oskavel\\Zorva"},
        {"HKEY_CURRENT_USER\\Software\\", RootKey::HKEY_CURRENT_USER, "Software"},
        {"hklm\\System\\\\Power", RootKey::HKEY_LOCAL_MACHINE, "System\\Power"},
        {"Hkey_Local_Machine", RootKey::HKEY_LOCAL_MACHINE, ""},
        {"HKCR\\x", RootKey::HKEY_CLASSES_ROOT, "x"},
        {"HKEY_USERS\\", RootKey::HKEY_USERS, ""},
        {"HKCU2\\Software", std::nullopt, ""},
        {"Software\\Oskavel", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto key = ParseKeyName(c.text);
        // ASSERT rather than EXPECT, so the dereferences below never run on an empty optional.
        ASSERT_EQ(key.has_value(), c.root.has_value()) << c.text;
        if (key) {
            EXPECT_EQ(key->root, *c.root) << c.text;
            EXPECT_EQ(key->path, c.path) << c.text;
        }
    }
    // With an empty path the formatter writes the long root name alone, with no trailing
    // backslash.
    EXPECT_EQ(FormatKeyName(RootKey::HKEY_LOCAL_MACHINE, "System"), "HKEY_LOCAL_MACHINE\\System");
    EXPECT_EQ(FormatKeyName(RootKey::HKEY_USERS, ""), "HKEY_USERS");
}

// The names are matched regardless of case, and the REG_ prefix is optional. "qword" and a bare
// "REG_" are rejected, as is the empty text.
TEST(ParseTypeName, KnowsTheShortAndRegSpellings) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> type;
    } cases[] = {
        {"dword", REG_DWORD},
        {"REG_DWORD", REG_DWORD},
        {"Sz", REG_SZ},
        {"reg_sz", REG_SZ},
        {"EXPAND_SZ", REG_EXPAND_SZ},
        {"multi_sz", REG_MULTI_SZ},
        {"REG_MULTI_SZ", REG_MULTI_SZ},
        {"binary", REG_BINARY},
        {"qword", std::nullopt},
        {"REG_", std::nullopt},
        {"string", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTypeName(c.text), c.type) << c.text;
}

// Decimal, or hex after 0x or 0X, must fit 32 bits: 4294967295 is the largest and 4294967296
// fails. No sign, no surrounding space and no trailing characters are allowed, and "0x" alone
// fails.
TEST(ParseDword, TakesDecimalAndHexInRange) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> value;
    } cases[] = {
        {"7", 7u},
        {"4052", 4052u},
        {"0", 0u},
        {"4294967295", 0xFFFFFFFFu},
        {"0x1F", 0x1Fu},
        {"0XfFfFfFfF", 0xFFFFFFFFu},
        {"4294967296", std::nullopt},
        {"0x100000000", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"0x", std::nullopt},
        {"0x-1", std::nullopt},
        {"12a", std::nullopt},
        {" 1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDword(c.text), c.value) << c.text;
}

// Each byte is two hex digits. A space, comma or colon may stand between pairs, but not inside
// one, so "1 02" fails. An odd digit count fails, and an empty text is an empty byte list, not an
// error.
TEST(ParseHexBytes, TakesPairsWithOptionalSeparators) {
    const struct {
        const char* text;
        std::optional<Bytes> bytes;
    } cases[] = {
        {"01 02 ff", Bytes{1, 2, 0xFF}},
        {"0102FF", Bytes{1, 2, 0xFF}},
        {"de,ad:BE ef", Bytes{0xDE, 0xAD, 0xBE, 0xEF}},
        {"", Bytes{}},
        {"1", std::nullopt},
        {"1 02", std::nullopt},
        {"0g", std::nullopt},
        {"012", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHexBytes(c.text), c.bytes) << c.text;
}

// Worked examples: 4052 is 0x0FD4 and is stored little-endian as D4 0F 00 00. In windows-1252 "ü"
// is the single byte FC, while in UTF-16LE "Kü" becomes K 00 FC 00 and then a two-byte terminator.
// "Ω" has no windows-1252 byte, so it turns into '?' and the result is marked lossy. A
// multi-string ends each string with a zero and adds one final zero, so an empty list is just {0}.
// An empty member is refused because it would produce the double zero that ends the list.
TEST(EncodeArguments, BuildsEachTypesBytesOrSaysWhyNot) {
    const struct {
        std::uint32_t type;
        TextEncoding encoding;
        std::vector<std::string> data;
        Bytes bytes;
        bool error;
        bool lossy;
    } cases[] = {
        {REG_DWORD, ANSI, {"4052"}, {0xD4, 0x0F, 0, 0}, false, false},
        {REG_DWORD, ANSI, {"0x11223344"}, {0x44, 0x33, 0x22, 0x11}, false, false},
        {REG_SZ, ANSI, {"Küche"}, {'K', 0xFC, 'c', 'h', 'e', 0}, false, false},
        {REG_SZ, WIDE, {"Kü"}, {'K', 0, 0xFC, 0, 0, 0}, false, false},
        {REG_SZ, ANSI, {"Ω"}, {'?', 0}, false, true},
        {REG_SZ, WIDE, {"Ω"}, {0xA9, 3, 0, 0}, false, false},
        {REG_EXPAND_SZ, ANSI, {"%P%"}, {'%', 'P', '%', 0}, false, false},
        {REG_MULTI_SZ, ANSI, {"a", "bc"}, {'a', 0, 'b', 'c', 0, 0}, false, false},
        {REG_MULTI_SZ, ANSI, {}, {0}, false, false},
        {REG_BINARY, ANSI, {"01 02", "ff"}, {1, 2, 0xFF}, false, false},
        {REG_DWORD, ANSI, {"-5"}, {}, true, false},
        {REG_DWORD, ANSI, {"1", "2"}, {}, true, false},
        {REG_SZ, ANSI, {}, {}, true, false},
        {REG_MULTI_SZ, ANSI, {"a", ""}, {}, true, false},
        {REG_BINARY, ANSI, {"0"}, {}, true, false},
    };
    for (const auto& c : cases) {
        const EncodedData encoded = EncodeArguments(c.type, c.encoding, c.data);
        EXPECT_EQ(!encoded.error.empty(), c.error) << c.type << " " << c.data.size();
        // The bytes and the lossy flag are compared only when no error is expected, since a failed
        // encoding is not defined to return any.
        if (!c.error) {
            EXPECT_EQ(encoded.bytes, c.bytes) << c.type;
            EXPECT_EQ(encoded.lossy, c.lossy) << c.type;
        }
    }
}

// Each value is rendered three ways. The name-less value is "(Default)" in a list and "@" in an
// export. Lists escape a tab as \t, while exports also double backslashes and escape quotes. Text
// missing its terminating zero, a DWORD that is not four bytes long, and an unknown type are shown
// as hex bytes. Exports give such data with the type number in hex, so type 11 becomes hex(b). A
// multi-string is joined with \0 in a list and printed one string per line by get.
TEST(ValueOutput, ListsGetsAndExportsEachType) {
    const struct {
        RegistryValue value;
        TextEncoding encoding;
        const char* list;
        const char* get;
        const char* exported;
    } cases[] = {
        {{"RemotePort", REG_DWORD, {0xD4, 0x0F, 0, 0}},
         ANSI,
         "RemotePort\tREG_DWORD\t4052",
         "4052\n",
         "\"RemotePort\"=dword:00000fd4"},
        {{"", REG_SZ, {'C', ':', '\\', 'W', 0}},
         ANSI,
         "(Default)\tREG_SZ\tC:\\W",
         "C:\\W\n",
         "@=\"C:\\\\W\""},
        {{"Host", REG_SZ, {'K', 0xFC, 0}}, ANSI, "Host\tREG_SZ\tKü", "Kü\n", "\"Host\"=\"Kü\""},
        {{"Host", REG_SZ, {'K', 0, 0xFC, 0, 0, 0}},
         WIDE,
         "Host\tREG_SZ\tKü",
         "Kü\n",
         "\"Host\"=\"Kü\""},
        {{"Tab\"s", REG_SZ, {'a', '\t', '"', 0}},
         ANSI,
         "Tab\"s\tREG_SZ\ta\\t\"",
         "a\t\"\n",
         "\"Tab\\\"s\"=\"a\\t\\\"\""},
        {{"Raw", REG_SZ, {'a', 'b'}}, ANSI, "Raw\tREG_SZ\tab", "ab\n", "\"Raw\"=hex(1):61,62"},
        {{"Path", REG_EXPAND_SZ, {'%', 'H', '%', 0}},
         ANSI,
         "Path\tREG_EXPAND_SZ\t%H%",
         "%H%\n",
         "\"Path\"=expand_sz:\"%H%\""},
        {{"Hosts", REG_MULTI_SZ, {'a', 0, 'b', ' ', 'c', 0, 0}},
         ANSI,
         "Hosts\tREG_MULTI_SZ\ta\\0b c",
         "a\nb c\n",
         "\"Hosts\"=multi_sz:\"a\",\"b c\""},
        {{"None", REG_MULTI_SZ, {0}}, ANSI, "None\tREG_MULTI_SZ\t", "", "\"None\"=multi_sz:"},
        {{"Blob", REG_BINARY, {0, 0xAB}},
         ANSI,
         "Blob\tREG_BINARY\t00 ab",
         "00 ab\n",
         "\"Blob\"=hex:00,ab"},
        {{"Short", REG_DWORD, {1, 2}},
         ANSI,
         "Short\tREG_DWORD\t01 02",
         "01 02\n",
         "\"Short\"=hex(4):01,02"},
        {{"Odd", 11, {9}}, ANSI, "Odd\tREG_TYPE_11\t09", "09\n", "\"Odd\"=hex(b):09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListLine(c.value, c.encoding), c.list);
        EXPECT_EQ(GetData(c.value, c.encoding), c.get);
        EXPECT_EQ(ExportLine(c.value, c.encoding), c.exported);
    }
}

}  // namespace
}  // namespace zorva
