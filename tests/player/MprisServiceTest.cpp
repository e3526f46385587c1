/*
 * Runs the MPRIS service on a private bus started for the test and talks to it over a second named
 * connection, the way a desktop remote would. SetUp registers the service on the "player"
 * connection; Call, Get and Set send Properties method calls to it from "remote", waiting for each
 * reply while the event loop runs. The tests check that writes outside the MPRIS interface come
 * back as errors and leave the player unchanged, that allowed writes change the player and read
 * back through Get and GetAll, and how file paths become percent-encoded file URLs.
 */
#include "player/MprisService.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include "PlayerTestSupport.h"
#include "tests/support/PrivateBus.h"

namespace zorva {

using namespace std::chrono_literals;
namespace {

// Interface names passed as the first argument of Properties Get, Set and GetAll.
const QString PLAYER = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");

// The service on a bus of the test's own, and a second connection that
// talks to it as a desktop remote would.
class MprisServiceTest : public testing::Test {
protected:
    void SetUp() override {
        // Without a dbus-daemon the fixture is skipped rather than failed.
        if (!test::PrivateBus::Available())
            GTEST_SKIP() << "needs dbus-daemon (scripts/install-deps)";
        ASSERT_TRUE(bus_.Started());
        player_.SetPlaylist(test::FakeEntries({60'000ms, 60'000ms}));
        const QString address = QString::fromStdString(bus_.Address());
        // Register yields nullopt on success; any other value fails the setup.
        mpris_ = std::make_unique<MprisService>(player_);
        ASSERT_EQ(
            mpris_->Register(QDBusConnection::connectToBus(address, QStringLiteral("player"))),
            std::nullopt);
        remote_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("remote")));
        ASSERT_TRUE(remote_->isConnected());
    }

    // Named connections outlive the test unless let go of.
    void TearDown() override {
        // The service and the remote handle are dropped before the named connections are closed,
        // so the next test can reuse both names.
        mpris_.reset();
        remote_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("player"));
        QDBusConnection::disconnectFromBus(QStringLiteral("remote"));
    }

    // The reply, or the error, of one call; the event loop runs meanwhile,
    // so the service on this thread can answer.
    QDBusMessage Call(const QString& method, const QVariantList& arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromLatin1(MPRIS_SERVICE),
                                           QString::fromLatin1(MPRIS_PATH), PROPERTIES, method);
        call.setArguments(arguments);
        return remote_->call(call, QDBus::BlockWithGui);
    }

    QDBusMessage Set(const QString& name, const QVariant& value) {
        // Properties.Set carries its value as a D-Bus variant, hence the QDBusVariant wrapper.
        return Call(QStringLiteral("Set"),
                    {PLAYER, name, QVariant::fromValue(QDBusVariant(value))});
    }

    QVariant Get(const QString& name) {
        const QDBusMessage reply = Call(QStringLiteral("Get"), {PLAYER, name});
        // An error reply, or one with no arguments, gives an invalid QVariant, so comparisons
        // against it fail instead of reading past the list.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    }

    test::PrivateBus bus_;
    test::ManualClock clock_;
    // Declared after clock_, so the clock exists when the engine receives its function.
    Player player_{std::make_unique<ClockEngine>(clock_.Function())};
    std::unique_ptr<MprisService> mpris_;
    std::unique_ptr<QDBusConnection> remote_;
};

TEST_F(MprisServiceTest, WritesOutsideTheInterfaceAreRefusedAndChangeNothing) {
    // Each row is a refused write with the suffix its error name must end with: a wrong type, an
    // unknown or wrongly cased value, an out-of-range rate, a read-only property, an unknown
    // property.
    const struct {
        const char* name;
        QVariant value;
        QString error;
    } rows[] = {
        {"LoopStatus", QStringLiteral("Sideways"), QStringLiteral("InvalidArgs")},
        {"LoopStatus", QString(), QStringLiteral("InvalidArgs")},
        {"LoopStatus", QStringLiteral("playlist"), QStringLiteral("InvalidArgs")},
        {"LoopStatus", 1, QStringLiteral("InvalidArgs")},
        {"Shuffle", 1, QStringLiteral("InvalidArgs")},
        {"Shuffle", QStringLiteral("true"), QStringLiteral("InvalidArgs")},
        {"Volume", 1, QStringLiteral("InvalidArgs")},
        {"Rate", 2.0, QStringLiteral("InvalidArgs")},
        {"Rate", -1.0, QStringLiteral("InvalidArgs")},
        {"Rate", 1, QStringLiteral("InvalidArgs")},
        {"PlaybackStatus", QStringLiteral("Paused"), QStringLiteral("PropertyReadOnly")},
        {"Sideways", true, QStringLiteral("UnknownProperty")},
    };
    // Playing first lets the state check show that no refused Rate write paused the player.
    player_.Play();
    const PlayerStatus before = player_.Status();
    for (const auto& row : rows) {
        const QDBusMessage reply = Set(QString::fromLatin1(row.name), row.value);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage)
            << row.name << " " << row.value.toString().toStdString();
        EXPECT_TRUE(reply.errorName().endsWith(row.error))
            << row.name << ": " << reply.errorName().toStdString();
    }
    const PlayerStatus after = player_.Status();
    EXPECT_EQ(after.repeat, before.repeat);
    EXPECT_EQ(after.shuffle, before.shuffle);
    EXPECT_EQ(after.volume, before.volume);
    EXPECT_EQ(after.state, PlayState::Playing);
    EXPECT_EQ(Get(QStringLiteral("LoopStatus")), QVariant(QStringLiteral("None")));
}

