/*
 * Exercises the main window against a real Player whose engine reads time from a manual clock, so
 * positions move only when the test advances that clock. The fixture loads a three-track fake
 * playlist whose first entry carries full tag info. Each test builds a MainWindow over that shared
 * player and reads the window's state back by object name, tool tip or menu text. The tests check
 * that player changes made elsewhere reach the window's labels, slider and buttons, that the
 * window's own controls act through the player, and that the plug-ins menu, long-title elision and
 * the close request behave as the program needs. Widgets are found by these names and texts, so
 * renaming any of them in the window breaks the lookups here.
 */
#include "player/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QToolButton>
#include <QTreeView>
#include <cstdlib>

#include "PlayerTestSupport.h"
#include "player/ElidedLabel.h"
#include "player/Player.h"
#include "player/RunningClock.h"
#include "player/Theme.h"
#include "tests/support/WaitUntil.h"

namespace zorva {

using namespace std::chrono_literals;
namespace {

class MainWindowTest : public testing::Test {
protected:
    // clock is declared before player, so it is built first and its function is valid when the
    // engine is made.
    MainWindowTest() : player(std::make_unique<ClockEngine>(clock.Function())) {
        // Lengths of 3:05, 4:02 and 1:01; the later "4:02" and "1:23 / 3:05" checks follow from
        // these numbers.
        auto entries = test::FakeEntries({185'000ms, 242'000ms, 61'000ms});
        // Only the first entry is tagged; the other two keep what FakeEntries gives, which the
        // assertions read as "Track 1", "Track 2" and the path /music/1.wav.
        entries[0].title = "Das Käsebrot-Quartett - Die Zorva-Ouvertüre";
        entries[0].info.title = "Die Zorva-Ouvertüre";
        entries[0].info.artist = "Das Käsebrot-Quartett";
        entries[0].info.sampleRateHz = 44100;
        entries[0].info.bitrateKbps = 1411;
        entries[0].info.channels = 2;
        player.SetPlaylist(entries);
    }

    // The match is on the exact bar text, mnemonic ampersand included; with no such top-level
    // action the result is null, which callers assert against.
    QMenu* PluginsMenu(MainWindow& window) {
        for (QAction* action : window.menuBar()->actions()) {
            if (action->text() == QStringLiteral("&Plug-ins"))
                return action->menu();
        }
        return nullptr;
    }

    // The layouts' requests, posted from the labels up, all handled.
    static void Settle(QWidget& window) {
        // Each child layout is activated before the window's own, so the top layout sees the
        // children's updated hints; processEvents then delivers what those activations posted.
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (widget->layout())
                widget->layout()->activate();
        }
        window.layout()->activate();
        QApplication::processEvents();
    }

    test::ManualClock clock;
    Player player;
};

TEST_F(MainWindowTest, ShowsWhatPlaysAndThePlaylist) {
    // A picture of the window for whoever works on its looks.
    const char* screenshotFolder = std::getenv("ZORVA_SCREENSHOT_DIR");
    // The theme is applied only for a screenshot, so the assertions otherwise run against the
    // default style.
    if (screenshotFolder)
        ApplyTheme(*qApp);
    MainWindow window(player);
    player.PlayIndex(0);
    // 83 s into the 185 s first track shows as "1:23 / 3:05".
    clock.Advance(83'000ms);
    player.SetVolume(99);
    // Advancing the clock gives the player no change to report, so the window is refreshed by hand
    // before its time is read.
    window.Refresh();

    auto* playlist = window.findChild<QTreeView*>(QStringLiteral("playlist"));
    ASSERT_NE(playlist, nullptr);
    const QAbstractItemModel& rows = *playlist->model();
    // Column 0 holds the 1-based row number, column 1 the title and column 2 the length, as the
    // checks below show.
    auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return rows.index(row, column).data(role);
    };
    // The playing row is marked only by a bold title font in column 1.
    auto bold = [&](int row) { return cell(row, 1, Qt::FontRole).value<QFont>().bold(); };
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(cell(1, 0).toString(), QStringLiteral("2"));
    EXPECT_EQ(cell(1, 1).toString(), QStringLiteral("Track 1"));
    EXPECT_EQ(cell(1, 2).toString(), QStringLiteral("4:02"));
    EXPECT_EQ(cell(1, 1, Qt::ToolTipRole).toString(), QStringLiteral("/music/1.wav"));
    EXPECT_TRUE(bold(0));
    EXPECT_FALSE(bold(1));

    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("title"))->text(),
              QStringLiteral("Die Zorva-Ouvertüre"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("artist"))->text(),
              QStringLiteral("Das Käsebrot-Quartett"));
    // Only the end is compared, because the label starts with a state sign.
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("time"))
                    ->text()
                    .endsWith(QStringLiteral("1:23 / 3:05")));
    EXPECT_EQ(window.findChild<QSlider*>(QStringLiteral("volume"))->value(), 99);

    // Activating a row plays it.
    emit playlist->activated(rows.index(2, 1));
    EXPECT_EQ(player.Status().playingIndex, 2);
    // Activation moves the bold mark from row 0 to row 2 as well as the player's index.
    EXPECT_TRUE(bold(2));
    EXPECT_FALSE(bold(0));

    if (screenshotFolder) {
        // The first, tagged track is played again and advanced so the picture shows its title and
        // artist partway through.
        player.PlayIndex(0);
        clock.Advance(83'000ms);
        window.Refresh();
        window.show();
        window.grab().save(QString::fromUtf8(screenshotFolder) +
                           QStringLiteral("/zorva-player.png"));
    }
}

