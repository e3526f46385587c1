// zorva-change-latency: how long a change of the player takes to reach a
// connected handheld, for each way the player can change. The real player
// (PlayerApp, with its window offscreen) and the real gen_Zorva.so run in
// this process, with MPRIS on a private session bus; a plain client on
// loopback reads the status records. Every figure is the time from the
// change to the record that shows it, on one steady clock.
//
//   zorva-change-latency [--engine clock|mpv] [--runs N]
//
// Prints a Markdown table of the median and the maximum per source. Not part
// of ctest: speed is shown here, never by timed tests.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/CrossThreadCall.h"
#include "platform/qt/TerminationSignals.h"
#include "player/MainWindow.h"
#include "player/OpenRequests.h"
#include "player/PlayerApp.h"
#include "player/WindowRegistry.h"
#include "protocol/MessageCodes.h"
#include "protocol/StatusRecord.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PluginSettings.h"
#include "tests/support/TestWorld.h"
#include "tools/sample-audio/SampleAudio.h"

namespace zorva {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char MPRIS_PLAYER[] = "org.mpris.MediaPlayer2.Player";
constexpr std::chrono::milliseconds TRACK_LENGTH = 240s;
// How far before its end a track is put to see it end by itself.
constexpr std::chrono::milliseconds BEFORE_END = 700ms;
constexpr auto RECORD_WAIT = 10s;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The driver: everything here runs on its own thread, as a handheld and a
// desktop remote would, except the window's button, which is pressed on the
// player's user-interface thread.
class Driver {
public:
    Driver(std::uint16_t port, const QString& busAddress) : port_(port), busAddress_(busAddress) {}

    // Source name -> latencies in ms; empty on failure (said on stderr).
    std::map<std::string, std::vector<double>> Run(int runs);

private:
    bool Fail(const std::string& what) {
        std::fprintf(stderr, "zorva-change-latency: %s\n", what.c_str());
        return false;
    }
    // Reads records until one shows `wanted`; when it arrived.
    std::optional<Clock::time_point> Await(const std::function<bool(const StatusRecord&)>& wanted) {
        const auto deadline = Clock::now() + RECORD_WAIT;
        while (Clock::now() < deadline) {
            const auto packet = client_.ReadUntil(
                PKT_STATUS, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
            if (!packet)
                break;
            const auto arrived = Clock::now();
            StatusRecord record;
            if (ParseStatusPayload(packet->payload.data(),
                                   static_cast<std::uint16_t>(packet->payload.size()),
                                   record) != STATUS_FIELD_COUNT)
                continue;
            last_ = record;
            if (wanted(record))
                return arrived;
        }
        return std::nullopt;
    }
    // The time a call that makes a change went out.
    Clock::time_point Before(const std::function<bool()>& call) {
        const auto at = Clock::now();
        if (!call())
            callFailed_ = true;
        return at;
    }
    // One sample: `change` makes the change and says when it happened.
    bool Measure(const std::string& source, const std::function<Clock::time_point()>& change,
                 const std::function<bool(const StatusRecord&)>& wanted) {
        const Clock::time_point at = change();
        if (callFailed_)
            return false;
        const auto arrived = Await(wanted);
        if (!arrived)
            return Fail("no record showed the change: " + source);
        samples_[source].push_back(Milliseconds(*arrived - at));
        return true;
    }
    bool Mpris(const QString& interface, const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.mpris.MediaPlayer2.zorva"),
            QStringLiteral("/org/mpris/MediaPlayer2"), interface, method);
        call.setArguments(arguments);
        const QDBusMessage reply = bus_->call(call, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage ||
               Fail("MPRIS " + method.toStdString() + ": " + reply.errorMessage().toStdString());
    }
    bool PlayerCall(const char* method, const QVariantList& arguments = {}) {
        return Mpris(QString::fromLatin1(MPRIS_PLAYER), QString::fromLatin1(method), arguments);
    }
    bool SetProperty(const char* name, const QVariant& value) {
        return Mpris(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                     {QString::fromLatin1(MPRIS_PLAYER), QString::fromLatin1(name),
                      QVariant::fromValue(QDBusVariant(value))});
    }
    // The window's own button, clicked on the user-interface thread.
    Clock::time_point ClickInWindow(const QString& tip) {
        std::promise<Clock::time_point> clicked;
        PostToThreadOf(qApp, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<MainWindow*>(widget);
                if (!window)
                    continue;
                for (auto* button : window->findChildren<QToolButton*>()) {
                    if (button->toolTip() == tip) {
                        // Handed over first: the record may arrive while
                        // the click still runs here.
                        clicked.set_value(Clock::now());
                        button->click();
                        return;
                    }
                }
            }
            clicked.set_value(Clock::now());
        });
        return clicked.get_future().get();
    }

