// Jump to file through the main window: the request, the wait window, the
// playlist from a scripted player, the list dialog and the command it sends.

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>

#include "MainDialogFixture.h"
#include "client/ui/CJumpToFileDialog.h"
#include "client/ui/CPlaylistWaitDialog.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/MainMenu.h"
#include "client/ui/PlaylistModel.h"
#include "client/ui/PlaylistPicker.h"
#include "protocol/MessageCodes.h"

namespace zorva::test {
namespace {

// The filter counts in 32-bit ticks, which wrap.
constexpr auto QUIET_TICKS = static_cast<std::uint32_t>(FILTER_QUIET.count());

// Builds one byte stream holding the begin packet, one entry packet per title in order, and the
// end packet, so a test can send a whole playlist in a single write.
std::vector<std::uint8_t> PlaylistStream(const std::vector<std::string>& titles) {
    std::vector<std::uint8_t> stream;
    const auto begin = PlaylistBeginPacket();
    stream.insert(stream.end(), begin.begin(), begin.end());
    // One buffer sized for the largest packet is reused for every entry. BuildPlaylistEntry
    // returns how many bytes it filled, and only that prefix is appended.
    std::vector<std::uint8_t> entry(PACKET_BUFFER_SIZE + HEADER_SIZE);
    for (const std::string& title : titles) {
        const std::size_t size = BuildPlaylistEntry(title, entry);
        stream.insert(stream.end(), entry.begin(), entry.begin() + static_cast<long>(size));
    }
    const auto end = PlaylistEndPacket();
    stream.insert(stream.end(), end.begin(), end.end());
    return stream;
}

// Adds to the main-dialog fixture a way to open the jump dialog from a given playlist, read and
// click its rows, and drive the filter clock by hand through `now`.
class JumpToFileTest : public MainDialogTest {
protected:
    // Asks for the playlist, answers with `titles`, and returns the list
    // dialog once it is open.
    CJumpToFileDialog* Jump(const std::vector<std::string>& titles) {
        // The picker's clock reads `now` each time it is asked, so a test decides when the quiet
        // time has passed instead of waiting for it.
        Picker()->SetTickSource([this] { return now; });
        // Counting the commands first lets the check look only at what this request sent, which
        // matters when one test opens the dialog several times.
        const std::size_t sent = server.Commands().size();
        dialog->OnCommand(ID_JUMP_TO_FILE);
        EXPECT_TRUE(dialog->PlaylistWaitDialog()->isVisible());
        EXPECT_EQ(CommandsAfter(sent, 1), (std::vector<CommandPacket>{{CMD_GET_PLAYLIST, 0}}));
        // The whole stream goes out at once. The wait below returns only after the picker has
        // built the list dialog from it.
        EXPECT_TRUE(server.SendBytes(PlaylistStream(titles)));
        EXPECT_TRUE(WaitFor([&] { return Picker()->Dialog() != nullptr; }));
        return Picker()->Dialog();
    }

    PlaylistPicker* Picker() { return dialog->Picker(); }

    // Reads the display text of every row the model holds now, so after filtering it lists only
    // the rows that passed.
    static std::vector<QString> Rows(CJumpToFileDialog& jump) {
        std::vector<QString> rows;
        const PlaylistModel& model = jump.Model();
        for (int row = 0; row < model.rowCount(); ++row) {
            rows.push_back(model.data(model.index(row), Qt::DisplayRole).toString());
        }
        return rows;
    }

    static void Click(CJumpToFileDialog& jump, int id) {
        QTest::mouseClick(jump.findChild<QPushButton*>(QString::number(id)), Qt::LeftButton);
    }

    // Clicks the centre of the row's rectangle on the viewport, where the list view takes mouse
    // input, so the row is selected as a tap would select it.
    static void Select(CJumpToFileDialog& jump, int row) {
        QListView& list = jump.List();
        const QRect place = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, place.center());
    }

    // Once a status record sent now is read, the receive thread has left the
    // playlist and sent whatever it was going to send.
    void WaitUntilTheReaderIsBack() {
        // Taking the count before sending means the wait needs a newer record, not one accepted
        // earlier.
        const auto before = dialog->Connection().AcceptedStatusCount();
        ASSERT_TRUE(server.SendStatus(PlayingRecord()));
        ASSERT_TRUE(WaitFor([&] { return dialog->Connection().AcceptedStatusCount() > before; }));
    }

