/*
 * Tests PlayerWindow, which answers numbered messages about a Player. Send takes a message, a
 * value and an ipc number, and texts come back as addresses of windows-1252 strings. The fixture
 * writes three real WAV files into a temporary directory and lists them. It also passes the window
 * three callbacks that count closes and restarts and record visibility. Calls from other threads
 * are checked too: changes wait until the test thread runs events, and queries are answered at
 * once. BeginTeardown releases waiters and makes every later call answer 0. Watches registered
 * through the window are told of each player change until they unwatch.
 */
#include "player/PlayerWindow.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstring>
#include <thread>

#include "PlayerTestSupport.h"
#include "player/WindowRegistry.h"
#include "protocol/AnsiText.h"
#include "tests/support/TestWorld.h"
#include "tests/support/ThreadProbe.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {

using namespace std::chrono_literals;
namespace {

using test::ManualClock;
using test::ProcessEventsUntil;
using test::TempDir;

// Passed as the IPC_SETVOLUME value, this asks for the current volume instead of setting one.
constexpr uintptr_t QUERY_VOLUME = static_cast<uintptr_t>(VOLUME_QUERY);

// Three real files: tagged (with a character windows-1252 lacks), untagged,
// and one whose very name windows-1252 cannot spell.
class PlayerWindowTest : public testing::Test {
protected:
    // `window` is the last member, so the player and every field its callbacks touch exist before
    // it is built. The show callback records the calling thread and returns the visibility it
    // replaces, which ShowWindow hands back.
    PlayerWindowTest()
        : player(std::make_unique<ClockEngine>(clock.Function())),
          window(player, {[this] { ++closes; }, [this] { ++restarts; },
                          [this](bool visible) {
                              showThread = QThread::currentThread();
                              const bool was = shown;
                              shown = visible;
                              return was;
                          }}) {
        zorva::WriteTaggedWav(dir.File("01 Grüße.wav"),
                              {"Grüße aus Köln", "Die Ωmega-Band", {}, zorva::WavTagKind::Id3v2},
                              {1500, 22050, 2, 440});
        zorva::WriteWav(dir.File("02 plain.wav"), {2000, 8000, 1, 440});
        // The third file carries an INFO tag with only a title and no artist.
        zorva::WriteTaggedWav(dir.File("Ωmega.wav"),
                              {"Nur Titel", {}, {}, zorva::WavTagKind::Info});
        player.SetPlaylist(MakeEntries(
            {dir.File("01 Grüße.wav"), dir.File("02 plain.wav"), dir.File("Ωmega.wav")}));
    }

    // Send takes the message, then the value, then the ipc number, so Ipc puts its value second
    // and its ipc number last.
    intptr_t Ipc(intptr_t ipc, uintptr_t value = 0) { return window.Send(WM_USER, value, ipc); }
    intptr_t Command(uintptr_t id) { return window.Send(WM_COMMAND, id, 0); }
    static std::string Text(intptr_t address) {
        return address ? reinterpret_cast<const char*>(address) : "<null>";
    }
    // The buffer is always 1024 bytes of 'x' with no zero, while `size` may claim less to test
    // cutting. After a 0 answer, an unchanged first byte tells a clean failure from one that
    // wrote.
    std::string Tag(const char* fileName, const char* key, std::size_t size = 1024) {
        std::vector<char> buffer(1024, 'x');
        FileInfoRequest request{fileName, key, buffer.data(), size};
        if (Ipc(IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<uintptr_t>(&request)) == 0)
            return buffer[0] == 'x' ? "<fail>" : "<fail, but wrote>";
        return buffer.data();
    }

