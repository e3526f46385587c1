#pragma once
// The player on the session bus as org.mpris.MediaPlayer2.zorva (the
// MediaPlayer2 and Player interfaces), so desktop media keys, playerctl and
// other remotes drive the same player the handheld drives. It listens to
// the player, so every change, whoever made it, reaches the bus as
// PropertiesChanged, and a jump within the playing track as Seeked.
// User-interface thread only.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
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
// A file:// URL with every byte of the path percent-encoded but the
// unreserved ones and '/', so a name that is not UTF-8 keeps its bytes.
QString MprisFileUrl(const std::string& path);
// Why the bus may not write `value` to the Player property `name` (its
// type, or a value the interface does not allow); nullopt when it may.
std::optional<QString> MprisWriteProblem(const QString& name, const QVariant& value);

class MprisService : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    explicit MprisService(Player& player, QObject* parent = nullptr);
    ~MprisService() override;

    void SetWindowActions(std::function<void()> raise, std::function<void()> quit);
    // Puts the player on the bus; a line saying why not, or nullopt.
    std::optional<std::string> Register(QDBusConnection bus = QDBusConnection::sessionBus());

    Player& Model() { return player_; }
    void Raise();
    void Quit();
    bool CanRaise() const { return static_cast<bool>(raise_); }
    // A seek that MPRIS asked for; the bus learns of it by Seeked.
    void SeekTo(std::chrono::milliseconds position);
    // Answers the call being handled with an error instead of its reply.
    void Refuse(QDBusError::ErrorType type, const QString& message);

signals:
    void Seeked(qlonglong position);

private:
    void PlayerChanged(PlayerAspects what);
    QVariantMap PlayerProperties() const;

    Player& player_;
    std::function<void()> raise_;
    std::function<void()> quit_;
    QDBusConnection bus_{QString()};
    bool registered_ = false;
    QVariantMap sent_;  // the Player interface's properties as last announced
    int lastIndex_ = -1;
    PlayState lastState_ = PlayState::Stopped;
};

}  // namespace zorva
