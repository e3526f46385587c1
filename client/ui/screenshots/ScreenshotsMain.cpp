// zorva-client-screenshots DIR: renders the main window offscreen in each
// display state, the menu, the about box and the other dialogs to PNG files,
// so the look can be checked by eye. A dialog's picture starts with its
// template number. A small player on 127.0.0.1 feeds the real connection;
// the settings live in a temporary store.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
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
#include "client/ui/CClientSettingsDialog.h"
#include "client/ui/CFileInfoDialog.h"
#include "client/ui/CHardwareKeysDialog.h"
#include "client/ui/CJumpToFileDialog.h"
#include "client/ui/CKeyCaptureDialog.h"
#include "client/ui/CMacAddressDialog.h"
#include "client/ui/CMainDialog.h"
#include "client/ui/CPlaylistWaitDialog.h"
#include "client/ui/ClientSettingsStore.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/DevicePowerPolicy.h"
#include "client/ui/HardwareKeyRegistration.h"
#include "client/ui/InformationText.h"
#include "client/ui/PlaylistModel.h"
#include "common/CSettingsKey.h"
#include "platform/RecordingDisplayPower.h"
#include "platform/doubles/RecordingHotKeys.h"
#include "platform/doubles/RecordingNamedEvent.h"
#include "platform/ScriptedPrompter.h"
#include "platform/qt/QtTranslations.h"
#include "protocol/Packet.h"
#include "protocol/StatusRecord.h"

namespace zorva {
namespace {

// The filter counts in 32-bit ticks, which wrap.
constexpr auto QUIET_TICKS = static_cast<std::uint32_t>(FILTER_QUIET.count());

// Polls the condition while the event loop runs in slices of up to 20 ms, so sockets and timers
// advance. Gives up with false after about 10 seconds.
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
    // Pending events are handled first, so layout and repaint are done before the grab.
    QCoreApplication::processEvents();
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    const bool ok = widget.grab().save(path);
    // One line per picture reports where it went or that it failed; the result feeds the exit
    // code.
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The title is long on purpose so that it has to wrap on the display.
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
    // Listens on a free port of the loopback address; Run writes Port into the client settings.
    DemoPlayer() { server_.listen(QHostAddress::LocalHost); }
    quint16 Port() const { return server_.serverPort(); }
    void SetSendStatus(bool send) { sendStatus_ = send; }
    // Waits for the client within the WaitFor limit. The socket is kept in clients_, so the
    // connection stays open after Accept returns. The hello always goes out; the status record
    // goes out only after SetSendStatus(true). This is how Run reaches DISPLAY_WAITING and, later,
    // DISPLAY_STATUS.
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
            // Returns the number of bytes written into the buffer; only that many are sent.
            const auto size = BuildStatusPacket(LongStatus(), buffer);
            client->write(reinterpret_cast<const char*>(buffer.data()), size);
        }
        // Pushes the bytes out now instead of waiting for the event loop.
        client->flush();
        return true;
    }

private:
    QTcpServer server_;
    bool sendStatus_ = false;
    std::vector<std::unique_ptr<QTcpSocket>> clients_;
};

// A new key object on each call, aimed at the client's key path, so every write lands in the
// temporary store that main sets up.
CSettingsKey Settings() {
    CSettingsKey key(RootKey::HKEY_CURRENT_USER);
    key.SetKeyPath(CLIENT_KEY_PATH);
    return key;
}

// Several entries contain "rock" in some form, so the search in SaveDialogs has matches to show.
std::vector<std::u16string> DemoPlaylist() {
    const char16_t* const titles[] = {
        u"Die Kapelle - Rock Me",
        u"Quartett - Jazz am Rhein",
        u"Lärm - Hard rock live",
        u"Chor - Abendlied",
        u"The Band - Rockabilly Baby",
        u"Trio - Blues in C",
        u"Solo - Rock around the Dom",
        u"Orchester - Ouvertüre",
        u"Sängerin - Rockstar",
        u"Die allerlängste Kapelle der Welt - Rock die ganze Nacht bis in den Morgen hinein",
        u"C:\\Musik\\Sammlung\\Rock\\Die Kapelle - Ein Titel ohne Ende (Live in Köln, 1977)",
    };
    return {std::begin(titles), std::end(titles)};
}

