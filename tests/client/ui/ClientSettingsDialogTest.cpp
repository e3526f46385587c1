// The settings dialog and the MAC address dialog against a store in memory.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "MemorySettingsStore.h"
#include "ModalDialogWatch.h"
#include "client/ui/CClientSettingsDialog.h"
#include "client/ui/CMacAddressDialog.h"
#include "client/ui/ClientUiConstants.h"
#include "platform/ScriptedPrompter.h"

namespace zorva::test {
namespace {

// The exact texts the prompter must receive: one for invalid settings, one for a port that is not
// a positive whole number, and one for a value the store refused.
const std::string INVALID = "Ungültige Einstellungen. Bitte überprüfen Sie Ihre Eingabe!";
const std::string NOT_A_NUMBER = "Bitte geben Sie eine positive ganze Zahl ein.";
const std::string NOT_SAVED = "Die Einstellungen konnten nicht gespeichert werden.";

class SettingsDialogTest : public ::testing::Test {
protected:
    // Clearing the log after construction keeps the constructor's reads out of the later checks.
    void Open() {
        dialog = std::make_unique<CClientSettingsDialog>(store, prompter);
        dialog->show();
        store.log.clear();
    }
    template <typename T>
    T* Control(int id) {
        // Controls are found by object name, which is the control id written in decimal. A missing
        // one is reported with its id, and null is returned.
        T* control = dialog->findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Selecting all and deleting empties the edit. The text is then typed key by key, so the
    // edit's input filters and length limits apply as they would for a user.
    void Type(int id, const QString& text) {
        QLineEdit* edit = Control<QLineEdit>(id);
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
    }
    // A real mouse click, so the button's click and toggle handlers run just as they do in use.
    void Click(int id) { QTest::mouseClick(Control<QAbstractButton>(id), Qt::LeftButton); }

    MemorySettingsStore store;
    ScriptedPrompter prompter;
    std::unique_ptr<CClientSettingsDialog> dialog;
};

TEST_F(SettingsDialogTest, EmptyStoreShowsTheDefaultsReadInOrder) {
    // The dialog is built without Open, so the log still holds the six reads from construction, in
    // this order.
    dialog = std::make_unique<CClientSettingsDialog>(store, prompter);
    EXPECT_EQ(store.log, (std::vector<std::string>{"read AutoConnect", "read RemotePort",
                                                   "read RemoteHost", "read ProhibitIdleTimeout",
                                                   "read StartWinamp", "read WakeOnLan"}));
    EXPECT_EQ(Control<QLineEdit>(IDC_REMOTE_HOST)->text(), "");
    EXPECT_EQ(Control<QLineEdit>(IDC_REMOTE_PORT)->text(), "4052");
    EXPECT_TRUE(Control<QCheckBox>(IDC_AUTO_CONNECT)->isChecked());
    for (int id : {IDC_PROHIBIT_IDLE, IDC_START_WINAMP, IDC_WAKE_ON_LAN}) {
        EXPECT_FALSE(Control<QCheckBox>(id)->isChecked()) << id;
    }
    EXPECT_EQ(dialog->windowTitle(), "Einstellungen");
}

TEST_F(SettingsDialogTest, StoredValuesAreShownWhateverTheCaseOfTheirNames) {
    // The keys are stored in lower case, while the dialog reads mixed-case names such as
    // "AutoConnect". The store has to match names regardless of case. ProhibitIdleTimeout is left
    // unset and so shows as unticked.
    store.dwords[u"autoconnect"] = 0;
    store.dwords[u"remoteport"] = 47311;
    store.texts[u"remotehost"] = u"mein-pc";
    store.dwords[u"wakeonlan"] = 1;
    store.dwords[u"startwinamp"] = 1;
    Open();
    EXPECT_EQ(Control<QLineEdit>(IDC_REMOTE_HOST)->text(), "mein-pc");
    EXPECT_EQ(Control<QLineEdit>(IDC_REMOTE_PORT)->text(), "47311");
    EXPECT_FALSE(Control<QCheckBox>(IDC_AUTO_CONNECT)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(IDC_WAKE_ON_LAN)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(IDC_START_WINAMP)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(IDC_PROHIBIT_IDLE)->isChecked());
}

TEST_F(SettingsDialogTest, RefusedInputKeepsTheDialogOpenAndWritesNothing) {
    const struct {
        const char* host;
        const char* port;
        std::string message;
    } cases[] = {
        {"", "4052", INVALID},    {"pc", "0", INVALID},     {"pc", "70000", INVALID},
        {"pc", "65536", INVALID}, {"pc", "", NOT_A_NUMBER}, {"pc", "99999999999", NOT_A_NUMBER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + ":" + c.port);
        // A fresh prompter for each case, so Texts holds only that case's message. The shared
        // store must still show no writes after every case.
        ScriptedPrompter fresh;
        dialog = std::make_unique<CClientSettingsDialog>(store, fresh);
        dialog->show();
        Type(IDC_REMOTE_HOST, c.host);
        Type(IDC_REMOTE_PORT, c.port);
        Click(IDOK);
        EXPECT_EQ(fresh.Texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(store.Writes().empty());
    }
}

TEST_F(SettingsDialogTest, PortEditTakesDigitsOnly) {
    Open();
    // Letters and the minus sign are dropped as they are typed; only the digits 8, 0 and 8 remain.
    Type(IDC_REMOTE_PORT, "8a0-8");
    EXPECT_EQ(Control<QLineEdit>(IDC_REMOTE_PORT)->text(), "808");
}

TEST_F(SettingsDialogTest, OkWritesEveryValueInOrderAndCloses) {
    Open();
    Type(IDC_REMOTE_HOST, "192.168.0.10");
    Type(IDC_REMOTE_PORT, "80");
    Click(IDC_AUTO_CONNECT);  // clears it
    Click(IDC_PROHIBIT_IDLE);
    Click(IDC_WAKE_ON_LAN);
    Click(IDOK);
    // The write order differs from the read order, and the name WakeOnLAN is written with a
    // different case than WakeOnLan is read. The refused-write test depends on this order.
    EXPECT_EQ(store.Writes(),
              (std::vector<std::string>{
                  "write AutoConnect=0", "write RemotePort=80", "write RemoteHost=192.168.0.10",
                  "write ProhibitIdleTimeout=1", "write WakeOnLAN=1", "write StartWinamp=0"}));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Ticking the wake-on-LAN box shows the note once, before OK is pressed.
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{
                                    "Diese Funktion ist nur verfügbar, wenn die Verbindung über "
                                    "WLAN hergestellt wird. Ihr PC muß Wake On LAN unterstüzen "
                                    "und Ihr Router muß Wake On LAN Packete weiterleiten können."});
}

TEST_F(SettingsDialogTest, WlanNoteEachTimeTheBoxBecomesTicked) {
    Open();
    Click(IDC_WAKE_ON_LAN);
    Click(IDC_WAKE_ON_LAN);
    // Ticking, clearing and ticking again gives two notes: one on each tick and none on the clear.
    EXPECT_EQ(prompter.Prompts().size(), 1u) << "clearing says nothing";
    Click(IDC_WAKE_ON_LAN);
    const auto prompts = prompter.Prompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].text, prompts[0].text);
    EXPECT_EQ(prompts[1].icon, PromptIcon::Information);
    EXPECT_EQ(prompts[1].buttons, PromptButtons::Ok);
    EXPECT_TRUE(store.Writes().empty()) << "only OK writes";
}

TEST_F(SettingsDialogTest, AValueTheStoreRefusesIsReportedAndTheDialogStays) {
    // The store refuses RemoteHost, the third value written. The two values before it are written
    // anyway, and OK stops at the failure.
    store.refused.insert(u"remotehost");
    Open();
    Type(IDC_REMOTE_HOST, "pc");
    Click(IDOK);
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{NOT_SAVED});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(store.Writes(),
              (std::vector<std::string>{"write AutoConnect=1", "write RemotePort=4052"}));

