/*
 * Checks the mapping between the page's JSON and native values. ParseWebMessage turns a socket
 * message into a command packet, a token hello or a start request, and refuses anything else.
 * StatusJson, PlaylistJson and the small reply builders turn records into JSON text, converting
 * windows-1252 texts to UTF-8. Each builder's output is parsed back with QJsonDocument, so
 * escaping is checked by a real JSON reader rather than by comparing strings.
 */
#include "web/WebJson.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "protocol/MessageCodes.h"
#include "tests/support/SampleStatus.h"

namespace zorva {
namespace {

// Returns an empty object when the text is not a JSON object, so a broken builder shows up as
// failed field checks rather than a crash.
QJsonObject Object(const std::string& json) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

TEST(WebJson, EveryCommandOfThePageBecomesItsNativePacket) {
    struct Case {
        const char* json;
        std::uint16_t code;
        std::uint32_t argument;
    };
    // Volume ends at 0 and 255, seek up to the largest 32-bit signed value, and a large jump index
    // all pass. restartPc's boolean becomes argument 1 or 0. The last case shows that key order,
    // surrounding whitespace and unknown extra keys do not matter.
    const Case cases[] = {
        {R"({"cmd":"play"})", CMD_PLAY, 0},
        {R"({"cmd":"pause"})", CMD_PAUSE, 0},
        {R"({"cmd":"stop"})", CMD_STOP, 0},
        {R"({"cmd":"next"})", CMD_NEXT, 0},
        {R"({"cmd":"previous"})", CMD_PREVIOUS, 0},
        {R"({"cmd":"shuffle"})", CMD_TOGGLE_SHUFFLE, 0},
        {R"({"cmd":"repeat"})", CMD_TOGGLE_REPEAT, 0},
        {R"({"cmd":"restartPlayer"})", CMD_RESTART_PLAYER, 0},
        {R"({"cmd":"closePlayer"})", CMD_CLOSE_PLAYER, 0},
        {R"({"cmd":"shutdownPc"})", CMD_SHUTDOWN_PC, 0},
        {R"({"cmd":"restartPc","startPlayer":true})", CMD_RESTART_PC, 1},
        {R"({"cmd":"restartPc","startPlayer":false})", CMD_RESTART_PC, 0},
        {R"({"cmd":"volume","value":0})", CMD_SET_VOLUME, 0},
        {R"({"cmd":"volume","value":255})", CMD_SET_VOLUME, 255},
        {R"({"cmd":"seek","value":61000})", CMD_SEEK, 61000},
        {R"({"cmd":"seek","value":2147483647})", CMD_SEEK, 2147483647},
        {R"({"cmd":"jump","value":99999})", CMD_PLAY_ENTRY, 99999},
        {R"( { "value" : 3 , "cmd" : "jump", "extra": [1, 2] } )", CMD_PLAY_ENTRY, 3},
    };
    // Each case checks the kind as well as the packet, because a hello or start request also
    // parses successfully but carries no command.
    for (const Case& c : cases) {
        const auto message = ParseWebMessage(c.json);
        ASSERT_TRUE(message) << c.json;
        EXPECT_EQ(message->kind, WebMessageKind::Command) << c.json;
        EXPECT_EQ(message->command.code, c.code) << c.json;
        EXPECT_EQ(message->command.argument, c.argument) << c.json;
    }
}

// The token passes through as text, with no format check here. startPlayer is its own kind rather
// than a command packet, which is why the door calls StartPlayer instead of Command for it.
TEST(WebJson, TheTokenAndTheStartRequestAreTheirOwnKinds) {
    const auto hello = ParseWebMessage(R"({"token":"00112233445566778899aabbccddeeff"})");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->kind, WebMessageKind::Hello);
    EXPECT_EQ(hello->token, "00112233445566778899aabbccddeeff");
    const auto start = ParseWebMessage(R"({"cmd":"startPlayer"})");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->kind, WebMessageKind::StartPlayer);
}

