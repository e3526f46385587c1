/*
 * Puts the player on the session bus through MPRIS. The free functions turn player values into
 * MPRIS form: volume 0-255 to 0.0-1.0, milliseconds to microseconds, state to a status word, an
 * index to a track path. MprisService creates the root and player adaptors as its children, and
 * they read and drive the player through Model(). On each Player::changed it rebuilds the Player
 * properties, compares them with sent_ and announces only the differences as PropertiesChanged,
 * plus Seeked for a jump within the same track. Nothing reaches the bus until Register has
 * succeeded.
 */
#include "player/MprisService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "player/MprisAdaptors.h"

namespace zorva {
namespace {

constexpr const char* PLAYER_INTERFACE = "org.mpris.MediaPlayer2.Player";

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The bus speaks microseconds.
qlonglong Microseconds(std::chrono::milliseconds time) {
    // Exact widening: 1500 ms becomes 1500000 µs.
    return std::chrono::microseconds{time}.count();
}

std::chrono::milliseconds FromMicroseconds(qlonglong microseconds) {
    // duration_cast truncates toward zero, so 1999 µs becomes 1 ms and -1500 µs becomes -1 ms.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::microseconds{microseconds});
}

}  // namespace

double MprisVolume(int volume) {
    // Out-of-range values are clamped first: 128 gives about 0.502, and 300 gives 1.0.
    return std::clamp(volume, 0, 255) / 255.0;
}

int VolumeFromMpris(double volume) {
    // NaN and infinity give 0; clamp and lround are never applied to them.
    if (!std::isfinite(volume))
        return 0;
    // 0.5 × 255 = 127.5 rounds to 128, and -0.2 clamps to 0.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 255.0));
}

QString MprisPlaybackStatus(PlayState state) {
    switch (state) {
        case PlayState::Playing:
            return QStringLiteral("Playing");
        case PlayState::Paused:
            return QStringLiteral("Paused");
        case PlayState::Stopped:
            // Falls through to the shared return, so "Stopped" is also the answer for any value
            // outside the three named states.
            break;
    }
    return QStringLiteral("Stopped");
}

QDBusObjectPath MprisTrackId(int index) {
    // Index 3 gives /org/zorva/track/3; SetPosition accepts a seek only when the caller sends back
    // exactly this path for the playing track.
    return QDBusObjectPath(QStringLiteral("/org/zorva/track/%1").arg(index));
}

QVariantMap MprisMetadata(const PlayerStatus& status) {
    QVariantMap metadata;
    if (status.count == 0)
        return metadata;
    // When nothing plays (playingIndex below 0), the entry at status.index is described instead,
    // so a stopped player still reports a track.
    const int index = status.playingIndex >= 0 ? status.playingIndex : status.index;
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(MprisTrackId(index)));
    metadata.insert(QStringLiteral("mpris:length"),
                    QVariant::fromValue<qlonglong>(Microseconds(status.length)));
    metadata.insert(QStringLiteral("xesam:title"), Text(status.title));
    if (!status.artist.empty())
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{Text(status.artist)});
    if (!status.album.empty())
        metadata.insert(QStringLiteral("xesam:album"), Text(status.album));
    if (!status.path.empty())
        metadata.insert(QStringLiteral("xesam:url"),
                        QUrl::fromLocalFile(Text(DisplayText(status.path))).toString());
    return metadata;
}

MprisService::MprisService(Player& player, QObject* parent) : QObject(parent), player_(player) {
    // Both adaptors are children of the service; registerObject with ExportAdaptors in Register is
    // what puts them on the bus.
    new MprisRootAdaptor(this);
    auto* playerAdaptor = new MprisPlayerAdaptor(this);
    // Re-emits the service's Seeked on the player adaptor, so the signal goes out on the Player
    // interface.
    connect(this, &MprisService::Seeked, playerAdaptor, &MprisPlayerAdaptor::Seeked);
    const PlayerStatus status = player_.Status();
    // Baseline for PlayerChanged; without it the first change could not tell whether the track was
    // the same one.
    lastIndex_ = status.playingIndex;
    lastState_ = status.state;
    connect(&player_, &Player::changed, this, &MprisService::PlayerChanged);
}

MprisService::~MprisService() {
    // Only undoes a successful Register; an unregistered service never touched the bus.
    if (!registered_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(MPRIS_PATH));
    bus.unregisterService(QString::fromLatin1(MPRIS_SERVICE));
}

void MprisService::SetWindowActions(std::function<void()> raise, std::function<void()> quit) {
    raise_ = std::move(raise);
    quit_ = std::move(quit);
}

std::optional<std::string> MprisService::Register() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return "kein D-Bus-Sitzungsbus, Fernbedienung über MPRIS aus";
    if (!bus.registerObject(QString::fromLatin1(MPRIS_PATH), this, QDBusConnection::ExportAdaptors))
        return "MPRIS-Objekt nicht registriert: " + bus.lastError().message().toStdString();
    // If the name is taken, the object registered above is removed again, so a failed Register
    // leaves nothing behind.
    if (!bus.registerService(QString::fromLatin1(MPRIS_SERVICE))) {
        bus.unregisterObject(QString::fromLatin1(MPRIS_PATH));
        return std::string("Busname ") + MPRIS_SERVICE +
               " ist vergeben: " + bus.lastError().message().toStdString();
    }
    registered_ = true;
    // Snapshot at registration; the first PropertiesChanged then carries only what has changed
    // since this point.
    sent_ = PlayerProperties();
    return std::nullopt;
}

void MprisService::Raise() {
    if (raise_)
        raise_();
}

void MprisService::Quit() {
    if (quit_)
        quit_();
}

