// The "Web-Fernbedienung" part of the settings dialog: the token is made at
// the first switch-on and by "Neu koppeln", shown once as a QR code, and
// stored only as its verifier.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/CSettingsKey.h"
#include "common/PeerAccess.h"
#include "platform/ScriptedPrompter.h"
#include "plugin/dialogs/CServerSettingsDialog.h"
#include "plugin/dialogs/WebRemoteBox.h"
#include "tests/support/TestWorld.h"
#include "web/WebSettings.h"
#include "web/WebToken.h"

namespace zorva {
namespace {

// It reports success without opening anything, so the settings dialog can run here.
struct NoUrlOpener final : UrlOpener {
    bool Open(const std::string&) override { return true; }
};

class WebRemoteBoxTest : public ::testing::Test {
protected:
    // The settings key is read directly, so what Save stored is checked apart from the box itself.
    static CSettingsKey Key() {
        CSettingsKey key;
        key.SetKeyPath(ZORVA_KEY_PATH);
        return key;
    }
    std::unique_ptr<WebRemoteBox> Open() {
        // This address becomes the host part of PairingUrl.
        auto box = std::make_unique<WebRemoteBox>(QStringLiteral("192.168.1.20"));
        // The box is shown so that isVisible on its children reflects the box's own choices.
        box->show();
        return box;
    }
    template <typename T>
    static T* Control(QWidget& box, const char* name) {
        // EXPECT is used here rather than ASSERT because the function returns a value. A missing
        // control fails the test and returns null.
        T* control = box.findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    test::IsolatedEnvironment isolated;
};

TEST_F(WebRemoteBoxTest, OffUntilSwitchedOnAndNothingMadeMeanwhile) {
    auto box = Open();
    EXPECT_FALSE(Control<QCheckBox>(*box, "webEnabled")->isChecked());
    EXPECT_FALSE(Control<QLineEdit>(*box, "webPort")->isEnabled());
    // While off, the port field is disabled but still shows the default 4053.
    EXPECT_EQ(Control<QLineEdit>(*box, "webPort")->text(), "4053");
    EXPECT_FALSE(box->FreshToken());
    EXPECT_FALSE(Control<QLabel>(*box, "webCode")->isVisible());
    ASSERT_TRUE(box->Save());
    EXPECT_EQ(Key().ReadDword("WebRemote", 7), 0u);
    EXPECT_EQ(Key().ReadString("WebToken", "<none>"), "<none>");
}

TEST_F(WebRemoteBoxTest, FirstSwitchOnMakesATokenShownOnceAndStoredAsItsVerifier) {
    auto box = Open();
    Control<QCheckBox>(*box, "webEnabled")->setChecked(true);
    ASSERT_TRUE(box->FreshToken());
    const std::string token = *box->FreshToken();
    EXPECT_TRUE(Control<QLabel>(*box, "webCode")->isVisible());
    EXPECT_FALSE(Control<QLabel>(*box, "webCode")->pixmap().isNull());
    // The fresh token goes after '#', so it is in the address shown in the QR code.
    EXPECT_EQ(box->PairingUrl().toStdString(), "http://192.168.1.20:4053/#" + token);
    Control<QLineEdit>(*box, "webPort")->setText("5000");
    // The address follows an edit of the port field right away, before any Save.
    EXPECT_EQ(box->PairingUrl().toStdString(), "http://192.168.1.20:5000/#" + token);
    EXPECT_TRUE(Control<QLabel>(*box, "webAddress")->text().contains(box->PairingUrl()));

    ASSERT_TRUE(box->Save());
    const WebSettings stored = ReadWebSettings();
    EXPECT_TRUE(stored.enabled);
    EXPECT_EQ(stored.port, 5000);
    EXPECT_EQ(stored.tokenVerifier, WebTokenVerifier(token));
    // The stored verifier must not contain the token as a substring.
    EXPECT_EQ(stored.tokenVerifier.find(token), std::string::npos);
}

TEST_F(WebRemoteBoxTest, OpenedLaterItShowsTheAddressButNoCodeUntilNeuKoppeln) {
    ASSERT_TRUE(
        WriteWebSettings({true, 4053, WebTokenVerifier("00112233445566778899aabbccddeeff")}));
    auto box = Open();
    EXPECT_TRUE(Control<QCheckBox>(*box, "webEnabled")->isChecked());
    EXPECT_FALSE(box->FreshToken());
    EXPECT_FALSE(Control<QLabel>(*box, "webCode")->isVisible());
    // The token behind the stored verifier is unknown, so the address has no '#' part and no code
    // is shown.
    EXPECT_EQ(box->PairingUrl(), "http://192.168.1.20:4053/");
    EXPECT_TRUE(Control<QLabel>(*box, "webHint")
                    ->text()
                    .contains(QString::fromUtf8("Weiteres Gerät koppeln")));
    ASSERT_TRUE(box->Save());
    // Saving without pairing again keeps the stored verifier unchanged.
    EXPECT_EQ(ReadWebSettings().tokenVerifier,
              WebTokenVerifier("00112233445566778899aabbccddeeff"));

    // "Neu koppeln" makes a new token, and the next Save replaces the verifier with the new
    // token's verifier.
    Control<QPushButton>(*box, "webPairAgain")->click();
    ASSERT_TRUE(box->FreshToken());
    EXPECT_TRUE(Control<QLabel>(*box, "webCode")->isVisible());
    ASSERT_TRUE(box->Save());
    EXPECT_EQ(ReadWebSettings().tokenVerifier, WebTokenVerifier(*box->FreshToken()));
}

TEST_F(WebRemoteBoxTest, TheSettingsDialogRefusesAWebPortOutOfRange) {
    Key().WriteDword("ActiveSyncModeOff", 0);
    ScriptedPrompter prompter;
    NoUrlOpener opener;
    CServerSettingsDialog dialog(prompter, opener);
    dialog.show();
    auto* box = dialog.findChild<WebRemoteBox*>();
    ASSERT_NE(box, nullptr);
    Control<QCheckBox>(*box, "webEnabled")->setChecked(true);
    Control<QLineEdit>(*box, "webPort")->setText("1000");
    // Port 1000 is refused: the dialog stays open, one prompt is shown and nothing is stored, so
    // the value keeps its default 7.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompter.Texts().size(), 1u);
    EXPECT_EQ(prompter.Texts()[0],
              "Der Port muß eine Zahl größer als 1000 und kleiner als 65335 sein!");
    EXPECT_EQ(Key().ReadDword("WebRemote", 7), 7u);
    Control<QLineEdit>(*box, "webPort")->setText("4053");
    // With a valid port, accept closes the dialog and stores the switch as 1.
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Key().ReadDword("WebRemote", 7), 1u);
}

}  // namespace
}  // namespace zorva