    const std::uint16_t port_;
    const QString busAddress_;
    std::optional<QDBusConnection> bus_;
    test::LoopbackPeer client_;
    StatusRecord last_;
    bool callFailed_ = false;
    std::map<std::string, std::vector<double>> samples_;
};

std::map<std::string, std::vector<double>> Driver::Run(int runs) {
    bus_.emplace(QDBusConnection::connectToBus(busAddress_, QStringLiteral("zorva-bench")));
    if (!bus_->isConnected())
        return Fail("no session bus"), samples_;
    const bool greeted = [&] {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (client_.ConnectWhenListening(port_, 200ms) && client_.Read(HELLO_PACKET_SIZE, 3s))
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }();
    if (!greeted)
        return Fail("the plug-in did not greet"), samples_;
    client_.SendCommand(0);  // an unknown code: a record at once
    if (!Await([](const StatusRecord& r) { return r.playState == PLAYSTATE_PLAYING; }))
        return Fail("the player does not play"), samples_;
    // The list wraps, so Next and a track's end always have a next entry.
    if (!SetProperty("LoopStatus", QStringLiteral("Playlist")) ||
        !Await([](const StatusRecord& r) { return r.repeat == 1; }))
        return samples_;
    const HWND window = FindWindowByClass(PLAYER_WINDOW_CLASS);

    const auto state = [](std::int32_t wanted) {
        return [wanted](const StatusRecord& r) { return r.playState == wanted; };
    };
    for (int run = 0; run < runs; ++run) {
        const bool ok =
            Measure(
                "handheld CMD_PAUSE",
                [&] {
                    const auto at = Clock::now();
                    client_.SendCommand(CMD_PAUSE);
                    return at;
                },
                state(PLAYSTATE_PAUSED)) &&
            Measure(
                "player window: pause button",
                [&] { return ClickInWindow(QStringLiteral("Pause (C)")); },
                state(PLAYSTATE_PLAYING)) &&
            Measure(
                "MPRIS Pause", [&] { return Before([&] { return PlayerCall("Pause"); }); },
                state(PLAYSTATE_PAUSED)) &&
            Measure(
                "MPRIS Play", [&] { return Before([&] { return PlayerCall("Play"); }); },
                state(PLAYSTATE_PLAYING)) &&
            [&] {
                const double volume = run % 2 ? 0.3 : 0.6;
                const int expected = static_cast<int>(std::lround(volume * 255));
                return Measure(
                    "MPRIS Volume",
                    [&] { return Before([&] { return SetProperty("Volume", volume); }); },
                    [expected](const StatusRecord& r) { return r.volume == expected; });
            }() &&
            Measure(
                "MPRIS Shuffle",
                [&] { return Before([&] { return SetProperty("Shuffle", true); }); },
                [](const StatusRecord& r) { return r.shuffle == 1; }) &&
            Measure(
                "MPRIS Shuffle",
                [&] { return Before([&] { return SetProperty("Shuffle", false); }); },
                [](const StatusRecord& r) { return r.shuffle == 0; }) &&
            [&] {
                const std::int32_t next = last_.playlistIndex == 0 ? 1 : 0;
                return Measure(
                    "MPRIS Next", [&] { return Before([&] { return PlayerCall("Next"); }); },
                    [next](const StatusRecord& r) {
                        return r.playlistIndex == next && r.playState == PLAYSTATE_PLAYING;
                    });
            }() &&
            [&] {
                // Forward from the start of the new track, then back again.
                for (const int seconds : {20, -20}) {
                    const std::int32_t target = last_.position + seconds;
                    if (!Measure(
                            "seek (MPRIS Seek)",
                            [&] {
                                return Before([&] {
                                    return PlayerCall(
                                        "Seek",
                                        {QVariant::fromValue<qlonglong>(seconds * 1'000'000LL)});
                                });
                            },
                            [target](const StatusRecord& r) {
                                return r.position >= target - 1 && r.position <= target + 3;
                            }))
                        return false;
                }
                return true;
            }() &&
            [&] {
                // Put the track just before its end, then let it run out;
                // its end is where the player's own clock says it is.
                const std::int32_t index = last_.playlistIndex;
                const auto length =
                    std::chrono::milliseconds{SendMessage(window, WM_USER, 2, IPC_GETOUTPUTTIME)};
                const auto near = std::chrono::microseconds{length - BEFORE_END};
                if (!PlayerCall("SetPosition",
                                {QVariant::fromValue(QDBusObjectPath(
                                     QStringLiteral("/org/zorva/track/%1").arg(index))),
                                 QVariant::fromValue<qlonglong>(near.count())}) ||
                    !Await([&](const StatusRecord& r) {
                        return r.playlistIndex == index &&
                               r.position >=
                                   static_cast<std::int32_t>(
                                       std::chrono::floor<std::chrono::seconds>(near).count()) -
                                       1;
                    }))
                    return Fail("the seek before the end did not show");
                // Read once the seek has landed and the clock runs: until
                // then the position is where the seek asked for.
                const auto readPosition = [&] {
                    return std::chrono::milliseconds{
                        SendMessage(window, WM_USER, 0, IPC_GETOUTPUTTIME)};
                };
                const auto asked = readPosition();
                auto position = asked;
                for (const auto until = Clock::now() + RECORD_WAIT;
                     position == asked && Clock::now() < until; position = readPosition())
                    std::this_thread::sleep_for(200us);
                const Clock::time_point end = Clock::now() + (length - position);
                // Watches the player switch to the next entry from here (its
                // queries need no user-interface thread), to tell the engine's
                // part from ours.
                Clock::time_point switched;
                do {
                    std::this_thread::sleep_for(200us);
                    switched = Clock::now();
                } while (SendMessage(window, WM_USER, 0, IPC_GETLISTPOS) == index &&
                         switched < end + RECORD_WAIT);
                if (!Measure(
                        "track ends by itself", [&] { return end; },
                        [index](const StatusRecord& r) {
                            return r.playlistIndex != index && r.playState == PLAYSTATE_PLAYING;
                        }))
                    return false;
                samples_["of which: the end to the player's switch"].push_back(
                    Milliseconds(switched - end));
                samples_["of which: the switch to the record"].push_back(
                    samples_["track ends by itself"].back() - Milliseconds(switched - end));
                return true;
            }();
        if (!ok)
            return {};
    }
    return samples_;
}

