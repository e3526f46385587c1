// What the engine asks of libmpv and which of its events it takes, against a
// stand-in library: the installed libmpv takes loadfile's arguments by place
// as well as by name, so only a stand-in shows that later versions (whose
// third place is an index) get what they need.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "player/MpvEngine.h"
#include "player/MpvLibrary.h"
#include "player/Player.h"

namespace zorva {
namespace {

using namespace std::chrono_literals;

// What the stand-in was asked and what it has to tell. One engine at a time.
struct Recorded {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::map<std::string, std::string>> nodeCommands;
    std::vector<std::uint64_t> nodeReplies;
    std::vector<std::vector<std::string>> commands;
    std::map<std::string, std::uint64_t> observed;  // property -> its reply number
    std::deque<mpv_event> events;
};
Recorded recorded;
char handle;

mpv_handle* Create() {
    return reinterpret_cast<mpv_handle*>(&handle);
}
int Initialize(mpv_handle*) {
    return 0;
}
void TerminateDestroy(mpv_handle*) {}
int SetOptionString(mpv_handle*, const char* name, const char* value) {
    recorded.options.emplace_back(name, value);
    return 0;
}
int ObserveProperty(mpv_handle*, std::uint64_t reply, const char* name, mpv_format) {
    recorded.observed[name] = reply;
    return 0;
}
int UnobserveProperty(mpv_handle*, std::uint64_t) {
    return 0;
}
int SetPropertyAsync(mpv_handle*, std::uint64_t, const char*, mpv_format, void*) {
    return 0;
}
int GetPropertyAsync(mpv_handle*, std::uint64_t, const char*, mpv_format) {
    return 0;
}
int CommandAsync(mpv_handle*, std::uint64_t, const char** argv) {
    std::vector<std::string> words;
    for (; *argv; ++argv)
        words.emplace_back(*argv);
    recorded.commands.push_back(words);
    return 0;
}
int CommandNodeAsync(mpv_handle*, std::uint64_t reply, mpv_node* command) {
    std::map<std::string, std::string> arguments;
    if (command->format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < command->u.list->num; ++i) {
            const mpv_node& value = command->u.list->values[i];
            arguments[command->u.list->keys[i]] =
                value.format == MPV_FORMAT_STRING ? value.u.string : "?";
        }
    }
    recorded.nodeCommands.push_back(arguments);
    recorded.nodeReplies.push_back(reply);
    return 0;
}
mpv_event* WaitEvent(mpv_handle*, double) {
    static mpv_event current;
    current = {};
    if (!recorded.events.empty()) {
        current = recorded.events.front();
        recorded.events.pop_front();
    }
    return &current;
}
void SetWakeupCallback(mpv_handle*, void (*)(void*), void*) {}
const char* ErrorString(int) {
    return "refused";
}

const MpvLibrary STAND_IN{&Create,           &Initialize,       &TerminateDestroy,
                          &SetOptionString,  &ObserveProperty,  &UnobserveProperty,
                          &SetPropertyAsync, &GetPropertyAsync, &CommandAsync,
                          &CommandNodeAsync, &WaitEvent,        &SetWakeupCallback,
                          &ErrorString};

class MpvEngineCommands : public testing::Test {
protected:
    MpvEngineCommands() {
        recorded = {};
        engine = MpvEngine::Create(
            "null", [] {}, STAND_IN);
        engine->SetEndOfTrackHandler([this](TrackEnd end) { ends.push_back(end); });
    }