TEST_F(MprisServiceTest, WritesTheInterfaceAllowsTakeEffect) {
    const struct {
        const char* name;
        QVariant value;
        std::function<bool(const PlayerStatus&)> shows;
    } rows[] = {
        {"LoopStatus", QStringLiteral("Playlist"), [](const auto& s) { return s.repeat; }},
        {"LoopStatus", QStringLiteral("None"), [](const auto& s) { return !s.repeat; }},
        // The player repeats the whole list or nothing.
        {"LoopStatus", QStringLiteral("Track"), [](const auto& s) { return s.repeat; }},
        {"Shuffle", true, [](const auto& s) { return s.shuffle; }},
        {"Volume", 0.5, [](const auto& s) { return s.volume == 128; }},
        {"Rate", 1.0, [](const auto& s) { return s.state == PlayState::Playing; }},
        {"Rate", 0.0, [](const auto& s) { return s.state == PlayState::Paused; }},
    };
    // The rows act in order on one player, so each sees the effects of those before it; the last
    // Rate row pauses, which GetAll reports below.
    player_.Play();
    for (const auto& row : rows) {
        const QDBusMessage reply = Set(QString::fromLatin1(row.name), row.value);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << row.name << ": " << reply.errorMessage().toStdString();
        EXPECT_TRUE(row.shows(player_.Status())) << row.name;
    }
    // Playlist, because the Track write was taken as whole-list repeat.
    EXPECT_EQ(Get(QStringLiteral("LoopStatus")), QVariant(QStringLiteral("Playlist")));
    EXPECT_EQ(Get(QStringLiteral("Shuffle")), QVariant(true));
    // Rate reads 1.0 although the last write was 0.0, which paused the player instead of being
    // stored as a rate.
    EXPECT_EQ(Get(QStringLiteral("Rate")), QVariant(1.0));

    const QDBusMessage all = Call(QStringLiteral("GetAll"), {PLAYER});
    ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
    const QVariantMap properties = qdbus_cast<QVariantMap>(all.arguments().first());
    EXPECT_EQ(properties.value(QStringLiteral("PlaybackStatus")),
              QVariant(QStringLiteral("Paused")));
    EXPECT_EQ(properties.value(QStringLiteral("MinimumRate")), QVariant(1.0));
    EXPECT_TRUE(properties.contains(QStringLiteral("Metadata")));
    // The root interface is queried separately from the Player interface.
    const QDBusMessage root =
        Call(QStringLiteral("GetAll"), {QStringLiteral("org.mpris.MediaPlayer2")});
    ASSERT_EQ(root.type(), QDBusMessage::ReplyMessage) << root.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QVariantMap>(root.arguments().first()).value(QStringLiteral("Identity")),
              QVariant(QStringLiteral("Zorva-Player")));
}

TEST(MprisFileUrl, EveryByteButTheUnreservedOnesIsPercentEncoded) {
    // Letters, digits, '-', '_', '.', '~' and the '/' separators stay; each other byte, space,
    // '#', '%' and '?' included, becomes %XX of that byte.
    const std::pair<std::string, QString> rows[] = {
        {"/music/plain-1_2.~wav", QStringLiteral("file:///music/plain-1_2.~wav")},
        {"/music/Grüße aus Köln.wav",
         QStringLiteral("file:///music/Gr%C3%BC%C3%9Fe%20aus%20K%C3%B6ln.wav")},
        // windows-1252 bytes on disk stay the same bytes.
        {"/music/caf\xE9.wav", QStringLiteral("file:///music/caf%E9.wav")},
        {"/m/#1 50%?.wav", QStringLiteral("file:///m/%231%2050%25%3F.wav")},
    };
    for (const auto& [path, url] : rows)
        EXPECT_EQ(MprisFileUrl(path).toStdString(), url.toStdString()) << path;
}

}  // namespace
}  // namespace zorva