    // Starting value of the tick source; tests only ever add to it.
    std::uint32_t now = 100000;
};

TEST_F(JumpToFileTest, EmptyPlaylistAsksForAChoiceAndCancelSendsNothing) {
    Start(true);
    CJumpToFileDialog* jump = Jump({});
    ASSERT_NE(jump, nullptr);
    EXPECT_TRUE(jump->isVisible());
    EXPECT_EQ(jump->windowTitle(), "Springe zu Datei");
    EXPECT_FALSE(dialog->PlaylistWaitDialog()->isVisible());
    EXPECT_EQ(jump->Model().rowCount(), 0);

    // With no rows, OK shows a plain prompt and leaves the dialog open.
    Click(*jump, IDOK);
    const auto prompts = prompter.Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Bitte wählen Sie eine Datei aus.");
    EXPECT_EQ(prompts[0].icon, PromptIcon::None);
    EXPECT_TRUE(jump->isVisible());

    Click(*jump, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return Picker()->Dialog() == nullptr; }));
    // Waiting for the reader means any command it would send has arrived before the command list
    // is compared.
    WaitUntilTheReaderIsBack();
    EXPECT_EQ(server.Commands(), (std::vector<CommandPacket>{{CMD_GET_PLAYLIST, 0}}));
}

TEST_F(JumpToFileTest, EntriesAreShownWholeInPlaylistOrder) {
    Start(true);
    // 2040 characters, which must come back whole in the model and not shortened.
    const std::string longest(2040, 'x');
    CJumpToFileDialog* jump = Jump({"Eins", "", longest, "Vier"});
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(Rows(*jump),
              (std::vector<QString>{"Eins", "", QString::fromStdString(longest), "Vier"}));

    // The empty entry keeps its place: the line after it plays entry 2.
    Select(*jump, 2);
    Click(*jump, IDOK);
    // Starting after index 1 skips the playlist request and takes the one command that follows it.
    EXPECT_EQ(CommandsAfter(1, 1), (std::vector<CommandPacket>{{CMD_PLAY_ENTRY, 2}}));
}

// Every row is as wide as the list, so a long entry is cut one way only,
// with "...", whether it comes first or after a short one, and whatever the
// filter leaves; nothing scrolls sideways.
TEST_F(JumpToFileTest, LongEntriesAreCutOneWayWhateverComesFirstOrTheFilterLeaves) {
    Start(true);
    const std::string longEntry =
        "C:\\Musik\\Sammlung\\Rock\\Die Kapelle - Ein Titel ohne Ende (Live in Koeln, 1977)";
    const std::vector<std::vector<std::string>> playlists = {{longEntry, "Rock Me"},
                                                             {"Rock Me", longEntry}};
    for (const auto& titles : playlists) {
        SCOPED_TRACE(titles.front());
        CJumpToFileDialog* jump = Jump(titles);
        ASSERT_NE(jump, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(jump));
        QListView& list = jump->List();
        // The rows fit when there is no horizontal scroll range and no row's rectangle is wider
        // than the viewport.
        const auto rowsFitTheList = [&] {
            const int width = list.viewport()->width();
            bool fit = list.horizontalScrollBar()->maximum() == 0;
            for (int row = 0; row < list.model()->rowCount(); ++row)
                fit = fit && list.visualRect(list.model()->index(row, 0)).width() <= width;
            return fit;
        };
        EXPECT_TRUE(rowsFitTheList());
        // "rock" matches both titles regardless of case, so the same two rows are measured again
        // after filtering.
        QTest::keyClicks(jump->findChild<QLineEdit*>(QString::number(IDC_SEARCH_TEXT)), "rock");
        // One tick past the quiet time, so the timer applies the filter.
        now += QUIET_TICKS + 1;
        jump->OnTimer(TIMER_FILTER);
        ASSERT_EQ(list.model()->rowCount(), 2);
        // Lets the view lay out the filtered rows before they are measured.
        QApplication::processEvents();
        EXPECT_TRUE(rowsFitTheList());
        // Each pass closes its dialog and waits for the picker to drop it before the next playlist
        // is requested.
        Click(*jump, IDCANCEL);
        ASSERT_TRUE(WaitFor([&] { return Picker()->Dialog() == nullptr; }));
    }
}