    // libmpv's answer to the loadfile with this reply number: the entry id.
    void Reply(std::uint64_t reply, std::int64_t entryId) {
        replyKeys_.push_back(const_cast<char*>("playlist_entry_id"));
        replyValues_.push_back({});
        replyValues_.back().format = MPV_FORMAT_INT64;
        replyValues_.back().u.int64 = entryId;
        replyLists_.push_back({1, &replyValues_.back(), &replyKeys_.back()});
        replies_.push_back({});
        replies_.back().result.format = MPV_FORMAT_NODE_MAP;
        replies_.back().result.u.list = &replyLists_.back();
        recorded.events.push_back({MPV_EVENT_COMMAND_REPLY, 0, reply, &replies_.back()});
    }
    void Start(std::int64_t entryId) {
        starts_.push_back({entryId});
        recorded.events.push_back({MPV_EVENT_START_FILE, 0, 0, &starts_.back()});
        recorded.events.push_back({MPV_EVENT_FILE_LOADED, 0, 0, nullptr});
    }
    // libmpv has played everything out and waits.
    void Idle() {
        flags_.push_back(1);
        properties_.push_back({"idle-active", MPV_FORMAT_FLAG, &flags_.back()});
        recorded.events.push_back({MPV_EVENT_PROPERTY_CHANGE, 0,
                                   recorded.observed.at("idle-active"), &properties_.back()});
    }
    // Playback (re)started at `seconds` as libmpv's clock tells.
    void Landed(double seconds) {
        recorded.events.push_back({MPV_EVENT_PLAYBACK_RESTART, 0, 0, nullptr});
        seconds_.push_back(seconds);
        properties_.push_back({"time-pos", MPV_FORMAT_DOUBLE, &seconds_.back()});
        recorded.events.push_back(
            {MPV_EVENT_PROPERTY_CHANGE, 0, recorded.observed.at("time-pos"), &properties_.back()});
    }
    void End(std::int64_t entryId) {
        endings_.push_back({});
        endings_.back().reason = MPV_END_FILE_REASON_EOF;
        endings_.back().playlist_entry_id = entryId;
        recorded.events.push_back({MPV_EVENT_END_FILE, 0, 0, &endings_.back()});
    }