    TempDir dir;
    ManualClock clock;
    Player player;
    int closes = 0;
    int restarts = 0;
    bool shown = true;
    QThread* showThread = nullptr;
    PlayerWindow window;
};

TEST_F(PlayerWindowTest, QueriesAnswerAsThePlayerTableSays) {
    // With entry 0 playing and the clock 700 ms on, the time query answers 700; the format answers
    // follow from the first file written in the constructor.
    player.PlayIndex(0);
    clock.Advance(700ms);
    struct Case {
        uint32_t message;
        intptr_t ipc;
        uintptr_t value;
        intptr_t expected;
    };
    const Case cases[] = {
        {WM_USER, IPC_GETVERSION, 0, HOST_VERSION_WORD},
        {WM_USER, IPC_ISPLAYING, 0, 1},
        {WM_USER, IPC_GETOUTPUTTIME, 0, 700},
        {WM_USER, IPC_GETOUTPUTTIME, 1, 1},  // 1.5 s, in whole seconds
        {WM_USER, IPC_GETLISTLENGTH, 0, 3},
        {WM_USER, IPC_GETLISTPOS, 0, 0},
        {WM_USER, IPC_GETINFO, 0, 22},
        {WM_USER, IPC_GETINFO, 1, 706},
        {WM_USER, IPC_GETINFO, 2, 2},
        {WM_USER, IPC_GET_SHUFFLE, 0, 0},
        {WM_USER, IPC_GET_REPEAT, 0, 0},
        {WM_USER, IPC_SETVOLUME, QUERY_VOLUME, DEFAULT_VOLUME},
        {WM_USER, IPC_IS_PLAYING_VIDEO, 0, 0},
        {WM_USER, 4711, 0, 0},
        {9999, IPC_GETVERSION, 0, 0},
    };
    // The last two cases are an ipc number and a message the window has no answer for, both
    // answered 0; each failure names its case.
    for (const Case& c : cases)
        EXPECT_EQ(window.Send(c.message, c.value, c.ipc), c.expected)
            << "message " << c.message << " ipc " << c.ipc << " value " << c.value;

    // Pause toggles: from playing, the state query answers 3, and after Stop both the state and
    // the time are 0.
    Command(PLAYER_CMD_PAUSE);
    EXPECT_EQ(Ipc(IPC_ISPLAYING), 3);
    Command(PLAYER_CMD_STOP);
    EXPECT_EQ(Ipc(IPC_ISPLAYING), 0);
    EXPECT_EQ(Ipc(IPC_GETOUTPUTTIME, 0), 0);
}

TEST_F(PlayerWindowTest, TextsComeInWindows1252WithQuestionMarksForTheRest) {
    EXPECT_EQ(Text(Ipc(IPC_GETPLAYLISTFILE, 0)), Utf8ToAnsi(dir.File("01 Grüße.wav")));
    EXPECT_NE(Text(Ipc(IPC_GETPLAYLISTFILE, 0))
                  .find("Gr\xFC\xDF"
                        "e"),
              std::string::npos);
    // Titles join artist and title as "artist - title". An untagged file falls back to its name
    // without the extension, and characters windows-1252 lacks become question marks.
    EXPECT_EQ(Text(Ipc(IPC_GETPLAYLISTTITLE, 0)),
              "Die ?mega-Band - Gr\xFC\xDF"
              "e aus K\xF6ln");
    EXPECT_EQ(Text(Ipc(IPC_GETPLAYLISTTITLE, 1)), "02 plain");
    EXPECT_EQ(Text(Ipc(IPC_GETPLAYLISTFILE, 2)), Utf8ToAnsi(dir.File("?mega.wav")));
    EXPECT_EQ(Ipc(IPC_GETPLAYLISTFILE, 3), 0) << "past the end: no text";
    // -1 as an unsigned value lies far past the end, so it is answered 0, like index 3.
    EXPECT_EQ(Ipc(IPC_GETPLAYLISTTITLE, static_cast<uintptr_t>(-1)), 0);
}

// Linux file names are bytes; one that is not UTF-8 is shown as an 8-bit tag
// is: read as windows-1252, so its "é" reaches the client as the byte it is.
TEST_F(PlayerWindowTest, FileNamesThatAreNotUtf8KeepTheirCharacters) {
    const std::string path = dir.File("caf\xE9.wav");
    ASSERT_TRUE(zorva::WriteWav(path, {500, 8000, 1, 440}));
    player.AddEntries(MakeEntries({path}));
    // The 8-bit path equals the converted UTF-8 spelling, so the raw byte and the converted
    // character give the same text.
    EXPECT_EQ(Text(Ipc(IPC_GETPLAYLISTFILE, 3)), Utf8ToAnsi(dir.File("café.wav")));
    EXPECT_EQ(Text(Ipc(IPC_GETPLAYLISTTITLE, 3)), "caf\xE9");
    player.Select(3);
    EXPECT_EQ(player.Status().title, "café");
    EXPECT_EQ(player.Status().path, path) << "the path itself stays the file's bytes";
    // The name the status record carries finds the listed file's tags.
    EXPECT_EQ(Tag(Text(Ipc(IPC_GETPLAYLISTFILE, 3)).c_str(), "TITLE"), "");
}

TEST_F(PlayerWindowTest, ExtendedFileInfoOfAListedFileComesFromTheTagsReadWhenItJoined) {
    // The path is taken while entry 0 is selected, and then the file is deleted, so only what was
    // read when it joined the list can answer.
    const std::string first = Text(Ipc(IPC_GETPLAYLISTFILE, 0));
    std::filesystem::remove(dir.File("01 Grüße.wav"));
    EXPECT_EQ(Tag(first.c_str(), "ARTIST"), "Die ?mega-Band") << "the file is not opened again";
    Ipc(IPC_SETPLAYLISTPOS, 1);
    EXPECT_EQ(Tag(first.c_str(), "ARTIST"), "<fail>") << "neither selected nor playing: read now";
}

TEST_F(PlayerWindowTest, ExtendedFileInfoReadsTagsOfTheNamedFile) {
    const std::string first = Text(Ipc(IPC_GETPLAYLISTFILE, 0));
    const std::string second = Text(Ipc(IPC_GETPLAYLISTFILE, 1));
    EXPECT_EQ(Tag(first.c_str(), "TITLE"),
              "Gr\xFC\xDF"
              "e aus K\xF6ln");
    EXPECT_EQ(Tag(first.c_str(), "ARTIST"), "Die ?mega-Band");
    // A 5-byte buffer holds four characters and the closing zero.
    EXPECT_EQ(Tag(first.c_str(), "TITLE", 5), "Gr\xFC\xDF") << "cut to the buffer, zero included";
    // A readable file without the tag answers an empty value, so the status
    // never keeps the previous file's names.
    EXPECT_EQ(Tag(second.c_str(), "TITLE"), "");
    EXPECT_EQ(Tag(second.c_str(), "ARTIST"), "");
    EXPECT_EQ(Tag(Utf8ToAnsi(dir.File("nowhere.wav")).c_str(), "TITLE"), "<fail>");

    // The 8-bit name of the third file has lost a character; the selected
    // entry still leads to the real file.
    Ipc(IPC_SETPLAYLISTPOS, 2);
    const std::string third = Text(Ipc(IPC_GETPLAYLISTFILE, 2));
    EXPECT_EQ(Tag(third.c_str(), "TITLE"), "Nur Titel");
    EXPECT_EQ(Tag(third.c_str(), "ARTIST"), "");

    // Each request lacks one of file name, key, buffer or size; all of them, and a null request,
    // are answered 0 without touching the buffer.
    char buffer[8] = "unused";
    FileInfoRequest broken[] = {
        {nullptr, "TITLE", buffer, sizeof buffer},
        {first.c_str(), nullptr, buffer, sizeof buffer},
        {first.c_str(), "TITLE", nullptr, sizeof buffer},
        {first.c_str(), "TITLE", buffer, 0},
    };
    for (const auto& request : broken)
        EXPECT_EQ(Ipc(IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<uintptr_t>(&request)), 0);
    EXPECT_EQ(Ipc(IPC_GET_EXTENDED_FILE_INFO, 0), 0);
    EXPECT_STREQ(buffer, "unused");
}

TEST_F(PlayerWindowTest, TextAddressesStayValidUntilTheSameThreadAsksAgain) {
    const auto file = reinterpret_cast<const char*>(Ipc(IPC_GETPLAYLISTFILE, 0));
    const std::string expected = Utf8ToAnsi(dir.File("01 Grüße.wav"));
    Ipc(IPC_GETPLAYLISTTITLE, 1);
    Tag(file, "TITLE");
    Ipc(IPC_GETLISTLENGTH);
    EXPECT_EQ(std::string(file), expected) << "other calls leave the file name alone";

    intptr_t otherThreads = 0;
    std::thread([&] { otherThreads = Ipc(IPC_GETPLAYLISTFILE, 1); }).join();
    EXPECT_NE(otherThreads, reinterpret_cast<intptr_t>(file));
    EXPECT_EQ(std::string(file), expected) << "another thread has a buffer of its own";
}

TEST_F(PlayerWindowTest, ChangesTakeEffectAsTheTableSays) {
    player.PlayIndex(0);
    Ipc(IPC_SETPLAYLISTPOS, 2);
    EXPECT_EQ(Ipc(IPC_GETLISTPOS), 2);
    EXPECT_EQ(player.Status().playingIndex, 0) << "selecting does not start the entry";
    Ipc(IPC_SETPLAYLISTPOS, 9);
    EXPECT_EQ(Ipc(IPC_GETLISTPOS), 2) << "out of range is ignored";

    // Values above 255 are clamped to 255, and 0 is taken as a real volume, not as a query.
    Ipc(IPC_SETVOLUME, 17);
    EXPECT_EQ(Ipc(IPC_SETVOLUME, QUERY_VOLUME), 17);
    Ipc(IPC_SETVOLUME, 300);
    EXPECT_EQ(Ipc(IPC_SETVOLUME, QUERY_VOLUME), 255);
    Ipc(IPC_SETVOLUME, 0);
    EXPECT_EQ(Ipc(IPC_SETVOLUME, QUERY_VOLUME), 0);

    Ipc(IPC_SET_SHUFFLE, 1);
    Ipc(IPC_SET_REPEAT, 5);
    EXPECT_NE(Ipc(IPC_GET_SHUFFLE), 0);
    EXPECT_NE(Ipc(IPC_GET_REPEAT), 0);
    Ipc(IPC_SET_SHUFFLE, 0);
    EXPECT_EQ(Ipc(IPC_GET_SHUFFLE), 0);

    // The jump answer uses Player::Seek's -1/0/1 codes; 1000 ms lies inside the 1500 ms first
    // track, so the time query then reports 1000.
    EXPECT_EQ(Ipc(IPC_JUMPTOTIME, 1000), 0);
    EXPECT_EQ(Ipc(IPC_GETOUTPUTTIME, 0), 1000);
    Command(PLAYER_CMD_STOP);
    EXPECT_EQ(Ipc(IPC_JUMPTOTIME, 1000), -1) << "nothing playing";
}

TEST_F(PlayerWindowTest, TransportCommandsDriveThePlayer) {
    struct Step {
        uintptr_t command;
        intptr_t playing;
        intptr_t position;
    };
    // Walked through: play starts entry 0, two pauses pause and resume, three Next calls wrap 0 to
    // 1 to 2 to 0, and Previous wraps back to 2. Stop keeps the position at 2, and Previous while
    // stopped only selects 1. A play command with a notification code in its high word still plays
    // entry 1, and 40099 changes nothing.
    const Step steps[] = {
        {PLAYER_CMD_PLAY, 1, 0},
        {PLAYER_CMD_PAUSE, 3, 0},
        {PLAYER_CMD_PAUSE, 1, 0},
        {PLAYER_CMD_NEXT, 1, 1},
        {PLAYER_CMD_NEXT, 1, 2},
        {PLAYER_CMD_NEXT, 1, 0},
        {PLAYER_CMD_PREVIOUS, 1, 2},
        {PLAYER_CMD_STOP, 0, 2},
        {PLAYER_CMD_PREVIOUS, 0, 1},
        {(1u << 16) | PLAYER_CMD_PLAY, 1, 1},  // the high word is a notification code
        {40099, 1, 1},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Command(step.command), 0);
        EXPECT_EQ(Ipc(IPC_ISPLAYING), step.playing) << "after command " << step.command;
        EXPECT_EQ(Ipc(IPC_GETLISTPOS), step.position) << "after command " << step.command;
    }
}