bool SaveDialogs(CMainDialog& main, Prompter& prompter, const QString& dir) {
    CPlaylistWaitDialog* wait = main.PlaylistWaitDialog();
    wait->show();
    bool ok = Save(*wait, dir, "141-wait.png");
    wait->hide();

    // The jump dialog reads this counter as its clock. Raising it from 0 to QUIET_TICKS + 1 and
    // then firing TIMER_FILTER by hand makes the quiet time count as passed, so the typed text
    // filters the list at once.
    std::uint32_t tick = 0;
    auto entries = std::make_shared<const PlaylistEntries>(MakePlaylistEntries(DemoPlaylist()));
    CJumpToFileDialog jump(entries, nullptr, prompter, nullptr, [&tick] { return tick; });
    jump.show();
    // The search field is found by its control number, which serves as its object name.
    jump.findChild<QLineEdit*>(QString::number(IDC_SEARCH_TEXT))->setText(QStringLiteral("rock"));
    tick += QUIET_TICKS + 1;
    jump.OnTimer(TIMER_FILTER);
    // Selects row 2 of the filtered model, so the picture shows a highlighted entry.
    jump.List().setCurrentIndex(jump.Model().index(2, 0));
    ok &= Save(jump, dir, "140-jump.png");
    jump.close();

    SettingsKeyStore store;
    CClientSettingsDialog settings(store, prompter);
    settings.show();
    ok &= Save(settings, dir, "133-settings.png");
    settings.close();

    // Written before the address dialog opens, so that dialog shows a filled field.
    store.WriteString(u"RemoteMAC", u"00:F0:C3:22:f3:d1");
    CMacAddressDialog mac(store, prompter);
    mac.show();
    ok &= Save(mac, dir, "145-mac.png");
    mac.close();

    // The file-info and connection dialogs take their data from the live connection, so they show
    // what DemoPlayer sent.
    const ClientStatus status = main.Connection().Status();
    const QString fileName = QString::fromStdU16String(status.fileName);
    CFileInfoDialog file(fileName, FileFormatText(GetFileTypeName(fileName), status.sampleRate,
                                                  status.bitrate, status.channels));
    file.show();
    ok &= Save(file, dir, "142-file-info.png");
    file.close();

    std::uint32_t address = 0;
    std::uint16_t port = 0;
    main.Connection().PeerAddress(address, port);
    CConnectionInfoDialog connection(ConnectionInfoText(
        QString::fromStdU16String(main.Connection().PlayerVersionText()), address,
        main.Connection().ByteCount(false), main.Connection().ByteCount(true)));
    connection.show();
    ok &= Save(connection, dir, "143-connection-info.png");
    connection.close();
    return ok;
}