    store.refused.clear();
    Click(IDOK);
    EXPECT_FALSE(dialog->isVisible());
    // Once nothing is refused, a second OK writes all six values, for 2 + 6 writes in total.
    EXPECT_EQ(store.Writes().size(), 2u + 6u);
}

TEST_F(SettingsDialogTest, CancelAndKeysWriteNothing) {
    Open();
    // The Keys button is expected to emit KeysRequested exactly once while the dialog stays open.
    QSignalSpy keys(dialog.get(), &CClientSettingsDialog::KeysRequested);
    Type(IDC_REMOTE_HOST, "pc");
    Click(IDC_KEYS);
    EXPECT_EQ(keys.count(), 1);
    EXPECT_TRUE(dialog->isVisible());
    Click(IDCANCEL);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Cancel discards the typed host: no write at all.
    EXPECT_TRUE(store.Writes().empty());
}

TEST_F(SettingsDialogTest, MacButtonStoresTheAddressEvenWhenSettingsAreCancelled) {
    Open();
    bool opened = false;
    // The watch acts on the modal dialog whose object name is the MAC dialog's id. It types the
    // address and presses OK in that dialog. Because opened is checked right after Click, the MAC
    // dialog must be handled before Click returns.
    const auto watch = WhenModalOpens(QString::number(IDD_MAC_ADDRESS), [&](QDialog& mac) {
        opened = true;
        QTest::keyClicks(mac.findChild<QLineEdit*>(QString::number(IDC_MAC_TEXT)),
                         "00:F0:C3:22:f3:d1");
        QTest::mouseClick(mac.findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    });
    Click(IDC_MAC_ADDRESS);
    EXPECT_TRUE(opened);
    Click(IDCANCEL);
    // The MAC dialog writes RemoteMAC on its own OK, so cancelling the settings dialog afterwards
    // does not undo it.
    EXPECT_EQ(store.Writes(), std::vector<std::string>{"write RemoteMAC=00:F0:C3:22:f3:d1"});
}

class MacDialogTest : public ::testing::Test {
protected:
    QLineEdit* Edit(CMacAddressDialog& dialog) {
        return dialog.findChild<QLineEdit*>(QString::number(IDC_MAC_TEXT));
    }
    MemorySettingsStore store;
    ScriptedPrompter prompter;
};

TEST_F(MacDialogTest, OkStoresValidOrEmptyTextAndDropsOtherForms) {
    const std::u16string stored = u"00:11:22:33:44:55";
    const struct {
        const char* typed;
        std::u16string after;
    } cases[] = {
        {"00:F0:C3:22:f3:d1", u"00:F0:C3:22:f3:d1"},
        {"zz:zz:zz:zz:zz:zz", u"zz:zz:zz:zz:zz:zz"},  // only the colons are checked
        {"", u""},                                    // switches Wake-on-LAN off
        {"00-F0-C3-22-F3-D1", stored},
        {"00:F0:C3:22:f3xd1", stored},
        {"00:F0:C3:22:f3", stored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The stored value is reset for every case, and each dialog must first show it.
        store.texts[u"remotemac"] = stored;
        CMacAddressDialog dialog(store, prompter);
        dialog.show();
        EXPECT_EQ(Edit(dialog)->text().toStdU16String(), stored);
        Edit(dialog)->clear();
        QTest::keyClicks(Edit(dialog), c.typed);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
        // OK accepts and closes for every form. Forms that are not accepted are dropped silently,
        // with no prompt and the stored value left as it was.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(store.texts[u"remotemac"], c.after);
    }
    EXPECT_TRUE(prompter.Texts().empty());
}

TEST_F(MacDialogTest, TakesAtMostSeventeenCharacters) {
    CMacAddressDialog dialog(store, prompter);
    // 17 characters is six pairs of two plus five colons. The extra ":77" is cut off as it is
    // typed.
    QTest::keyClicks(Edit(dialog), "00:F0:C3:22:f3:d1:77");
    EXPECT_EQ(Edit(dialog)->text(), "00:F0:C3:22:f3:d1");
    EXPECT_EQ(dialog.windowTitle(), "Mac Adresse angeben");
}

// A stored text longer than the box takes is shown whole, never stored cut
// short: OK says what is wrong and stays open until the text fits.
TEST_F(MacDialogTest, ATooLongStoredTextIsShownWholeAndTheLengthCheckSpeaks) {
    // 18 characters, one more than the edit takes when typing.
    const std::u16string stored = u"00:F0:C3:22:f3:d1x";
    store.texts[u"remotemac"] = stored;
    CMacAddressDialog dialog(store, prompter);
    dialog.show();
    QLineEdit* edit = Edit(dialog);
    EXPECT_EQ(edit->text().toStdU16String(), stored);
    // The cursor moves to the end without selecting, so the typed "y" would be appended. The
    // length limit rejects it.
    edit->end(false);
    QTest::keyClicks(edit, "y");
    EXPECT_EQ(edit->text().toStdU16String(), stored) << "it does not grow";

    // OK checks the length before storing, so the 18-character text gives the length message and
    // nothing is written.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompter.Texts(),
              std::vector<std::string>{"Bitte geben Sie nicht mehr als 17 Zeichen ein."});
    EXPECT_TRUE(store.Writes().empty());

    edit->end(false);
    // Backspace removes the trailing "x", leaving 17 characters, which OK then stores. The
    // prompter still holds only the earlier message.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(store.texts[u"remotemac"], u"00:F0:C3:22:f3:d1");
    EXPECT_EQ(prompter.Texts().size(), 1u);
}

TEST_F(MacDialogTest, CancelKeepsTheStoredAddressAndARefusedWriteKeepsTheDialog) {
    store.texts[u"remotemac"] = u"00:11:22:33:44:55";
    {
        CMacAddressDialog dialog(store, prompter);
        dialog.show();
        Edit(dialog)->clear();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(IDCANCEL)),
                          Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(store.Writes().empty());
    }
    store.refused.insert(u"remotemac");
    CMacAddressDialog dialog(store, prompter);
    dialog.show();
    Edit(dialog)->clear();
    // Clearing the edit and pressing OK tries to store the empty text. The store refuses it, so
    // the not-saved message appears, the dialog stays open and the old address is kept.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{NOT_SAVED});
    EXPECT_EQ(store.texts[u"remotemac"], u"00:11:22:33:44:55");
}

}  // namespace
}  // namespace zorva::test