TEST_F(PlayerWindowTest, CloseRestartAndShowReachTheProgram) {
    EXPECT_EQ(window.Send(WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(closes, 1);
    Ipc(IPC_RESTARTWINAMP);
    EXPECT_EQ(restarts, 1);
    // ShowWindow returns what the show callback returned: the visibility before the call.
    EXPECT_EQ(ShowWindow(window.Handle(), SW_HIDE), 1) << "it was visible";
    EXPECT_FALSE(shown);
    EXPECT_EQ(ShowWindow(window.Handle(), SW_SHOW), 0) << "it was hidden";
    EXPECT_TRUE(shown);
}

TEST_F(PlayerWindowTest, IsFoundByItsClassThroughTheCInterface) {
    EXPECT_EQ(FindWindowByClass(PLAYER_WINDOW_CLASS), window.Handle());
    EXPECT_EQ(FindWindowByClass("Other"), nullptr);
    EXPECT_EQ(FindWindowByClass(nullptr), nullptr);
    EXPECT_EQ(SendMessage(window.Handle(), WM_USER, 0, IPC_GETLISTLENGTH), 3);
}

TEST_F(PlayerWindowTest, WorkerChangesRunOnTheUserInterfaceThreadWhileTheWorkerWaits) {
    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};
    intptr_t hideAnswer = -1;
    std::thread worker([&] {
        entered = true;
        // The command and ShowWindow are changes, so the worker hands them to the thread that owns
        // the window and blocks until that thread runs its events.
        Command(PLAYER_CMD_PLAY);
        hideAnswer = ShowWindow(window.Handle(), SW_HIDE);
        returned = true;
    });
    EXPECT_TRUE(test::WaitUntil([&] { return entered.load(); }));
    EXPECT_FALSE(returned) << "the worker waits for the user-interface thread";
    EXPECT_EQ(player.Status().state, PlayState::Stopped);

    // Running events on the test thread carries out the queued play and hide; only then does the
    // worker return, with the callback's answer 1.
    EXPECT_TRUE(ProcessEventsUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(player.Status().state, PlayState::Playing);
    EXPECT_EQ(hideAnswer, 1) << "the worker gets the handler's answer";
    EXPECT_EQ(showThread, QThread::currentThread());
}

TEST_F(PlayerWindowTest, WorkerQueriesNeedNoUserInterfaceThread) {
    std::atomic<intptr_t> count{-1};
    // Queries are answered on the calling thread, so the worker finishes even though the test
    // thread runs no events.
    std::thread worker([&] { count = Ipc(IPC_GETLISTLENGTH); });
    // No events are processed here.
    EXPECT_TRUE(test::WaitUntil([&] { return count.load() != -1; }));
    worker.join();
    EXPECT_EQ(count, 3);
}

TEST_F(PlayerWindowTest, TeardownReleasesWaitingWorkersAndAnswersZeroFromThenOn) {
    std::atomic<bool> returned{false};
    std::atomic<intptr_t> answer{-1};
    std::atomic<pid_t> caller{0};
    std::thread worker([&] {
        caller = test::CurrentThreadId();
        answer = ShowWindow(window.Handle(), SW_HIDE);
        returned = true;
    });
    // Waiting already, so the teardown has a waiter to release.
    ASSERT_TRUE(test::WaitUntil([&] { return caller != 0 && test::BlockedOnFutex(caller); }));
    ASSERT_FALSE(returned);

    // Teardown hands the blocked worker the answer 0 instead of running its hide.
    window.BeginTeardown();
    EXPECT_TRUE(test::WaitUntil([&] { return returned.load(); }, std::chrono::seconds(5)));
    worker.join();
    EXPECT_EQ(answer, 0);

    EXPECT_EQ(Ipc(IPC_GETVERSION), 0);
    EXPECT_EQ(Ipc(IPC_GETLISTLENGTH), 0);
    EXPECT_EQ(Command(PLAYER_CMD_PLAY), 0);
    EXPECT_EQ(FindWindowByClass(PLAYER_WINDOW_CLASS), nullptr);
    std::thread([&] { answer = Command(PLAYER_CMD_PLAY); }).join();
    EXPECT_EQ(answer, 0);

    // The call the worker gave up on must not run later either.
    QCoreApplication::processEvents();
    // `shown` still being true proves the abandoned hide never ran; the play commands issued after
    // teardown did nothing either.
    EXPECT_TRUE(shown);
    EXPECT_EQ(player.Status().state, PlayState::Stopped);
}

// A listener of a plug-in: counts the host's calls.
struct CountingWatch {
    // The context given with the watch is this object, so the plain function can reach its
    // counter; `calls` is atomic because the host may tell it from another thread.
    static void Changed(void* self) { ++static_cast<CountingWatch*>(self)->calls; }
    PlayerChangeWatch Watch() { return {&CountingWatch::Changed, this}; }
    std::atomic<int> calls{0};
};

TEST_F(PlayerWindowTest, EveryWatchIsToldOfEveryChangeWhoeverMadeItUntilItUnwatches) {
    CountingWatch first;
    CountingWatch second;
    PlayerChangeWatch firstWatch = first.Watch();
    PlayerChangeWatch secondWatch = second.Watch();
    const intptr_t firstId = Ipc(IPC_ZORVA_WATCH_CHANGES, reinterpret_cast<uintptr_t>(&firstWatch));
    const intptr_t secondId =
        Ipc(IPC_ZORVA_WATCH_CHANGES, reinterpret_cast<uintptr_t>(&secondWatch));
    ASSERT_GT(firstId, 0);
    ASSERT_GT(secondId, 0);
    EXPECT_NE(firstId, secondId);
    EXPECT_EQ(Ipc(IPC_ZORVA_WATCH_CHANGES, 0), 0) << "no watch given";

    // From a plug-in's command, from the player itself (the window, MPRIS
    // and the track's end all call it), and a query that changes nothing.
    Command(PLAYER_CMD_PLAY);
    // Counts so far: the play command gives 1, SetVolume 2 and SetShuffle 3. The end of the 1500
    // ms first track after a 1600 ms advance gives 4, and the list-length query adds none.
    EXPECT_EQ(first.calls, 1);
    player.SetVolume(17);
    player.SetShuffle(true);
    EXPECT_EQ(first.calls, 3);
    clock.Advance(1600ms);
    player.Poll();  // the first track ended: the next one plays
    EXPECT_EQ(first.calls, 4);
    Ipc(IPC_GETLISTLENGTH);
    EXPECT_EQ(first.calls, 4);
    EXPECT_EQ(second.calls, 4);

    // Unwatching an id answers 1 the first time and 0 once it is gone; afterwards only the second
    // watch is told of Stop.
    EXPECT_EQ(Ipc(IPC_ZORVA_UNWATCH_CHANGES, static_cast<uintptr_t>(firstId)), 1);
    EXPECT_EQ(Ipc(IPC_ZORVA_UNWATCH_CHANGES, static_cast<uintptr_t>(firstId)), 0);
    player.Stop();
    EXPECT_EQ(first.calls, 4);
    EXPECT_EQ(second.calls, 5);

    // From teardown on nobody is told, and a quit can still unwatch.
    window.BeginTeardown();
    // Teardown drops every watch, so Play reaches nobody and a new watch is refused with 0.
    player.Play();
    EXPECT_EQ(second.calls, 5);
    EXPECT_EQ(Ipc(IPC_ZORVA_WATCH_CHANGES, reinterpret_cast<uintptr_t>(&firstWatch)), 0);
    EXPECT_EQ(Ipc(IPC_ZORVA_UNWATCH_CHANGES, static_cast<uintptr_t>(secondId)), 0)
        << "teardown dropped it already";
}

TEST(ChangeWatchers, AnUnwatchWaitsForACallInProgressAndNoneComesAfterIt) {
    struct Gate {
        static void Changed(void* self) {
            auto* gate = static_cast<Gate*>(self);
            // The callback marks that it has started and then spins until the test releases it,
            // which holds the host inside Tell.
            gate->inside = true;
            while (!gate->release)
                std::this_thread::yield();
            ++gate->calls;
        }
        std::atomic<bool> inside{false};
        std::atomic<bool> release{false};
        std::atomic<int> calls{0};
    } gate;
    ChangeWatchers watchers;
    const intptr_t id = watchers.Add({&Gate::Changed, &gate});
    ASSERT_GT(id, 0);

    std::thread host([&] { watchers.Tell(); });
    ASSERT_TRUE(test::WaitUntil([&] { return gate.inside.load(); }));
    // The host is inside the callback; the plug-in's quit must not get
    // past its unwatch (and free the context) before the call has left.
    std::atomic<bool> removed{false};
    std::atomic<pid_t> caller{0};
    std::thread quit([&] {
        caller = test::CurrentThreadId();
        // Remove blocks while the callback runs; the futex check below confirms the quit thread is
        // waiting there before the release.
        removed = watchers.Remove(id);
    });
    ASSERT_TRUE(test::WaitUntil([&] { return caller != 0 && test::BlockedOnFutex(caller); }));
    EXPECT_FALSE(removed);
    gate.release = true;
    quit.join();
    host.join();
    EXPECT_TRUE(removed);
    // A Tell after the removal finds no watch, so the count stays at the single call that was let
    // through.
    watchers.Tell();
    EXPECT_EQ(gate.calls, 1);
}

}  // namespace
}  // namespace zorva