// Builds the main dialog on recording platform objects and a scripted prompter, and points its
// settings at DemoPlayer. It then drives the dialog through each display state and saves a picture
// of each. The result is 0 only if every wait and every save succeeded.
int Run(const QString& dir) {
    ScriptedPrompter prompter;
    RecordingNamedEvent events;
    DevicePowerPolicy power(prompter, events);
    RecordingHotKeys hotKeys;
    HardwareKeyRegistration keys(hotKeys);
    RecordingDisplayPower display;
    StoreConnectionSettings settings;
    WakeOnLanSender wakeOnLan(prompter, UdpDestination{0x7F000001u, 9});
    DemoPlayer player;
    // Written before the main dialog is built, so it starts out with the demo player's address.
    Settings().WriteString(u"RemoteHost", u"127.0.0.1");
    Settings().WriteDword(u"RemotePort", player.Port());

    CMainDialog dialog({prompter, power, keys, settings, wakeOnLan, display});
    dialog.OnInitDialog();
    dialog.show();
    // No connection has been started yet, so this is the not-connected view.
    bool ok = Save(dialog, dir, "main-no-connection.png");

    // Connecting: the launcher's port is asked in vain, again and again.
    Settings().WriteDword(u"StartWinamp", 1);
    Settings().WriteDword(u"RemotePort", 1);
    dialog.OnCommand(32787);
    ok &= WaitFor([&] { return dialog.Connection().DisplayState() == DISPLAY_CONNECTING; });
    // Fires the display timer directly, so the window shows the new state before the grab instead
    // of after its real timer.
    dialog.OnTimer(TIMER_DISPLAY);
    ok &= Save(dialog, dir, "main-connecting.png");
    dialog.OnCommand(32786);
    Settings().WriteDword(u"StartWinamp", 0);
    // Restores the demo player's port and clears the start flag for the remaining connections.
    Settings().WriteDword(u"RemotePort", player.Port());

    dialog.OnCommand(32787);
    ok &= player.Accept();
    ok &= WaitFor([&] { return dialog.Connection().DisplayState() == DISPLAY_WAITING; });
    dialog.OnTimer(TIMER_DISPLAY);
    ok &= Save(dialog, dir, "main-waiting.png");
    dialog.OnCommand(32786);

    // From here on the player also sends the status record, so the next connection reaches
    // DISPLAY_STATUS.
    player.SetSendStatus(true);
    dialog.OnCommand(32787);
    ok &= player.Accept();
    ok &= WaitFor([&] { return dialog.Connection().DisplayState() == DISPLAY_STATUS; });
    dialog.OnTimer(TIMER_DISPLAY);
    // The clock timer is fired too, so the time shown is current before the grab.
    dialog.OnTimer(TIMER_CLOCK);
    ok &= Save(dialog, dir, "main-status.png");

    // Popped up at the origin so that it is visible and can be grabbed like any widget.
    dialog.Menu()->popup(QPoint(0, 0));
    ok &= Save(*dialog.Menu(), dir, "menu.png");
    dialog.Menu()->close();

    CAboutDialog about;
    about.show();
    ok &= Save(about, dir, "about.png");
    about.close();

    ok &= SaveDialogs(dialog, prompter, dir);
    CSettingsKey bindings(RootKey::HKEY_CURRENT_USER);
    bindings.SetKeyPath(KEYS_KEY_PATH);
    // Two bindings are stored before the hardware-keys dialog opens, so its list shows assigned
    // keys.
    bindings.WriteDword(u"Play", 0xC1);
    bindings.WriteDword(u"Up", 0x24);
    CHardwareKeysDialog hardwareKeys(keys);
    hardwareKeys.show();
    ok &= Save(hardwareKeys, dir, "146-hardware-keys.png");
    hardwareKeys.close();
    CKeyCaptureDialog capture(keys);
    capture.show();
    ok &= Save(capture, dir, "147-key-capture.png");
    // The capture dialog ends as cancelled, and the main dialog ends as accepted.
    capture.reject();
    dialog.done(QDialog::Accepted);
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace zorva

int main(int argc, char** argv) {
    // Must be set before QApplication exists, because the platform plugin is chosen when it is
    // built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir store;
    // Points the settings store at a file in a temporary directory, which is removed when `store`
    // goes out of scope, so the user's own settings stay untouched.
    qputenv("ZORVA_REGISTRY", store.filePath(QStringLiteral("handheld.db")).toLocal8Bit());
    QApplication app(argc, argv);
    zorva::InstallGermanQtTexts(app);
    const QStringList arguments = QApplication::arguments();
    // Exactly one non-option argument is accepted. --help exits with 0; any other misuse exits
    // with 2.
    if (arguments.size() != 2 || arguments[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr,
                     "Aufruf: zorva-client-screenshots VERZEICHNIS\n"
                     "Zeichnet das Hauptfenster in jedem Anzeigezustand, das Menü, den\n"
                     "Info-Dialog und die übrigen Dialoge als PNG-Dateien.\n");
        return arguments.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    // Creates the output directory together with any missing parents; a directory that already
    // exists is fine.
    QDir().mkpath(arguments[1]);
    zorva::InitClientResources();
    return zorva::Run(arguments[1]);
}