TEST_F(JumpToFileTest, FilterWaitsForMoreThanTheQuietAndSendsTheFullPlaylistIndex) {
    Start(true);
    CJumpToFileDialog* jump =
        Jump({"Rock Me", "Jazz", "Hard rock live", "Blues", "rockabilly", "Rock around"});
    ASSERT_NE(jump, nullptr);
    auto* search = jump->findChild<QLineEdit*>(QString::number(IDC_SEARCH_TEXT));
    ASSERT_NE(search, nullptr);

    // Typed in capitals, "ROCK" still matches "Rock", "rock" and "rockabilly"; "Jazz" and "Blues"
    // drop out.
    QTest::keyClicks(search, "ROCK");
    // Exactly QUIET_TICKS after typing leaves all six rows; the filter needs strictly more than
    // that.
    now += QUIET_TICKS;
    jump->OnTimer(TIMER_FILTER);
    EXPECT_EQ(jump->Model().rowCount(), 6) << "exactly the quiet is not enough";
    now += 1;
    jump->OnTimer(TIMER_FILTER);
    EXPECT_EQ(Rows(*jump),
              (std::vector<QString>{"Rock Me", "Hard rock live", "rockabilly", "Rock around"}));

    // Filtered row 2 is "rockabilly", which is entry 4 of the full playlist, and that full index
    // is what gets sent.
    Select(*jump, 2);
    Click(*jump, IDOK);
    EXPECT_EQ(CommandsAfter(1, 1), (std::vector<CommandPacket>{{CMD_PLAY_ENTRY, 4}}));
    EXPECT_TRUE(WaitFor([&] { return Picker()->Dialog() == nullptr; }));
}

TEST_F(JumpToFileTest, ClearingTheSearchShowsEverythingAgainAndTheSelectionGoes) {
    Start(true);
    CJumpToFileDialog* jump = Jump({"Rock Me", "Jazz", "Hard rock live"});
    ASSERT_NE(jump, nullptr);
    auto* search = jump->findChild<QLineEdit*>(QString::number(IDC_SEARCH_TEXT));
    QTest::keyClicks(search, "jazz");
    now += QUIET_TICKS + 1;
    jump->OnTimer(TIMER_FILTER);
    ASSERT_EQ(Rows(*jump), (std::vector<QString>{"Jazz"}));
    Select(*jump, 0);

    // Clearing the text and letting the quiet time pass brings back all three rows and drops the
    // selection, so OK asks for a choice again.
    search->clear();
    now += QUIET_TICKS + 1;
    jump->OnTimer(TIMER_FILTER);
    EXPECT_EQ(Rows(*jump).size(), 3u);
    Click(*jump, IDOK);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Bitte wählen Sie eine Datei aus."});
}

TEST_F(JumpToFileTest, DoubleTapPlaysAtOnce) {
    Start(true);
    CJumpToFileDialog* jump = Jump({"a", "b", "c"});
    ASSERT_NE(jump, nullptr);
    QListView& list = jump->List();
    const QPoint second = list.visualRect(list.model()->index(1, 0)).center();
    // The first tap selects, the second arrives as the double tap.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second);
    // The double tap alone sends the entry and closes the dialog, with no prompt shown.
    EXPECT_EQ(CommandsAfter(1, 1), (std::vector<CommandPacket>{{CMD_PLAY_ENTRY, 1}}));
    EXPECT_TRUE(WaitFor([&] { return Picker()->Dialog() == nullptr; }));
    EXPECT_TRUE(prompter.Texts().empty());
}

// Tab from the search box into the list, arrows, Return: the row with the
// focus is the selection, as in a list box, whatever the keys did to it.
TEST_F(JumpToFileTest, TheKeyboardAloneChoosesAnEntry) {
    Start(true);
    const struct {
        std::vector<std::string> titles;
        std::vector<QKeyCombination> keys;
        std::uint32_t entry;
    } cases[] = {
        {{"Nur einer"}, {Qt::Key_Tab, Qt::Key_Return}, 0},
        {{"Nur einer"}, {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}, 0},
        {{"a", "b", "c"}, {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 2},
        {{"a", "b", "c"}, {Qt::Key_Tab, Qt::Key_End, Qt::Key_Up, Qt::Key_Enter}, 1},
        {{"a", "b"}, {Qt::Key_Tab, Qt::Key_Down, Qt::CTRL | Qt::Key_Space, Qt::Key_Return}, 1},
    };
    for (const auto& c : cases) {
        // Labels each case by its key count times ten plus the expected entry, so four keys ending
        // on entry 2 give 42.
        SCOPED_TRACE(c.keys.size() * 10 + c.entry);
        const std::size_t sent = server.Commands().size();
        CJumpToFileDialog* jump = Jump(c.titles);
        ASSERT_NE(jump, nullptr);
        // The window must be active so that key clicks sent to its focus widget land where a
        // user's keys would.
        jump->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(jump));
        for (const QKeyCombination key : c.keys) {
            // Each key goes to whichever widget has focus at that moment, so after Tab the later
            // keys reach the list instead of the search box.
            QTest::keyClick(jump->focusWidget(), key.key(), key.keyboardModifiers());
        }
        // Index `sent` holds this case's playlist request, so the play command is the one after
        // it.
        ASSERT_EQ(CommandsAfter(sent + 1, 1),
                  (std::vector<CommandPacket>{{CMD_PLAY_ENTRY, c.entry}}));
        ASSERT_TRUE(WaitFor([&] { return Picker()->Dialog() == nullptr; }));
    }
    // The streamed message is built only when the expectation fails, so front() is called only on
    // a list that is not empty.
    EXPECT_TRUE(prompter.Texts().empty()) << prompter.Texts().front();
}

