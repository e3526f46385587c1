// The settings dialog and the about box, driven like a user would on the
// offscreen platform, with scripted message boxes.

#include <gtest/gtest.h>

#include <QApplication>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "common/CSettingsKey.h"
#include "common/PeerAccess.h"
#include "platform/ScriptedPrompter.h"
#include "plugin/dialogs/CServerAboutDialog.h"
#include "plugin/dialogs/CServerSettingsDialog.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// Records each URL instead of opening it, and always reports success.
struct RecordingUrlOpener final : UrlOpener {
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

// The prompt texts are compared character for character with what the dialog asks.
const char* const PORT_RANGE_TEXT =
    "Der Port muß eine Zahl größer als 1000 und kleiner als 65335 sein!";
const char* const EMPTY_HOST_TEXT =
    "Wenn Sie keinen Hostnamen eingeben, kann kein Gerät auf das Plugin zugreifen. Ist dies "
    "beabsichtigt?";

// The isolated environment gives each test an empty settings store. The scripted prompter answers
// message boxes from its list and records each one it was asked.
class SettingsDialogTest : public ::testing::Test {
protected:
    // Each call builds a new key on the plug-in's path, so reads see what the dialog wrote through
    // its own key.
    static CSettingsKey Key() {
        CSettingsKey key;
        key.SetKeyPath(ZORVA_KEY_PATH);
        return key;
    }
    void Store(std::uint32_t activeSyncModeOff, std::uint32_t port, const std::string& host) {
        Key().WriteDword("ActiveSyncModeOff", activeSyncModeOff);
        Key().WriteDword("ServerPort", port);
        Key().WriteString("RemoteHost", host);
    }
    // Shown at once so that visibility and focus checks hold; the dialog asks through the
    // fixture's prompter and opens links through its opener.
    std::unique_ptr<CServerSettingsDialog> Open() {
        auto dialog = std::make_unique<CServerSettingsDialog>(prompter, opener);
        dialog->show();
        return dialog;
    }
    template <typename T>
    static T* Control(QWidget& dialog, const char* id) {
        T* control = dialog.findChild<T*>(id);
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }
    // The host label 2005 sets the expected state. The host field, the port label and the port
    // field must match it, so all four must switch together.
    static bool DetailsEnabled(QWidget& dialog) {
        const bool enabled = Control<QLabel>(dialog, "2005")->isEnabled();
        for (const char* id : {"2000", "2006", "2001"})
            EXPECT_EQ(Control<QWidget>(dialog, id)->isEnabled(), enabled) << id;
        return enabled;
    }
    // A real mouse click through QTest, so the signals, the default button and the checks on OK
    // run as they would for a user.
    static void Click(QWidget& dialog, const char* id) {
        QTest::mouseClick(Control<QAbstractButton>(dialog, id), Qt::LeftButton);
    }