    std::unique_ptr<MpvEngine> engine;
    std::vector<TrackEnd> ends;

private:
    // Deques: what the events point to must not move.
    std::deque<char*> replyKeys_;
    std::deque<mpv_node> replyValues_;
    std::deque<mpv_node_list> replyLists_;
    std::deque<mpv_event_command> replies_;
    std::deque<mpv_event_start_file> starts_;
    std::deque<mpv_event_end_file> endings_;
    std::deque<int> flags_;
    std::deque<double> seconds_;
    std::deque<mpv_event_property> properties_;
};

TEST_F(MpvEngineCommands, TheOutputIsHandedOverOnceAndLoadfileTakesItsArgumentsByName) {
    ASSERT_TRUE(engine);
    int outputs = 0;
    for (const auto& [name, value] : recorded.options)
        outputs += name == "ao" && value == "null";
    EXPECT_EQ(outputs, 1);

    engine->Load("/musik/eins.wav", 60s);
    engine->Play();
    // A restored session: the seek before the file is open loads it anew,
    // starting there.
    ASSERT_TRUE(engine->Seek(30s));
    ASSERT_EQ(recorded.nodeCommands.size(), 2u);
    const std::map<std::string, std::string> first{
        {"name", "loadfile"}, {"url", "/musik/eins.wav"}, {"flags", "replace"}};
    EXPECT_EQ(recorded.nodeCommands[0], first);
    std::map<std::string, std::string> second = first;
    second["options"] = "start=30.000000";
    EXPECT_EQ(recorded.nodeCommands[1], second);
    for (const auto& words : recorded.commands)
        EXPECT_NE(words.front(), "loadfile") << "a loadfile by place";
}

TEST_F(MpvEngineCommands, OnlyTheEndOfTheEntryTheLastLoadNamedEndsTheTrack) {
    ASSERT_TRUE(engine);
    engine->Load("/musik/eins.wav", 60s);
    engine->Play();
    ASSERT_TRUE(engine->Seek(30s));
    ASSERT_EQ(recorded.nodeReplies.size(), 2u);
    // The first load's entry is replaced by the second's: its end, and its
    // reply coming late, change nothing.
    Reply(recorded.nodeReplies[1], 8);
    Reply(recorded.nodeReplies[0], 7);
    Start(8);
    End(7);
    engine->Poll();
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(engine->State(), PlayState::Playing);

    End(8);
    Idle();
    engine->Poll();
    EXPECT_EQ(ends, std::vector<TrackEnd>{TrackEnd::Finished});
    EXPECT_EQ(engine->State(), PlayState::Stopped);
}

TEST_F(MpvEngineCommands, AnEndBeforeItsLoadsReplyIsKeptForIt) {
    ASSERT_TRUE(engine);
    engine->Load("/musik/kurz.wav", 1s);
    engine->Play();
    ASSERT_EQ(recorded.nodeReplies.size(), 1u);
    // A very short file can end before libmpv's reply names its entry.
    Start(3);
    End(3);
    Reply(recorded.nodeReplies[0], 3);
    Idle();
    engine->Poll();
    EXPECT_EQ(ends, std::vector<TrackEnd>{TrackEnd::Finished});
}

// libmpv ends a file when it has decoded it, while its output still plays
// the last part: the track ends when that has been heard.
TEST_F(MpvEngineCommands, TheTrackEndsWhenItsLastPartHasPlayedNotWhenLibmpvEndsTheFile) {
    ASSERT_TRUE(engine);
    engine->Load("/musik/eins.wav", 60s);
    engine->Play();
    ASSERT_EQ(recorded.nodeReplies.size(), 1u);
    Reply(recorded.nodeReplies[0], 4);
    Start(4);
    Landed(59.8);
    End(4);
    const auto ended = std::chrono::steady_clock::now();
    engine->Poll();
    EXPECT_TRUE(ends.empty()) << "200 ms of the track are still to be heard";
    EXPECT_EQ(engine->State(), PlayState::Playing);

    // The clock reaches the length first; libmpv's word that it has played
    // everything out comes after and changes nothing.
    while (ends.empty() && std::chrono::steady_clock::now() - ended < 5s)
        engine->Poll();
    EXPECT_GE(std::chrono::steady_clock::now() - ended, 190ms);
    EXPECT_EQ(ends, std::vector<TrackEnd>{TrackEnd::Finished});
    EXPECT_EQ(engine->State(), PlayState::Stopped);
    Idle();
    engine->Poll();
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(MpvEngineCommands, WhereTheClockCannotTellTheEndTheTrackEndsWhenLibmpvHasPlayedItOut) {
    for (const std::chrono::milliseconds length : {0ms, std::chrono::milliseconds{60s}}) {
        SCOPED_TRACE(length.count());
        ends.clear();
        recorded.nodeReplies.clear();
        engine->Load("/musik/eins.wav", length);
        engine->Play();
        ASSERT_EQ(recorded.nodeReplies.size(), 1u);
        const std::int64_t entry = length.count() + 1;
        Reply(recorded.nodeReplies[0], entry);
        Start(entry);
        // No length known, or the clock already past it.
        Landed(length == 0ms ? 12.0 : 61.0);
        End(entry);
        engine->Poll();
        EXPECT_TRUE(ends.empty());
        Idle();
        engine->Poll();
        EXPECT_EQ(ends, std::vector<TrackEnd>{TrackEnd::Finished});
    }
}

TEST_F(MpvEngineCommands, ASeekWhileTheLastPartPlaysOpensTheFileAgainAndIsNoEnd) {
    ASSERT_TRUE(engine);
    engine->Load("/musik/eins.wav", 60s);
    engine->Play();
    Reply(recorded.nodeReplies[0], 5);
    Start(5);
    Landed(59.5);
    End(5);
    engine->Poll();
    ASSERT_TRUE(engine->Seek(10s));
    ASSERT_EQ(recorded.nodeCommands.size(), 2u);
    EXPECT_EQ(recorded.nodeCommands[1].at("options"), "start=10.000000");
    Idle();  // the old file played out before the new load
    engine->Poll();
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(engine->State(), PlayState::Playing);
    EXPECT_EQ(engine->Position(), 10s);
}

TEST_F(MpvEngineCommands, APauseWhileTheLastPartPlaysHoldsForTheNextEntry) {
    engine.reset();  // the stand-in serves one engine at a time
    auto own = MpvEngine::Create(
        "null", [] {}, STAND_IN);
    ASSERT_TRUE(own);
    MpvEngine& mpv = *own;
    Player player(std::move(own));
    player.SetPlaylist(MakeEntries({"/musik/eins.wav", "/musik/zwei.wav"}));
    player.Play();
    ASSERT_EQ(recorded.nodeReplies.size(), 1u);
    Reply(recorded.nodeReplies[0], 4);
    Start(4);
    Landed(59.8);
    End(4);
    player.Poll();
    // libmpv takes no pause while it plays its output out: the end comes
    // all the same.
    player.TogglePause();
    Idle();
    player.Poll();
    const PlayerStatus status = player.Status();
    EXPECT_EQ(status.playingIndex, 1);
    EXPECT_EQ(status.state, PlayState::Paused);
    EXPECT_EQ(mpv.State(), PlayState::Paused);
    ASSERT_EQ(recorded.nodeCommands.size(), 2u);
    EXPECT_EQ(recorded.nodeCommands[1].at("url"), "/musik/zwei.wav");
}

}  // namespace
}  // namespace zorva