// Command names are case-sensitive. Volume must be an integer from 0 to 255 and seek must fit a
// signed 32-bit value. Numbers given as strings or fractions are refused, and restartPc needs a
// real boolean. A token must be a string and may not share a message with a command.
TEST(WebJson, AnythingElseIsRefused) {
    const std::string tooLong =
        R"({"cmd":"play","pad":")" + std::string(MAX_WEB_MESSAGE, 'x') + "\"}";
    const char* cases[] = {
        "",
        "play",
        "{",
        "[]",
        R"(["play"])",
        "null",
        "42",
        R"({})",
        R"({"cmd":"Play"})",
        R"({"cmd":"getPlaylist"})",  // the page fetches it; no stream on a socket
        R"({"cmd":"launch"})",
        R"({"cmd":7})",
        R"({"cmd":"volume"})",
        R"({"cmd":"volume","value":256})",
        R"({"cmd":"volume","value":-1})",
        R"({"cmd":"volume","value":1.5})",
        R"({"cmd":"volume","value":"10"})",
        R"({"cmd":"seek","value":2147483648})",
        R"({"cmd":"seek","value":1e300})",
        R"({"cmd":"jump","value":null})",
        R"({"cmd":"restartPc"})",
        R"({"cmd":"restartPc","startPlayer":1})",
        R"({"token":42})",
        R"({"token":"x","cmd":"play"})",
    };
    // A message is refused as a whole when it is not exactly one JSON object of a known shape.
    for (const char* json : cases)
        EXPECT_FALSE(ParseWebMessage(json)) << json;
    // The padding alone is MAX_WEB_MESSAGE bytes, so the whole text exceeds the limit even though
    // it is otherwise a valid play command.
    EXPECT_FALSE(ParseWebMessage(tooLong));
    // The length 19 keeps the bytes after the NUL: 14 for the object, then the NUL and "junk". The
    // parser must therefore look at the full length rather than stop at the terminator.
    EXPECT_FALSE(ParseWebMessage(std::string("{\"cmd\":\"play\"}\0junk", 19)));
}

// The expected numbers come from the sample record, except the overridden state and volume; the
// paused state is sent as its numeric code, 3. The title literal is split after \xDF because a hex
// escape would otherwise swallow the following 'e', which is also a hex digit.
TEST(WebJson, StatusCarriesEveryFieldWithTextsInUtf8) {
    StatusRecord record = test::SampleStatusRecord();
    record.playState = PLAYSTATE_PAUSED;
    record.volume = 200;
    // Texts that JSON must escape, and the code page's own characters.
    record.title =
        "Stra\xDF"
        "enbahn";                           // windows-1252
    record.artist = "Frau M\xFCller \x80";  // ü and the euro sign
    record.fileName = "C:\\Musik\\\"quoted\".mp3";
    const QJsonObject status = Object(StatusJson(record));
    EXPECT_EQ(status["type"].toString(), "status");
    EXPECT_TRUE(status["player"].toBool());
    EXPECT_EQ(status["sampleRate"].toInt(), 44);
    EXPECT_EQ(status["bitrate"].toInt(), 192);
    EXPECT_EQ(status["channels"].toInt(), 2);
    EXPECT_EQ(status["length"].toInt(), 245);
    EXPECT_EQ(status["position"].toInt(), 61);
    EXPECT_EQ(status["count"].toInt(), 12);
    EXPECT_EQ(status["index"].toInt(), 3);
    EXPECT_EQ(status["state"].toInt(), 3);
    EXPECT_TRUE(status["shuffle"].toBool());
    EXPECT_FALSE(status["repeat"].toBool());
    EXPECT_EQ(status["volume"].toInt(), 200);
    EXPECT_EQ(status["title"].toString(), QString::fromUtf8("Straßenbahn"));
    EXPECT_EQ(status["artist"].toString(), QString::fromUtf8("Frau Müller €"));
    EXPECT_EQ(status["file"].toString(), QString::fromUtf8("C:\\Musik\\\"quoted\".mp3"));
}

// Quotes, backslashes, a tab and raw control bytes must all be escaped so the array still parses.
// \xE4 shows that titles are converted from windows-1252, the empty title stays an empty string,
// and order is kept.
TEST(WebJson, PlaylistIsAnArrayOfUtf8TitlesInOrder) {
    const std::string json =
        PlaylistJson({"Eins", "", "K\xE4se", "\"Zitat\" \\ C:\\Musik", "Tab\there\x01\x1F"});
    QJsonParseError error{};
    const QJsonArray titles =
        QJsonDocument::fromJson(QByteArray::fromStdString(json), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
    ASSERT_EQ(titles.size(), 5);
    EXPECT_EQ(titles[0].toString(), "Eins");
    EXPECT_EQ(titles[1].toString(), "");
    EXPECT_EQ(titles[2].toString(), QString::fromUtf8("Käse"));
    EXPECT_EQ(titles[3].toString(), "\"Zitat\" \\ C:\\Musik");
    EXPECT_EQ(titles[4].toString(), QString("Tab\there\x01\x1F"));
    // An empty list gives an empty array, not null or an empty string.
    EXPECT_EQ(PlaylistJson({}), "[]");
}

// DeniedJson carries the given status code, WelcomeJson(false) names the launcher as the server,
// and PlayerDownJson reports the player as absent.
TEST(WebJson, SmallMessagesNameWhatHappened) {
    EXPECT_EQ(Object(DeniedJson(429))["code"].toInt(), 429);
    EXPECT_EQ(Object(WelcomeJson(false))["server"].toString(), "launcher");
    EXPECT_FALSE(Object(PlayerDownJson())["player"].toBool());
}

}  // namespace
}  // namespace zorva