TEST_F(MainWindowTest, TheRunningClockMovesTheTimeOnWhileATrackPlaysOnly) {
    MainWindow window(player);
    RunningClock runningClock(player);
    // Ticks are the only thing that moves the window's time in this test.
    QObject::connect(&runningClock, &RunningClock::ticked, &window, &MainWindow::ShowRunningTime);
    auto time = [&] { return window.findChild<QLabel*>(QStringLiteral("time"))->text(); };
    // The running clock runs only while a track plays: off before play, on after PlayIndex, off on
    // pause, on again on resume, off on stop.
    EXPECT_FALSE(runningClock.Running());

    player.PlayIndex(0);
    EXPECT_TRUE(runningClock.Running());
    // The player tells of no change while its clock runs on: only the tick
    // brings the window's time up to it.
    clock.Advance(83'000ms);
    // Processing events on each poll lets the running clock's timer fire and tick the window.
    EXPECT_TRUE(test::WaitUntil([&] {
        QApplication::processEvents();
        return time().endsWith(QStringLiteral("1:23 / 3:05"));
    }));

    player.TogglePause();
    EXPECT_FALSE(runningClock.Running());
    player.TogglePause();
    EXPECT_TRUE(runningClock.Running());
    player.Stop();
    EXPECT_FALSE(runningClock.Running());
}

TEST_F(MainWindowTest, FollowsEveryChangeAsItHappensWhoeverMadeIt) {
    MainWindow window(player);
    auto label = [&](const char* name) {
        return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
    };
    auto button = [&](const char* tip) -> QToolButton* {
        for (auto* found : window.findChildren<QToolButton*>()) {
            if (found->toolTip() == QString::fromUtf8(tip))
                return found;
        }
        return nullptr;
    };
    // Changes from elsewhere (a plug-in, MPRIS): the window shows them with
    // no poll and no call of its own.
    player.PlayIndex(1);
    EXPECT_EQ(label("title"), QStringLiteral("Track 1"));
    EXPECT_TRUE(label("time").startsWith(QStringLiteral("▶")));
    player.SetVolume(42);
    EXPECT_EQ(window.findChild<QSlider*>(QStringLiteral("volume"))->value(), 42);
    player.SetRepeat(true);
    // Buttons are found by tool tip, so a changed tool tip text makes this lookup return null.
    EXPECT_TRUE(button("Liste wiederholen (R)")->isChecked());

    // Its own buttons go through the player and show what the player did.
    ASSERT_NE(button("Pause (C)"), nullptr);
    button("Pause (C)")->click();
    EXPECT_EQ(player.Status().state, PlayState::Paused);
    // The time label's leading sign follows the state: ▶ playing, ❚❚ paused, ■ stopped.
    EXPECT_TRUE(label("time").startsWith(QStringLiteral("❚❚")));
    // From index 1 the next button moves to index 2, whose title is "Track 2".
    button("Nächster Titel (B)")->click();
    EXPECT_EQ(label("title"), QStringLiteral("Track 2"));
    button("Stopp (V)")->click();
    EXPECT_TRUE(label("time").startsWith(QStringLiteral("■")));
}

TEST_F(MainWindowTest, PluginsMenuListsEachPluginAndOpensItsSettings) {
    MainWindow window(player);
    QMenu* menu = PluginsMenu(window);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_FALSE(menu->actions()[0]->isEnabled()) << "no plug-ins: one disabled line";

    std::vector<std::size_t> configured;
    // SetPlugins replaces the disabled placeholder with one action per name, in the order given;
    // each action passes its own index to the callback.
    window.SetPlugins({"Zorva Server v1.0", "Zorva Probe v1"},
                      [&](std::size_t index) { configured.push_back(index); });
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions()[0]->text().startsWith(QStringLiteral("Zorva Server v1.0")));
    menu->actions()[1]->trigger();
    menu->actions()[0]->trigger();
    // Triggering the second then the first records 1 then 0, so the index comes from the action,
    // not from the order of triggering.
    EXPECT_EQ(configured, (std::vector<std::size_t>{1, 0}));
}

