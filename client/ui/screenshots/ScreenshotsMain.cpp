// zorva-client-screenshots DIR: renders the main window offscreen in each
// display state, the menu and the about box to PNG files, so the look can
// be checked by eye. A small player on 127.0.0.1 feeds the real connection;
// the settings live in a temporary store.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "client/core/ConnectionSettings.h"
#include "client/core/WakeOnLan.h"
#include "client/ui/CAboutDialog.h"
#include "client/ui/CMainDialog.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/PendingDeviceServices.h"
#include "common/CSettingsKey.h"
#include "platform/ScriptedPrompter.h"
#include "platform/qt/QtTranslations.h"
#include "protocol/Packet.h"
#include "protocol/StatusRecord.h"

namespace zorva {
namespace {

bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool Save(QWidget& widget, const QString& dir, const char* name) {
    QCoreApplication::processEvents();
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

StatusRecord LongStatus() {
    StatusRecord r;
    r.sampleRate = 44;
    r.bitrate = 320;
    r.channels = 2;
    r.trackLength = 3725;
    r.position = 754;
    r.playlistLength = 1234;
    r.playlistIndex = 416;
    r.playState = 1;
    r.shuffle = 1;
    r.volume = 160;
    r.artist = "Die ausgesprochen lange Kapelle aus K\xF6ln";  // windows-1252
    r.title = "Ein Titel, der viel zu lang f\xFCr eine Zeile ist und deshalb umbricht - Live";
    r.fileName = "C:\\Musik\\Kapelle - Titel.mp3";
    return r;
}

// Accepts clients; greets and sends one status record when told to.
class DemoPlayer {
public:
    DemoPlayer() { server_.listen(QHostAddress::LocalHost); }
    quint16 port() const { return server_.serverPort(); }
    void SetSendStatus(bool send) { sendStatus_ = send; }
    bool Accept() {
        if (!WaitFor([&] { return server_.hasPendingConnections(); })) {
            return false;
        }
        clients_.emplace_back(server_.nextPendingConnection());
        QTcpSocket* client = clients_.back().get();
        const auto hello = EncodeHello(0x5066);
        client->write(reinterpret_cast<const char*>(hello.data()), hello.size());
        if (sendStatus_) {
            std::vector<std::uint8_t> buffer(PACKET_BUFFER_SIZE);
            const auto size = BuildStatusPacket(LongStatus(), buffer);
            client->write(reinterpret_cast<const char*>(buffer.data()), size);
        }
        client->flush();
        return true;
    }

private:
    QTcpServer server_;
    bool sendStatus_ = false;
    std::vector<std::unique_ptr<QTcpSocket>> clients_;
};

CSettingsKey Settings() {
    CSettingsKey key(RootKey::HKEY_CURRENT_USER);
    key.SetKeyPath(CLIENT_KEY_PATH);
    return key;
}

int Run(const QString& dir) {
    ScriptedPrompter prompter;
    PendingPowerPolicy power;
    PendingHardwareKeys keys;
    StoreConnectionSettings settings;
    WakeOnLanSender wakeOnLan(prompter, UdpDestination{0x7F000001u, 9});
    DemoPlayer player;
    Settings().WriteString(u"RemoteHost", u"127.0.0.1");
    Settings().WriteDword(u"RemotePort", player.port());

    CMainDialog dialog({prompter, power, keys, settings, wakeOnLan});
    dialog.OnInitDialog();
    dialog.show();
    bool ok = Save(dialog, dir, "main-no-connection.png");

    // Connecting: the launcher's port is asked in vain, again and again.
    Settings().WriteDword(u"StartWinamp", 1);
    Settings().WriteDword(u"RemotePort", 1);
    dialog.OnCommand(32787);
    ok &= WaitFor([&] { return dialog.connection().displayState() == DISPLAY_CONNECTING; });
    dialog.OnTimer(TIMER_DISPLAY);
    ok &= Save(dialog, dir, "main-connecting.png");
    dialog.OnCommand(32786);
    Settings().WriteDword(u"StartWinamp", 0);
    Settings().WriteDword(u"RemotePort", player.port());

    dialog.OnCommand(32787);
    ok &= player.Accept();
    ok &= WaitFor([&] { return dialog.connection().displayState() == DISPLAY_WAITING; });
    dialog.OnTimer(TIMER_DISPLAY);
    ok &= Save(dialog, dir, "main-waiting.png");
    dialog.OnCommand(32786);

    player.SetSendStatus(true);
    dialog.OnCommand(32787);
    ok &= player.Accept();
    ok &= WaitFor([&] { return dialog.connection().displayState() == DISPLAY_STATUS; });
    dialog.OnTimer(TIMER_DISPLAY);
    dialog.OnTimer(TIMER_CLOCK);
    ok &= Save(dialog, dir, "main-status.png");

    dialog.mainMenu()->popup(QPoint(0, 0));
    ok &= Save(*dialog.mainMenu(), dir, "menu.png");
    dialog.mainMenu()->close();

    CAboutDialog about;
    about.show();
    ok &= Save(about, dir, "about.png");
    about.close();
    dialog.done(QDialog::Accepted);
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace zorva

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir store;
    qputenv("ZORVA_REGISTRY", store.filePath(QStringLiteral("handheld.db")).toLocal8Bit());
    QApplication app(argc, argv);
    zorva::InstallGermanQtTexts(app);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2 || arguments[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr,
                     "Aufruf: zorva-client-screenshots VERZEICHNIS\n"
                     "Zeichnet das Hauptfenster in jedem Anzeigezustand, das Menü und\n"
                     "den Info-Dialog als PNG-Dateien.\n");
        return arguments.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    QDir().mkpath(arguments[1]);
    zorva::InitClientResources();
    return zorva::Run(arguments[1]);
}
