#pragma once
// The player on the session bus as org.mpris.MediaPlayer2.zorva (the
// MediaPlayer2 and Player interfaces), so desktop media keys, playerctl and
// other remotes drive the same player the handheld drives. It listens to
// the player, so every change, whoever made it, reaches the bus as
// PropertiesChanged, and a jump within the playing track as Seeked.
// User-interface thread only.

#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "player/Player.h"

namespace zorva {

inline constexpr const char* MPRIS_SERVICE = "org.mpris.MediaPlayer2.zorva";
inline constexpr const char* MPRIS_PATH = "/org/mpris/MediaPlayer2";

// MPRIS speaks volume as 0.0-1.0 and time in microseconds.
double MprisVolume(int volume);
int VolumeFromMpris(double volume);
QString MprisPlaybackStatus(PlayState state);
QDBusObjectPath MprisTrackId(int index);
// Empty for an empty playlist.
QVariantMap MprisMetadata(const PlayerStatus& status);

class MprisService : public QObject {
    Q_OBJECT

public:
    explicit MprisService(Player& player, QObject* parent = nullptr);
    ~MprisService() override;

    void SetWindowActions(std::function<void()> raise, std::function<void()> quit);
    // Puts the player on the session bus; a line saying why not, or nullopt.
    std::optional<std::string> Register();

    Player& Model() { return player_; }
    void Raise();
    void Quit();
    bool CanRaise() const { return static_cast<bool>(raise_); }
    // A seek that MPRIS asked for; the bus learns of it by Seeked.
    void SeekTo(std::chrono::milliseconds position);

signals:
    void Seeked(qlonglong position);

private:
    void PlayerChanged(PlayerAspects what);
    QVariantMap PlayerProperties() const;

    Player& player_;
    std::function<void()> raise_;
    std::function<void()> quit_;
    bool registered_ = false;
    QVariantMap sent_;  // the Player interface's properties as last announced
    int lastIndex_ = -1;
    PlayState lastState_ = PlayState::Stopped;
};

}  // namespace zorva