    test::IsolatedEnvironment isolated;
    ScriptedPrompter prompter;
    RecordingUrlOpener opener;
};

TEST_F(SettingsDialogTest, ShowsEveryControlWithItsText) {
    auto dialog = Open();
    EXPECT_EQ(dialog->objectName(), "2000");
    EXPECT_EQ(dialog->windowTitle(), "Zorva Einstellungen");
    const std::pair<const char*, const char*> texts[] = {
        {"2002", "Nur Verbindungen über &ActiveSync zulassen"},
        {"2003", "Normale &TCP/IP Verbindung benutzen"},
        {"1", "OK"},
        {"2", "Abbrechen"},
        {"2004", "&Über Zorva"}};
    for (const auto& [id, text] : texts)
        EXPECT_EQ(Control<QAbstractButton>(*dialog, id)->text(), QString::fromUtf8(text)) << id;
    EXPECT_EQ(Control<QLabel>(*dialog, "2005")->text(),
              QString::fromUtf8("&IP oder Hostname des Gerätes, das Winamp steuern darf:"));
    EXPECT_EQ(Control<QLabel>(*dialog, "2006")->text(), "Server-&Port:");
    EXPECT_TRUE(Control<QPushButton>(*dialog, "1")->isDefault());
}

// Only a stored 1 ticks the TCP/IP button 2003. Stored values 0, 7 and 0xFFFFFFFF all tick 2002
// and leave host and port disabled.
TEST_F(SettingsDialogTest, OpensWithTheStoredSettingsAndModeOutOfRangeMeansActiveSync) {
    struct Row {
        std::uint32_t stored;
        bool tcpIp;
    };
    for (const Row row : {Row{0, false}, Row{1, true}, Row{7, false}, Row{0xFFFFFFFF, false}}) {
        Store(row.stored, 5000, "pocket");
        auto dialog = Open();
        EXPECT_EQ(Control<QRadioButton>(*dialog, "2003")->isChecked(), row.tcpIp) << row.stored;
        EXPECT_EQ(Control<QRadioButton>(*dialog, "2002")->isChecked(), !row.tcpIp);
        EXPECT_EQ(DetailsEnabled(*dialog), row.tcpIp);
        EXPECT_EQ(Control<QLineEdit>(*dialog, "2000")->text(), "pocket");
        EXPECT_EQ(Control<QLineEdit>(*dialog, "2001")->text(), "5000");
    }
}

TEST_F(SettingsDialogTest, WithoutStoredSettingsItOffersActiveSyncOnPort4052) {
    auto dialog = Open();
    EXPECT_TRUE(Control<QRadioButton>(*dialog, "2002")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(*dialog, "2001")->text(), "4052");
    EXPECT_EQ(Control<QLineEdit>(*dialog, "2000")->text(), "");
}

// connectionMode follows the clicked button: 1 after 2003, 0 after 2002.
TEST_F(SettingsDialogTest, ModeButtonsEnableAndDisableHostAndPortAtOnce) {
    Store(0, 4052, "");
    auto dialog = Open();
    EXPECT_FALSE(DetailsEnabled(*dialog));
    Click(*dialog, "2003");
    EXPECT_TRUE(DetailsEnabled(*dialog));
    EXPECT_EQ(dialog->connectionMode, 1);
    Click(*dialog, "2002");
    EXPECT_FALSE(DetailsEnabled(*dialog));
    EXPECT_EQ(dialog->connectionMode, 0);
}

// Both edges are checked: 1000 and 65335 are refused, 1001 and 65334 accepted. Each row has its
// own prompter, so only that row's boxes count. A refused port shows one error box, keeps the
// dialog open and leaves the stored values unchanged.
TEST_F(SettingsDialogTest, PortMustLieBetween1001And65334InTcpIpMode) {
    struct Row {
        const char* port;
        bool accepted;
    };
    const Row rows[] = {{"1000", false},  {"1001", true}, {"65334", true},
                        {"65335", false}, {"0", false},   {"70000", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        Store(1, 4052, "old");
        ScriptedPrompter boxes;
        CServerSettingsDialog dialog(boxes, opener);
        dialog.show();
        Control<QLineEdit>(dialog, "2000")->setText("pocket");
        Control<QLineEdit>(dialog, "2001")->setText(row.port);
        Click(dialog, "1");

        EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted);
        EXPECT_EQ(dialog.isVisible(), !row.accepted) << "a refused port keeps the dialog open";
        if (row.accepted) {
            EXPECT_TRUE(boxes.Prompts().empty());
            EXPECT_EQ(Key().ReadDword("ServerPort", 0), std::stoul(row.port));
            EXPECT_EQ(Key().ReadString("RemoteHost", ""), "pocket");
            EXPECT_EQ(Key().ReadDword("ActiveSyncModeOff", 9), 1u);
        } else {
            ASSERT_EQ(boxes.Prompts().size(), 1u);
            EXPECT_EQ(boxes.Prompts()[0].text, PORT_RANGE_TEXT);
            EXPECT_EQ(boxes.Prompts()[0].icon, PromptIcon::Error);
            EXPECT_EQ(Key().ReadDword("ServerPort", 0), 4052u) << "written despite refusal";
            EXPECT_EQ(Key().ReadString("RemoteHost", ""), "old");
        }
    }
}

// Host and port are disabled in this mode but still saved, so port 80, outside the TCP/IP range,
// is stored without any box.
TEST_F(SettingsDialogTest, ActiveSyncModeWritesHostAndPortAsTheyStand) {
    Store(0, 4052, "");
    auto dialog = Open();
    Control<QLineEdit>(*dialog, "2001")
        ->setText("80");  // disabled, but data exchange still reads it
    Click(*dialog, "1");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(Key().ReadDword("ServerPort", 0), 80u);
    EXPECT_EQ(Key().ReadDword("ActiveSyncModeOff", 9), 0u);
}

// An answer of No keeps the dialog open and the old host stored. Yes closes the dialog and stores
// the empty host. Either way exactly one yes/no question is asked.
TEST_F(SettingsDialogTest, EmptyHostInTcpIpModeNeedsAYes) {
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(PromptAnswerName(answer));
        Store(1, 5000, "old-host");
        ScriptedPrompter boxes({answer});
        CServerSettingsDialog dialog(boxes, opener);
        dialog.show();
        Control<QLineEdit>(dialog, "2000")->clear();
        Click(dialog, "1");

        ASSERT_EQ(boxes.Prompts().size(), 1u);
        EXPECT_EQ(boxes.Prompts()[0].text, EMPTY_HOST_TEXT);
        EXPECT_EQ(boxes.Prompts()[0].buttons, PromptButtons::YesNo);
        EXPECT_EQ(boxes.Prompts()[0].icon, PromptIcon::Question);
        const bool yes = answer == PromptAnswer::Yes;
        EXPECT_EQ(dialog.isVisible(), !yes);
        EXPECT_EQ(Key().ReadString("RemoteHost", "<none>"), yes ? "" : "old-host");
    }
}