TEST_F(JumpToFileTest, AHundredThousandEntriesAreOneModelRowEach) {
    Start(true);
    std::vector<std::string> titles;
    for (int i = 0; i < 100000; ++i) {
        titles.push_back("Titel " + std::to_string(i));
    }
    CJumpToFileDialog* jump = Jump(titles);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->Model().rowCount(), 100000);
    // Rows are model data only, with no editor widget created for any line inside the list.
    EXPECT_TRUE(jump->List().findChildren<QLineEdit*>().empty()) << "no widget per line";

    // "TITEL 9999" matches "Titel 9999" and the ten titles "Titel 99990" to "Titel 99999", eleven
    // rows in playlist order.
    QTest::keyClicks(jump->findChild<QLineEdit*>(QString::number(IDC_SEARCH_TEXT)), "TITEL 9999");
    now += QUIET_TICKS + 1;
    jump->OnTimer(TIMER_FILTER);
    const auto rows = Rows(*jump);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.front(), "Titel 9999");
    EXPECT_EQ(rows.back(), "Titel 99999");
    // Row 10 is the last of the eleven, "Titel 99999", and it is sent with its full playlist
    // index.
    Select(*jump, 10);
    Click(*jump, IDOK);
    EXPECT_EQ(CommandsAfter(1, 1), (std::vector<CommandPacket>{{CMD_PLAY_ENTRY, 99999}}));
}

// The player quits while the list is open: the list goes, and the user is
// told why in the words of the status line.
TEST_F(JumpToFileTest, LosingTheConnectionEndsTheDialogWithAWord) {
    Start(true);
    ASSERT_NE(Jump({"a", "b"}), nullptr);
    // Closing the server's side ends the connection while the list is still open.
    server.DropClient();
    ASSERT_TRUE(WaitFor([&] { return Picker()->Dialog() == nullptr; }));
    EXPECT_TRUE(
        WaitFor([&] { return dialog->Connection().DisplayState() == DISPLAY_NO_CONNECTION; }));
    // Only the playlist request was ever sent; losing the list sends nothing more.
    EXPECT_EQ(server.Commands(), (std::vector<CommandPacket>{{CMD_GET_PLAYLIST, 0}}));
    ASSERT_TRUE(WaitFor([&] { return !prompter.Prompts().empty(); }));
    const auto prompts = prompter.Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Keine Verbindung zu Winamp!");
    EXPECT_EQ(prompts[0].caption, "Zorva");
    EXPECT_EQ(prompts[0].buttons, PromptButtons::Ok);
}

TEST_F(JumpToFileTest, ClosingTheProgramEndsTheDialog) {
    Start(true);
    ASSERT_NE(Jump({"a", "b"}), nullptr);
    // Ending the main dialog removes the picker's dialog at once, with no wait, and drops the
    // connection.
    dialog->done(QDialog::Accepted);
    EXPECT_EQ(Picker()->Dialog(), nullptr);
    EXPECT_FALSE(dialog->Connection().Connected());
    EXPECT_TRUE(WaitFor([&] { return !server.ClientConnected(); }));
    EXPECT_EQ(server.Commands(), (std::vector<CommandPacket>{{CMD_GET_PLAYLIST, 0}}));
}

TEST_F(JumpToFileTest, WaitWindowHidesWhenTheRequestCannotGoOut) {
    Start(false);
    dialog->show();
    // Without a connection the request cannot go out. Answering No to the offer to connect must
    // leave the wait window hidden.
    prompter.AddAnswer(PromptAnswer::No);
    dialog->OnCommand(ID_JUMP_TO_FILE);
    EXPECT_FALSE(dialog->PlaylistWaitDialog()->isVisible());
    EXPECT_EQ(prompter.Texts().size(), 1u) << "the offer to connect";

    // Its own size, centred on the main window, without a caption.
    CPlaylistWaitDialog* wait = dialog->PlaylistWaitDialog();
    wait->show();
    EXPECT_EQ(wait->size(), QSize(WAIT_WINDOW_WIDTH, WAIT_WINDOW_HEIGHT));
    // The two centres may differ by a few pixels in total, which allows for rounding when
    // centring.
    EXPECT_LE((wait->geometry().center() - dialog->geometry().center()).manhattanLength(), 4);
    EXPECT_TRUE(wait->windowFlags() & Qt::FramelessWindowHint);
    wait->hide();
}

}  // namespace
}  // namespace zorva::test
