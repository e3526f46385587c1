// Words and lines as the resolver's output and the store's key paths are
// cut into them.

#include "protocol/TextSplit.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace zorva {
namespace {

using Parts = std::vector<std::string_view>;

TEST(SplitWords, RunsOfSeparatorsMakeNoEmptyWord) {
    const struct {
        std::string_view text;
        std::string_view separators;
        Parts words;
    } cases[] = {
        {"127.0.0.1  localhost\tlo", " \t", {"127.0.0.1", "localhost", "lo"}},
        {" \t lead and trail \t", " \t", {"lead", "and", "trail"}},
        {"one", " \t", {"one"}},
        {"", " \t", {}},
        {" \t\t ", " \t", {}},
        {"a\nb c", " \t", {"a\nb", "c"}},  // a line break is no separator here
        {"\\Software\\\\Oskavel\\", "\\", {"Software", "Oskavel"}},
        {"Software Oskavel", "\\", {"Software Oskavel"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitWords(c.text, c.separators), c.words) << '"' << c.text << '"';
    }
}

TEST(SplitLines, KeepsInnerEmptyLinesAndAddsNoneAtTheEnd) {
    const struct {
        std::string_view text;
        Parts lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},   {"a\nb", {"a", "b"}}, {"a\n\nb", {"a", "", "b"}},
        {"\na", {"", "a"}},       {"\n", {""}},         {"", {}},
        {"a\r\nb", {"a\r", "b"}},  // only '\n' ends a line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace zorva