void MprisService::SeekTo(std::chrono::milliseconds position) {
    // The bus learns where it landed from the player's change.
    player_.Seek(std::max(position, std::chrono::milliseconds{0}));
}

QVariantMap MprisService::PlayerProperties() const {
    const PlayerStatus status = player_.Status();
    // Every Can* property follows this one flag, matching HasEntries on the adaptor.
    const bool any = status.count > 0;
    return {
        {QStringLiteral("PlaybackStatus"), MprisPlaybackStatus(status.state)},
        {QStringLiteral("LoopStatus"),
         status.repeat ? QStringLiteral("Playlist") : QStringLiteral("None")},
        {QStringLiteral("Shuffle"), status.shuffle},
        {QStringLiteral("Metadata"), MprisMetadata(status)},
        {QStringLiteral("Volume"), MprisVolume(status.volume)},
        {QStringLiteral("CanGoNext"), any},
        {QStringLiteral("CanGoPrevious"), any},
        {QStringLiteral("CanPlay"), any},
        {QStringLiteral("CanPause"), any},
        {QStringLiteral("CanSeek"), any},
    };
}

void MprisService::PlayerChanged(PlayerAspects what) {
    const PlayerStatus status = player_.Status();
    // A new track starts at 0 as expected; only a jump within the one that
    // plays on is a seek to the bus.
    const bool jumped = what.testFlag(PlayerAspect::Position) &&
                        status.state != PlayState::Stopped && lastState_ != PlayState::Stopped &&
                        status.playingIndex == lastIndex_;
    // Updated even while unregistered, so a later jump is judged against the true last state.
    lastIndex_ = status.playingIndex;
    lastState_ = status.state;
    if (!registered_)
        return;
    if (jumped)
        emit Seeked(Microseconds(status.position));

    const QVariantMap now = PlayerProperties();
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it) {
        // A key missing from sent_ yields an invalid QVariant, so a key seen for the first time
        // always counts as changed.
        if (sent_.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    sent_ = now;
    // A change that alters none of these properties (a bare position update, say) sends nothing.
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(MPRIS_PATH), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // Arguments in PropertiesChanged order: interface name, changed values, then an empty
    // invalidated list.
    signal << QString::fromLatin1(PLAYER_INTERFACE) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

bool MprisRootAdaptor::CanRaise() const {
    return service_->CanRaise();
}

void MprisRootAdaptor::Raise() {
    service_->Raise();
}

void MprisRootAdaptor::Quit() {
    service_->Quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::PlaybackStatus() const {
    return MprisPlaybackStatus(service_->Model().Status().state);
}

QString MprisPlayerAdaptor::LoopStatus() const {
    return service_->Model().Status().repeat ? QStringLiteral("Playlist") : QStringLiteral("None");
}

void MprisPlayerAdaptor::SetLoopStatus(const QString& status) {
    // The player repeats the whole list or nothing; "Track" is the nearer
    // of the two to repeating.
    service_->Model().SetRepeat(status != QStringLiteral("None"));
}

bool MprisPlayerAdaptor::Shuffle() const {
    return service_->Model().Status().shuffle;
}

void MprisPlayerAdaptor::SetShuffle(bool on) {
    service_->Model().SetShuffle(on);
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
    return MprisMetadata(service_->Model().Status());
}

double MprisPlayerAdaptor::Volume() const {
    return MprisVolume(service_->Model().Status().volume);
}

void MprisPlayerAdaptor::SetVolume(double volume) {
    service_->Model().SetVolume(VolumeFromMpris(volume));
}

qlonglong MprisPlayerAdaptor::Position() const {
    return Microseconds(service_->Model().Status().position);
}

bool MprisPlayerAdaptor::HasEntries() const {
    return service_->Model().Count() > 0;
}

void MprisPlayerAdaptor::Next() {
    service_->Model().Next();
}

void MprisPlayerAdaptor::Previous() {
    service_->Model().Previous();
}

void MprisPlayerAdaptor::Pause() {
    // Only a playing player is toggled; toggling from Paused would resume it instead.
    if (service_->Model().Status().state == PlayState::Playing)
        service_->Model().TogglePause();
}

void MprisPlayerAdaptor::PlayPause() {
    // From Stopped, Play starts the track; otherwise the toggle flips between playing and paused.
    if (service_->Model().Status().state == PlayState::Stopped)
        service_->Model().Play();
    else
        service_->Model().TogglePause();
}

void MprisPlayerAdaptor::Stop() {
    service_->Model().Stop();
}

void MprisPlayerAdaptor::Play() {
    // Already playing: nothing is done, so a second Play does not restart the track.
    if (service_->Model().Status().state != PlayState::Playing)
        service_->Model().Play();
}

void MprisPlayerAdaptor::Seek(qlonglong offset) {
    const PlayerStatus status = service_->Model().Status();
    // The offset is relative and may be negative; SeekTo then raises anything below zero to 0.
    if (status.state == PlayState::Stopped)
        return;
    service_->SeekTo(status.position + FromMicroseconds(offset));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    const PlayerStatus status = service_->Model().Status();
    // A position meant for another track, or outside this one, is ignored.
    if (status.playingIndex < 0 || trackId != MprisTrackId(status.playingIndex) || position < 0 ||
        position > Microseconds(status.length))
        return;
    // The bounds were checked in microseconds above, so this conversion cannot yield a negative
    // target.
    service_->SeekTo(FromMicroseconds(position));
}

void MprisPlayerAdaptor::OpenUri(const QString&) {
    // No URI schemes are offered (SupportedUriSchemes is empty).
}

}  // namespace zorva
