// The main window's places that open the settings, file information and
// connection information dialogs, and how it hides and comes back.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "MainDialogFixture.h"
#include "ModalDialogWatch.h"
#include "client/ui/CClientSettingsDialog.h"
#include "client/ui/CFileInfoDialog.h"
#include "client/ui/CJumpToFileDialog.h"
#include "client/ui/CMacAddressDialog.h"
#include "client/ui/CPlaylistWaitDialog.h"
#include "client/ui/ClientSettingsStore.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/InformationText.h"
#include "client/ui/MainMenu.h"
#include "protocol/MessageCodes.h"
#include "tests/support/LayoutCheck.h"

namespace zorva::test {
namespace {

QString LabelText(QDialog& dialog, int id) {
    auto* label = dialog.findChild<QLabel*>(QString::number(id));
    return label != nullptr ? label->text() : QStringLiteral("<none>");
}

TEST_F(MainDialogTest, FirstStartAsksForTheSettingsBeforeTheWindowAndConnectsWhenTold) {
    // The store variable points at a file that does not exist yet, so the dialog starts with no
    // settings and must ask for them.
    ScopedEnv emptyStore("ZORVA_REGISTRY", environment.Dir().File("first-start.db"));
    dialog = std::make_unique<CMainDialog>(
        ClientServices{prompter, device, device, settings, WakeOnLan(), display});
    bool asked = false;
    // On a first start the settings open before the main window is shown, with auto-connect
    // checked, no host and port 4052. The test fills in the local server and accepts.
    const auto watch = WhenModalOpens(QString::number(IDD_CLIENT_SETTINGS), [&](QDialog& shown) {
        asked = true;
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(shown.findChild<QCheckBox*>(QString::number(IDC_AUTO_CONNECT))->isChecked());
        auto* host = shown.findChild<QLineEdit*>(QString::number(IDC_REMOTE_HOST));
        auto* port = shown.findChild<QLineEdit*>(QString::number(IDC_REMOTE_PORT));
        EXPECT_EQ(host->text(), "");
        EXPECT_EQ(port->text(), "4052");
        host->setText("127.0.0.1");
        port->setText(QString::number(server.Port()));
        shown.accept();
    });
    ASSERT_TRUE(dialog->OnInitDialog());
    EXPECT_TRUE(asked);
    // Accepting writes AutoConnect as 1, and the connection follows.
    EXPECT_EQ(ClientSettings().ReadDword(u"AutoConnect", 0), 1u);
    EXPECT_TRUE(server.WaitForConnection());
}

TEST_F(MainDialogTest, EndingTheProgramDuringTheFirstSettingsClosesThemAndConnectsNothing) {
    // An empty host makes the settings open as on a first start, while AutoConnect is 1.
    ClientSettings().WriteString(u"RemoteHost", u"");
    dialog = std::make_unique<CMainDialog>(
        ClientServices{prompter, device, device, settings, WakeOnLan(), display});
    const auto watch = WhenModalOpens(QString::number(IDD_CLIENT_SETTINGS), [&](QDialog&) {
        dialog->done(QDialog::Accepted);  // what SIGTERM does
    });
    ClientSettings().WriteDword(u"AutoConnect", 1);
    ASSERT_TRUE(dialog->OnInitDialog());
    // Ending the program inside the settings closes them and leaves no modal window. Nothing is
    // written either, so RemoteHost still holds the empty string written above.
    EXPECT_TRUE(dialog->IsClosed());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(ClientSettings().ReadString(u"RemoteHost", u"-"), u"") << "nothing written";
}

TEST_F(MainDialogTest, SettingsButtonHandsTheKeysOverAroundTheDialog) {
    Start(false);
    // Clearing the device record leaves only the calls made around the settings dialog.
    device.calls.clear();
    std::vector<std::string> whileOpen;
    const auto watch = WhenModalOpens(QString::number(IDD_CLIENT_SETTINGS), [&](QDialog& shown) {
        whileOpen = device.calls;
        shown.reject();
    });
    QTest::mouseClick(Control<CImageButton>(IDC_SETTINGS), Qt::LeftButton);
    // While the dialog is open the keys have been released once. After it closes they are taken
    // back, and rejecting sends nothing to the server.
    EXPECT_EQ(whileOpen, std::vector<std::string>{"keys release"});
    EXPECT_EQ(device.calls, (std::vector<std::string>{"keys release", "keys take"}));
    EXPECT_TRUE(server.Commands().empty());
}

TEST_F(MainDialogTest, FileInformationShowsTheCurrentFileAndClosesWithEsc) {
    StatusRecord record = PlayingRecord();
    record.fileName = "C:\\Music\\Song.MP3";
    // The status record carries the file name, and the format text is built from that record's
    // values.
    Start(true, record);
    QString name;
    QString format;
    const auto watch = WhenModalOpens(QString::number(IDD_FILE_INFO), [&](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle(), "Datei-Informationen");
        name = LabelText(shown, IDC_FILE_NAME);
        format = LabelText(shown, IDC_FILE_FORMAT);
        // Escape closes the modal dialog so that OnCommand can return.
        QTest::keyClick(&shown, Qt::Key_Escape);
    });
    dialog->OnCommand(ID_FILE_INFORMATION);
    EXPECT_EQ(name, "C:\\Music\\Song.MP3");
    EXPECT_EQ(format, "Dateityp: MPEG I Layer 3\nSamplerate: 44 kHz\nBitrate: 192 kbps\nKanäle: 2");
}

TEST_F(MainDialogTest, ConnectionInformationWithAndWithoutConnection) {
    Start(false);
    QString text;
    // Each call opens the dialog modally, reads its text and closes it; the watch lives only for
    // that call.
    auto Show = [&] {
        const auto watch =
            WhenModalOpens(QString::number(IDD_CONNECTION_INFO), [&](QDialog& shown) {
                EXPECT_EQ(shown.windowTitle(), "Zorva");
                text = LabelText(shown, IDC_CONNECTION_INFO);
                shown.close();  // the title bar's OK
            });
        dialog->OnCommand(ID_CONNECTION_INFORMATION);
    };
    Show();
    EXPECT_EQ(text, "Es besteht z.Z. keine Verbindung zu Winamp");

    // Greeting (8 bytes) and one status record in, nothing out.
    dialog->OnCommand(ID_CONNECT);
    ASSERT_TRUE(server.WaitForConnection());
    ASSERT_TRUE(server.SendStatus(PlayingRecord()));
    ASSERT_TRUE(WaitFor([&] { return dialog->Connection().DisplayState() == DISPLAY_STATUS; }));
    std::vector<std::uint8_t> packet(PACKET_BUFFER_SIZE);
    // Received bytes are the 8-byte greeting plus the size of the one status packet. The text
    // shows that count divided by 1024 with two decimals.
    const std::uint32_t received = 8 + BuildStatusPacket(PlayingRecord(), packet);
    Show();
    EXPECT_EQ(text, QStringLiteral("Zorva für Winamp\nVerbunden mit Winamp 5.12\nauf 127.0.0.1\n"
                                   "Daten empfangen %1 kBits\nDaten gesendet 0.00 kBits")
                        .arg(QString::asprintf("%0.2f", received / 1024.0)));
}

TEST_F(MainDialogTest, HiddenWindowStaysInTheTaskListAndComesBack) {
    Start(false);
    dialog->show();
    EXPECT_EQ(dialog->windowType(), Qt::Window) << "a dialog window may stay out of the task list";
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    dialog->OnCommand(ID_HIDE);
    // Hiding minimises the window instead of removing it, and RaiseWindow restores it to visible.
    EXPECT_TRUE(dialog->isMinimized());
    dialog->RaiseWindow();  // what starting Zorva again does
    EXPECT_FALSE(dialog->isMinimized());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainDialogTest, GrooveClickOnAShortTrackMovesAFifthOfIt) {
    StatusRecord shortTrack = PlayingRecord();
    shortTrack.trackLength = 12;
    shortTrack.position = 3;
    Start(true, shortTrack);
    dialog->OnTimer(TIMER_CLOCK);  // the clock sets the range while playing
    auto* seek = Control<QSlider>(IDC_SEEK);
    // The clock tick has set the slider's range to the track length of 12.
    ASSERT_EQ(seek->maximum(), 12);
    seek->setValue(4);  // no timer runs between these lines
    // A page step from position 4 should move by a fifth of the track, and the test expects a
    // single CMD_SEEK of 6000 to go out at once.
    seek->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(CommandsAfter(0, 1), (std::vector<CommandPacket>{{CMD_SEEK, 6000}}));
    EXPECT_EQ(Control<QSlider>(IDC_VOLUME)->pageStep(), 51);
}

TEST_F(MainDialogTest, EveryDialogShowsItsTextsWholeOnTheHandheldScreen) {
    Start(false);
    SettingsKeyStore store;
    store.WriteString(u"RemoteMAC", u"00:F0:C3:22:f3:d1");
    CClientSettingsDialog settingsDialog(store, prompter);
    CMacAddressDialog mac(store, prompter);
    auto entries = std::make_shared<const PlaylistEntries>(
        MakePlaylistEntries({u"Die Kapelle - Rock Me", u"Quartett - Jazz am Rhein"}));
    CJumpToFileDialog jump(entries, nullptr, prompter);
    CFileInfoDialog file("C:\\Musik\\Die Kapelle - Ein Titel.mp3",
                         FileFormatText("MPEG I Layer 3", 44, 320, 2));
    CConnectionInfoDialog info(ConnectionInfoText("Winamp 5.66", 0x0100007Fu, 123456, 7890));
    // The wait window comes from the running main dialog. The others are built on their own from
    // the same store and prompter, filled with sample texts.
    QDialog* dialogs[] = {dialog->PlaylistWaitDialog(), &settingsDialog, &mac, &jump, &file, &info};
    for (QDialog* shown : dialogs) {
        shown->show();
        // Each dialog must fit within SCREEN_WIDTH by CLIENT_HEIGHT, and LayoutFaults must report
        // nothing; the object name labels any failure.
        EXPECT_LE(shown->width(), SCREEN_WIDTH) << shown->objectName().toStdString();
        EXPECT_LE(shown->height(), CLIENT_HEIGHT) << shown->objectName().toStdString();
        const QStringList faults = LayoutFaults(*shown);
        EXPECT_TRUE(faults.isEmpty())
            << shown->objectName().toStdString() << ": " << faults.join("; ").toStdString();
        shown->hide();
    }
}

}  // namespace
}  // namespace zorva::test