// An empty port field is no number: one box is shown, the dialog stays open and the stored port
// stays 5000.
TEST_F(SettingsDialogTest, APortThatIsNoNumberKeepsTheDialogOpen) {
    Store(1, 5000, "pocket");
    auto dialog = Open();
    Control<QLineEdit>(*dialog, "2001")->clear();
    Click(*dialog, "1");
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(prompter.Prompts().size(), 1u);
    EXPECT_EQ(Key().ReadDword("ServerPort", 0), 5000u);
}

// Every key is checked against a fallback value; getting the fallback back shows the key was never
// written.
TEST_F(SettingsDialogTest, CancelWritesNothing) {
    auto dialog = Open();
    Click(*dialog, "2003");
    Control<QLineEdit>(*dialog, "2000")->setText("pocket");
    Control<QLineEdit>(*dialog, "2001")->setText("5000");
    Click(*dialog, "2");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(prompter.Prompts().empty());
    for (const char* name : {"ServerPort", "ActiveSyncModeOff"})
        EXPECT_EQ(Key().ReadDword(name, 12345), 12345u) << name;
    EXPECT_EQ(Key().ReadString("RemoteHost", "<none>"), "<none>");
}

// The store holds windows-1252 bytes, where 0xE4 is ä. The dialog shows the text as Unicode and
// writes it back in windows-1252.
TEST_F(SettingsDialogTest, HostKeepsItsAccentsThroughTheStore) {
    Store(1, 5000, "ger\xE4t");  // windows-1252 as the store holds it
    auto dialog = Open();
    EXPECT_EQ(Control<QLineEdit>(*dialog, "2000")->text(), QString::fromUtf8("gerät"));
    Control<QLineEdit>(*dialog, "2000")->setText(QString::fromUtf8("Gerät-2"));
    Click(*dialog, "1");
    EXPECT_EQ(Key().ReadString("RemoteHost", ""), "Ger\xE4t-2");
}

TEST(AboutDialog, ShowsVersionBitmapAndOpensTheDonationPage) {
    RecordingUrlOpener opener;
    CServerAboutDialog about(opener);
    about.show();
    EXPECT_EQ(about.objectName(), "2002");
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("Über Zorva"));
    auto* group = about.findChild<QGroupBox*>("2007");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Zorva Version 1.0");

    // Any label with a pixmap counts, since the bitmap's label is not looked up by id.
    bool bitmapShown = false;
    for (const QLabel* label : about.findChildren<QLabel*>())
        bitmapShown = bitmapShown || !label->pixmap().isNull();
    EXPECT_TRUE(bitmapShown) << "bitmap 2001 missing";

    auto* donate = about.findChild<QPushButton*>("2008");
    ASSERT_NE(donate, nullptr);
    EXPECT_EQ(donate->text(), "&Spenden");
    QTest::mouseClick(donate, Qt::LeftButton);
    EXPECT_EQ(opener.opened, std::vector<std::string>{DONATION_PAGE_URL});

    auto* ok = about.findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

