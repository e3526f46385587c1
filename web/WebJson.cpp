/*
 * Translates between the page's JSON and the program's records. ParseWebMessage turns one socket
 * message into a hello carrying a token, a start-player request, or a CommandPacket. The other
 * functions build compact JSON strings for status, welcome, denial and the playlist. Commands are
 * looked up by name in two tables: PLAIN_COMMANDS carry value 0, while VALUE_COMMANDS need a whole
 * number up to a highest value set per command; restartPc carries a boolean instead. An unknown
 * name, a wrong type or an out-of-range value yields nullopt. Text from the player is converted
 * from ANSI to UTF-8 before it is written.
 */
#include "web/WebJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "protocol/AnsiText.h"
#include "protocol/MessageCodes.h"

namespace zorva {

namespace {

// The commands that carry no value, by the page's names.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 10> PLAIN_COMMANDS{{
    {"play", CMD_PLAY},
    {"pause", CMD_PAUSE},
    {"stop", CMD_STOP},
    {"next", CMD_NEXT},
    {"previous", CMD_PREVIOUS},
    {"shuffle", CMD_TOGGLE_SHUFFLE},
    {"repeat", CMD_TOGGLE_REPEAT},
    {"restartPlayer", CMD_RESTART_PLAYER},
    {"closePlayer", CMD_CLOSE_PLAYER},
    {"shutdownPc", CMD_SHUTDOWN_PC},
}};

// highest is the largest value WholeNumber accepts for that command.
struct ValueCommand {
    std::string_view name;
    std::uint16_t code;
    double highest;
};
// Volume runs from 0 to 255; seek and jump go up to the int32 maximum, so every accepted value
// fits the uint32 cast.
constexpr std::array<ValueCommand, 3> VALUE_COMMANDS{{
    {"volume", CMD_SET_VOLUME, 255},
    {"seek", CMD_SEEK, std::numeric_limits<std::int32_t>::max()},
    {"jump", CMD_PLAY_ENTRY, std::numeric_limits<std::int32_t>::max()},
}};

QString Text(const std::string& ansi) {
    return QString::fromStdString(AnsiToUtf8(ansi));
}

std::string Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Example: 3.0 gives 3, while 3.5, -1, the string "3", or 256 for volume give nullopt; a NaN fails
// the negated range test.
std::optional<std::uint32_t> WholeNumber(const QJsonValue& value, double highest) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= 0 && number <= highest) || std::floor(number) != number)
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::optional<WebMessage> ParseCommand(const QJsonObject& object) {
    // A missing or non-string cmd yields an empty name, which matches nothing and ends in nullopt.
    const QString name = object.value(QStringLiteral("cmd")).toString();
    const std::string command = name.toStdString();
    WebMessage message;
    if (command == "startPlayer") {
        // startPlayer is a message kind of its own and carries no CommandPacket.
        message.kind = WebMessageKind::StartPlayer;
        return message;
    }
    for (const auto& [plainName, code] : PLAIN_COMMANDS) {
        if (command == plainName) {
            // Plain commands always carry the value 0.
            message.command = {code, 0};
            return message;
        }
    }
    for (const ValueCommand& valued : VALUE_COMMANDS) {
        if (command == valued.name) {
            const auto value = WholeNumber(object.value(QStringLiteral("value")), valued.highest);
            if (!value)
                return std::nullopt;
            message.command = {valued.code, *value};
            return message;
        }
    }
    if (command == "restartPc") {
        const QJsonValue again = object.value(QStringLiteral("startPlayer"));
        // The flag must be a real JSON boolean; true becomes 1 and false becomes 0.
        if (!again.isBool())
            return std::nullopt;
        message.command = {CMD_RESTART_PC, again.toBool() ? 1u : 0u};
        return message;
    }
    return std::nullopt;
}

}  // namespace

std::optional<WebMessage> ParseWebMessage(std::string_view text) {
    // Oversized text is refused before any parsing work is done.
    if (text.size() > MAX_WEB_MESSAGE)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // The presence of "token" alone makes a message a hello, and a message carrying both token and
    // cmd is refused, so one message cannot both pair and command.
    if (object.contains(QStringLiteral("token"))) {
        const QJsonValue token = object.value(QStringLiteral("token"));
        if (!token.isString() || object.contains(QStringLiteral("cmd")))
            return std::nullopt;
        WebMessage message;
        message.kind = WebMessageKind::Hello;
        message.token = token.toString().toStdString();
        return message;
    }
    return ParseCommand(object);
}

std::string StatusJson(const StatusRecord& record) {
    return Compact({
        {"type", "status"},
        {"player", true},
        {"video", record.videoState},
        {"sampleRate", record.sampleRate},
        {"bitrate", record.bitrate},
        {"channels", record.channels},
        {"length", record.trackLength},
        {"position", record.position},
        {"count", record.playlistLength},
        {"index", record.playlistIndex},
        {"state", record.playState},
        {"shuffle", record.shuffle != 0},
        {"repeat", record.repeat != 0},
        {"volume", record.volume},
        {"title", Text(record.title)},
        {"artist", Text(record.artist)},
        {"file", Text(record.fileName)},
    });
}

std::string PlayerDownJson() {
    return Compact({{"type", "status"}, {"player", false}});
}

std::string WelcomeJson(bool playerRuns) {
    return Compact({{"type", "welcome"}, {"server", playerRuns ? "plugin" : "launcher"}});
}

std::string DeniedJson(int code) {
    return Compact({{"type", "denied"}, {"code", code}});
}

std::string PlaylistJson(const std::vector<std::string>& ansiTitles) {
    // Written directly: through QJsonArray the 100,000-entry list took ten
    // times as long.
    static constexpr char HEX[] = "0123456789abcdef";
    std::string json = "[";
    // The reservation assumes about 48 bytes per title, which avoids most regrowth on large lists.
    json.reserve(ansiTitles.size() * 48);
    for (const std::string& title : ansiTitles) {
        // json is "[" until the first title is written, so every title but the first is preceded
        // by a comma.
        if (json.size() > 1)
            json += ',';
        json += '"';
        for (const char c : AnsiToUtf8(title)) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                json += '\\';
                json += c;
            } else if (byte < 0x20) {
                json += "\\u00";
                json += HEX[byte >> 4];
                json += HEX[byte & 0x0F];
            } else {
                json += c;
            }
        }
        json += '"';
    }
    json += ']';
    return json;
}

}  // namespace zorva
