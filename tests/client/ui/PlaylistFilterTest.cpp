// The jump dialog's pure pieces: the search, its delay and the list model.

#include "client/ui/PlaylistFilter.h"

#include <gtest/gtest.h>

#include <memory>

#include "client/ui/PlaylistModel.h"

namespace zorva {
namespace {

// The filter counts in 32-bit ticks, which wrap.
constexpr auto QUIET_TICKS = static_cast<std::uint32_t>(FILTER_QUIET.count());

TEST(PlaylistSearch, CaseBlindSubstringInPlaylistOrder) {
    const auto entries = std::make_shared<const PlaylistEntries>(MakePlaylistEntries(
        {u"Rock Me", u"Jazz", u"Hard rock live", u"", u"Die \u00c4rzte - Westerland", u"ROCKY"}));
    PlaylistSearch search(entries);
    const struct {
        const char16_t* search;
        std::vector<std::uint32_t> matches;
    } cases[] = {
        {u"", {0, 1, 2, 3, 4, 5}},  // before any lower-case copy exists
        {u"ROCK", {0, 2, 5}},
        {u"rock l", {2}},
        {u"", {0, 1, 2, 3, 4, 5}},  // the empty entry too
        {u"\u00e4rzte", {4}},       // lower case beyond ASCII
        {u"Blues", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.search);
        EXPECT_EQ(search.Filter(text), c.matches) << text.toStdString();
    }
    EXPECT_EQ(entries->texts[2], u"Hard rock live") << "shown as received";
}

TEST(PlaylistSearch, AnEmptyPlaylistMatchesNothing) {
    PlaylistSearch search(std::make_shared<const PlaylistEntries>());
    EXPECT_TRUE(search.Filter(QStringLiteral("a")).empty());
    EXPECT_TRUE(search.Filter(QString()).empty());
}

TEST(FilterDelay, AppliesOnceAtTheFirstTickAfterTheQuiet) {
    FilterDelay delay;
    EXPECT_FALSE(delay.Due(5000)) << "nothing typed";
    delay.Edited(1000);
    delay.Edited(2000);  // typing goes on: the quiet starts again
    EXPECT_FALSE(delay.Due(2000 + QUIET_TICKS));
    EXPECT_TRUE(delay.Due(2000 + QUIET_TICKS + 1));
    EXPECT_FALSE(delay.Due(9000)) << "applied once";

    // Across the wrap of the 32-bit tick.
    delay.Edited(0xFFFFFF00u);
    EXPECT_FALSE(delay.Due(0xFFFFFF00u + QUIET_TICKS));
    EXPECT_TRUE(delay.Due(0xFFFFFF00u + QUIET_TICKS + 1));
}

TEST(PlaylistModel, RowsShowTheEntriesAndCarryTheirPlaylistIndex) {
    auto entries =
        std::make_shared<const PlaylistEntries>(MakePlaylistEntries({u"a", u"b", u"c", u"d"}));
    PlaylistModel model(entries);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3), Qt::DisplayRole).toString(), "d");

    model.ShowEntries({1, 3});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), "d");
    EXPECT_EQ(model.data(model.index(1), PlaylistModel::EntryIndexRole).toInt(), 3);
    EXPECT_EQ(model.EntryIndex(0), 1);
    EXPECT_EQ(model.EntryIndex(2), -1);
    EXPECT_FALSE(model.data(model.index(2), Qt::DisplayRole).isValid());
}

}  // namespace
}  // namespace zorva