// A dark theme: light text on a dark window, the base a shade darker.
QPalette DarkPalette() {
    QPalette dark;
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, QColor(53, 53, 53)}, {QPalette::WindowText, QColor(230, 230, 230)},
        {QPalette::Base, QColor(35, 35, 35)},   {QPalette::Text, QColor(230, 230, 230)},
        {QPalette::Button, QColor(53, 53, 53)}, {QPalette::ButtonText, QColor(230, 230, 230)},
        {QPalette::Light, QColor(80, 80, 80)},  {QPalette::Midlight, QColor(70, 70, 70)},
        {QPalette::Mid, QColor(40, 40, 40)},    {QPalette::Dark, QColor(25, 25, 25)},
        {QPalette::Shadow, QColor(0, 0, 0)},    {QPalette::Highlight, QColor(42, 130, 218)},
    };
    for (const auto& [role, color] : roles)
        dark.setColor(role, color);
    return dark;
}

// How far the brightest or darkest pixel of the radio button's indicator
// stands off the window colour, 0 to 255.
int IndicatorContrast(QRadioButton& button) {
    // Takes the indicator's rectangle from the button's style and, over the grabbed pixels in it,
    // finds the largest grey distance from the window colour. An indicator pixel of grey 130 on a
    // window of grey 53 gives 77.
    QStyleOptionButton option;
    option.initFrom(&button);
    const QRect indicator =
        button.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &button);
    const QImage image = button.grab().toImage();
    const int window = qGray(button.palette().color(QPalette::Window).rgb());
    int most = 0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
        for (int x = indicator.left(); x <= indicator.right(); ++x)
            most = std::max(most, std::abs(qGray(image.pixel(x, y)) - window));
    return most;
}

// Both radio buttons stand out on a light and on a dark theme, ticked or
// not; Tab reaches the ticked one, the arrows move the tick.
TEST_F(SettingsDialogTest, RadioButtonsShowOnADarkThemeAndTabLandsOnTheTickedOne) {
    Store(1, 5000, "pocket");
    const QPalette light = QApplication::palette();
    // A new dialog per palette picks up the application palette. The light palette is restored
    // before the focus checks.
    for (const QPalette& palette : {light, DarkPalette()}) {
        QApplication::setPalette(palette);
        auto dialog = Open();
        for (const char* id : {"2002", "2003"}) {
            SCOPED_TRACE(id);
            EXPECT_GE(IndicatorContrast(*Control<QRadioButton>(*dialog, id)), 60);
        }
    }
    QApplication::setPalette(light);

    // Focus and key checks need an active window, so the test waits for activation before going
    // on.
    auto dialog = Open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* activeSync = Control<QRadioButton>(*dialog, "2002");
    auto* tcpIp = Control<QRadioButton>(*dialog, "2003");
    // With TCP/IP stored, the ticked button 2003 is the Tab stop. Backtab from the host field
    // lands on it, and Up moves both tick and focus to 2002. Tab then Backtab returns to 2002, the
    // unticked 2003 being skipped.
    EXPECT_EQ(QApplication::focusWidget(), tcpIp) << "the first stop of the Tab order";
    Control<QLineEdit>(*dialog, "2000")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), tcpIp);
    QTest::keyClick(tcpIp, Qt::Key_Up);
    EXPECT_TRUE(activeSync->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), activeSync);
    QTest::keyClick(activeSync, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), activeSync) << "the other one is skipped now";
}

// Every text whole at the desktop's font and at 1.25 times it, with the
// dialog sized from what it holds.
TEST(DialogLayout, NoTextIsCutOrCoveredAtTheDefaultFontAndAtOneAndAQuarter) {
    // At each scale both dialogs are built under the scaled font, shown and checked. LayoutFaults
    // lists every text it finds cut or covered, and each dialog is closed before the next one.
    test::IsolatedEnvironment env;
    ScriptedPrompter prompter;
    RecordingUrlOpener opener;
    for (const qreal scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        const test::ScaledFont font(scale);
        CServerSettingsDialog settings(prompter, opener);
        CServerAboutDialog about(opener);
        for (QDialog* dialog : {static_cast<QDialog*>(&settings), static_cast<QDialog*>(&about)}) {
            dialog->show();
            const QStringList faults = test::LayoutFaults(*dialog);
            EXPECT_TRUE(faults.isEmpty()) << dialog->windowTitle().toStdString() << ":\n"
                                          << faults.join('\n').toStdString();
            dialog->close();
        }
    }
}

}  // namespace
}  // namespace zorva
