#include "player/PlayerState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace zorva {
namespace {

constexpr int STATE_FORMAT = 1;

}  // namespace

std::string DefaultStatePath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state && *state == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/state";
    }
    return base + "/zorva/player-state.json";
}

std::optional<SavedState> LoadState(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (root.value("format").toInt() != STATE_FORMAT)
        return std::nullopt;
    SavedState state;
    for (const QJsonValue& item : root.value("files").toArray()) {
        if (item.isString())
            state.files.push_back(item.toString().toStdString());
    }
    state.index = root.value("index").toInt(0);
    state.position = std::chrono::milliseconds{root.value("positionMs").toInteger(0)};
    state.volume = std::clamp(root.value("volume").toInt(DEFAULT_VOLUME), 0, 255);
    state.shuffle = root.value("shuffle").toBool(false);
    state.repeat = root.value("repeat").toBool(false);
    return state;
}

bool SaveState(const std::string& path, const SavedState& state) {
    const QString target = QString::fromStdString(path);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    QJsonArray files;
    for (const auto& file : state.files)
        files.append(QString::fromStdString(file));
    QJsonObject root;
    root.insert("format", STATE_FORMAT);
    root.insert("files", files);
    root.insert("index", state.index);
    root.insert("positionMs", static_cast<qint64>(state.position.count()));
    root.insert("volume", state.volume);
    root.insert("shuffle", state.shuffle);
    root.insert("repeat", state.repeat);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return file.commit();
}

SavedState CaptureState(const Player& player) {
    SavedState state;
    state.files = player.Paths();
    const PlayerStatus status = player.Status();
    state.index = status.playingIndex >= 0 ? status.playingIndex : status.index;
    state.position = status.playingIndex >= 0 ? status.position : std::chrono::milliseconds{0};
    state.volume = status.volume;
    state.shuffle = status.shuffle;
    state.repeat = status.repeat;
    return state;
}

}  // namespace zorva