// A title far wider than the screen: the window keeps its size and the
// title ends in an ellipsis, whole in its tool tip.
TEST_F(MainWindowTest, ALongTitleElidesAndTheWindowKeepsItsSize) {
    MainWindow window(player);
    window.show();
    Settle(window);
    const QSize before = window.size();

    auto entries = test::FakeEntries({61'000ms});
    // A 405-character title and a 314-character artist, far wider than any screen.
    entries[0].info.title = std::string(400, 'W') + " Ende";
    entries[0].info.artist = "Das " + std::string(300, 'M') + "-Orchester";
    entries[0].title = entries[0].info.artist + " - " + entries[0].info.title;
    player.SetPlaylist(entries);
    player.PlayIndex(0);
    Settle(window);

    EXPECT_EQ(window.size(), before);
    // A minimum size hint no wider than before means the layout cannot push the window wider.
    EXPECT_LE(window.minimumSizeHint().width(), before.width());
    for (const char* name : {"title", "artist"}) {
        auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_LE(label->width(), before.width()) << name;
        // Each label still takes at least half the window, so elision does not shrink it away.
        EXPECT_GE(label->width(), before.width() / 2) << name << " takes the row";
        // Elision touches only what is painted; text() still returns the full string.
        EXPECT_GT(label->text().size(), 300) << name << ": text() keeps the whole text";
    }
    auto* title = window.findChild<ElidedLabel*>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->Elided());

    // A short title on a fresh playlist clears the elided state once the layout settles again.
    player.SetPlaylist(test::FakeEntries({61'000ms}));
    player.PlayIndex(0);
    Settle(window);
    EXPECT_FALSE(title->Elided()) << "a short title shows whole";
}

TEST_F(MainWindowTest, ClosingAsksTheProgramInsteadOfClosing) {
    MainWindow window(player);
    window.show();
    int asked = 0;
    // close calls the handler exactly once and leaves the window shown, so deciding whether to
    // quit is left to the handler.
    window.SetCloseHandler([&] { ++asked; });
    window.close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace zorva