struct Figures {
    double minimum = 0;  // below 0: the record came before the change
    double median = 0;
    double maximum = 0;
};

Figures Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return {values.front(), n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2,
            values.back()};
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

int Usage() {
    std::fputs("usage: zorva-change-latency [--engine clock|mpv] [--runs N]\n", stderr);
    return 2;
}

}  // namespace
}  // namespace zorva

int main(int argc, char** argv) {
    using namespace zorva;
    std::string engine = "clock";
    int runs = 25;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--engine" && i + 1 < argc)
            engine = argv[++i];
        else if (argument == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            return Usage();
    }
    if ((engine != "clock" && engine != "mpv") || runs < 1)
        return Usage();

    // A world of its own: settings, state and runtime folder, a session bus.
    test::IsolatedEnvironment world;
    test::ChildProcess bus("/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    for (int i = 0; i < 100 && bus.Stdout().find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(50ms);
    const std::string address = bus.Stdout().substr(0, bus.Stdout().find('\n'));
    if (address.empty()) {
        std::fprintf(stderr, "zorva-change-latency: dbus-daemon did not start\n");
        return 1;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::uint16_t port = test::FreeTcpPort();
    test::WritePluginSettings(port);
    const std::string music = world.Dir().File("music");
    std::filesystem::create_directories(music);
    for (const char* name : {"Erste", "Zweite"}) {
        WriteTaggedWav(music + "/" + name + ".wav", {name, "Bench", {}, WavTagKind::Id3v2},
                       {static_cast<int>(TRACK_LENGTH.count()), 8000, 1, 440});
    }

    PlayerOptions options;
    options.engine = engine;
    options.audioOutput = "null";
    options.pluginDir = test::BinDir() + "/plugins";
    options.statePath = world.Dir().File("player-state.json");
    options.sources = {music};

    std::map<std::string, std::vector<double>> samples;
    {
        QApplication app(argc, argv);
        TerminationSignals termination;
        OpenRequestServer requests;  // not listening: nothing asks this player to open files
        PlayerApp player(options, test::BinDir(), termination, requests);
        std::thread driver([&] {
            samples = Driver(port, QString::fromStdString(address)).Run(runs);
            PostToThreadOf(qApp, [] { QCoreApplication::exit(0); });
        });
        player.Exec();
        driver.join();
    }
    if (samples.empty())
        return 1;

    std::printf("Engine: %s%s; %d runs; load average before: %s\n\n", engine.c_str(),
                engine == "mpv" ? " (libmpv, null output)" : "", runs, LoadAverage().c_str());
    std::printf("| change | samples | minimum | median | maximum |\n|---|---|---|---|---|\n");
    for (const char* source :
         {"handheld CMD_PAUSE", "player window: pause button", "MPRIS Pause", "MPRIS Play",
          "MPRIS Volume", "MPRIS Shuffle", "MPRIS Next", "seek (MPRIS Seek)",
          "track ends by itself", "of which: the end to the player's switch",
          "of which: the switch to the record"}) {
        const auto& values = samples[source];
        if (values.empty())
            continue;
        const Figures figures = Summarise(values);
        std::printf("| %s | %zu | %.2f ms | %.2f ms | %.2f ms |\n", source, values.size(),
                    figures.minimum, figures.median, figures.maximum);
    }
    return 0;
}
