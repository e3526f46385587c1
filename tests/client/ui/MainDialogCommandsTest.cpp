// The menu's commands that act on the player and the PC, through the real
// menu actions.

#include <QAction>
#include <QMenu>

#include "MainDialogFixture.h"
#include "client/ui/MainMenu.h"
#include "protocol/MessageCodes.h"

namespace zorva::test {
namespace {

// Drives the main dialog through its menu's QAction objects, found by numeric object name, with
// the prompt answers queued before each command.
class MenuCommandTest : public MainDialogTest {
protected:
    // Triggers the action synchronously. ASSERT_NE returns only from this helper, so a missing
    // action fails the test while the caller carries on.
    void Trigger(int id) {
        QAction* action = dialog->Menu()->findChild<QAction*>(QString::number(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }

    // Queues answers that the recording prompter hands out in order, one per prompt.
    void Answer(std::initializer_list<PromptAnswer> answers) {
        for (PromptAnswer a : answers) {
            prompter.AddAnswer(a);
        }
    }

    std::vector<std::string> Texts() const { return prompter.Texts(); }

    // The dialog counts as closed only when it was accepted and is no longer visible.
    bool Closed() const { return dialog->result() == QDialog::Accepted && !dialog->isVisible(); }
};

TEST_F(MenuCommandTest, ShuffleAndRepeatSendAtOnce) {
    Start(true);
    Trigger(ID_TOGGLE_SHUFFLE);
    Trigger(ID_TOGGLE_REPEAT);
    EXPECT_EQ(CommandsAfter(0, 2),
              (std::vector<CommandPacket>{{CMD_TOGGLE_SHUFFLE, 0}, {CMD_TOGGLE_REPEAT, 0}}));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(MenuCommandTest, RestartWindowsAndStartThePlayerAgain) {
    Start(true);
    // Yes to restarting and Yes to starting the player again send CMD_RESTART_PC with argument 1.
    Answer({PromptAnswer::Yes, PromptAnswer::Yes});
    Trigger(ID_RESTART_PC);
    EXPECT_EQ(CommandsAfter(0, 1), (std::vector<CommandPacket>{{CMD_RESTART_PC, 1}}));
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  "Soll Windows wirklich neu gestartet werden?",
                  "Soll Winamp nach dem Windows-Neustart automatisch wieder gestartet werden?"}));
    EXPECT_TRUE(dialog->Connection().Connected()) << "the client stays open";
}

TEST_F(MenuCommandTest, RestartWindowsWithoutThePlayerOffersToEnd) {
    Start(true);
    dialog->show();
    // Yes, then No to starting the player again, sends argument 0. The third Yes takes the offer
    // to end, and the keys are released as the client closes.
    Answer({PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Yes});
    Trigger(ID_RESTART_PC);
    EXPECT_EQ(CommandsAfter(0, 1), (std::vector<CommandPacket>{{CMD_RESTART_PC, 0}}));
    ASSERT_EQ(Texts().size(), 3u);
    EXPECT_EQ(Texts()[2],
              "Winamp wurde beendet und Windows wird jetzt neu gestartet. Soll Zorva jetzt "
              "beendet werden?");
    EXPECT_TRUE(Closed());
    EXPECT_EQ(device.calls.back(), "keys release");
}

TEST_F(MenuCommandTest, ShutDownWithoutConnectionStopsAfterTheOfferToConnect) {
    Start(false);
    // Yes to shutting down, then No to the offer to connect: no connection is made and nothing is
    // sent.
    Answer({PromptAnswer::Yes, PromptAnswer::No});
    Trigger(ID_SHUTDOWN_PC);
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Soll Windows wirklich beendet werden?",
                           "Es besteht z.Z. keine Verbindung mit Winamp. Wollen Sie jetzt eine "
                           "Verbindung herstellen?"}));
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_TRUE(server.Commands().empty());
}

TEST_F(MenuCommandTest, ShutDownSendsAndMayEndTheClient) {
    Start(true);
    dialog->show();
    Answer({PromptAnswer::No});
    Trigger(ID_SHUTDOWN_PC);
    EXPECT_EQ(Texts().size(), 1u);
    // Waits briefly so that a command sent by mistake would have reached the server before the
    // empty check.
    QTest::qWait(50);
    EXPECT_TRUE(server.Commands().empty()) << "No sends nothing";

    // Yes then No: the command goes out, but the client stays open.
    Answer({PromptAnswer::Yes, PromptAnswer::No});
    Trigger(ID_SHUTDOWN_PC);
    EXPECT_EQ(CommandsAfter(0, 1), (std::vector<CommandPacket>{{CMD_SHUTDOWN_PC, 0}}));
    EXPECT_EQ(Texts().back(),
              "Windows wird jetzt heruntergefahren. Soll Zorva jetzt auch beendet werden?");
    EXPECT_FALSE(Closed());

    // Yes then Yes: a second shutdown is sent and the client closes.
    Answer({PromptAnswer::Yes, PromptAnswer::Yes});
    Trigger(ID_SHUTDOWN_PC);
    EXPECT_TRUE(Closed());
}

TEST_F(MenuCommandTest, RestartPlayerSendsWithoutAskingAndNotes) {
    Start(true);
    Trigger(ID_RESTART_PLAYER);
    EXPECT_EQ(CommandsAfter(0, 1), (std::vector<CommandPacket>{{CMD_RESTART_PLAYER, 0}}));
    const auto prompts = prompter.Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text,
              "Winamp wird jetzt neu gestartet.\nSie müssen die Verbindung neu aufbauen, wenn "
              "Winamp wieder läuft.");
    EXPECT_EQ(prompts[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(prompts[0].icon, PromptIcon::Information);
}

TEST_F(MenuCommandTest, ClosePlayerAsksSendsAndOffersToEnd) {
    Start(true);
    dialog->show();
    Answer({PromptAnswer::Yes, PromptAnswer::Yes});
    Trigger(ID_CLOSE_PLAYER);
    EXPECT_EQ(CommandsAfter(0, 1), (std::vector<CommandPacket>{{CMD_CLOSE_PLAYER, 0}}));
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Soll Winamp wirklich beendet werden?",
                                        "Winamp wurde beendet. Soll Zorva auch beendet werden?"}));
    EXPECT_TRUE(Closed());
}

TEST_F(MenuCommandTest, StartPlayerKnocksOnTheLauncherPortAndShowsNothing) {
    Start(false);
    const int before = server.ConnectionCount();
    // Starting the player shows up only as one more connection to the test server, with no prompt.
    Trigger(ID_START_PLAYER);  // blocks for the launcher's hold time
    EXPECT_EQ(server.ConnectionCount(), before + 1);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(MenuCommandTest, ConnectAndDisconnectFromTheMenu) {
    Start(false);
    Trigger(ID_CONNECT);
    ASSERT_TRUE(WaitFor([&] { return dialog->Connection().Connected(); }));
    Trigger(ID_DISCONNECT);
    EXPECT_FALSE(dialog->Connection().Connected());
    EXPECT_TRUE(WaitFor([&] { return !server.ClientConnected(); }));
}

TEST_F(MenuCommandTest, HideMinimisesAndKeepsTheConnection) {
    Start(true);
    dialog->show();
    Trigger(ID_HIDE);
    EXPECT_TRUE(WaitFor([&] { return dialog->isMinimized(); }));
    EXPECT_TRUE(dialog->Connection().Connected());
    dialog->RaiseWindow();
    EXPECT_TRUE(WaitFor([&] { return !dialog->isMinimized(); }));
}

TEST_F(MenuCommandTest, AboutOpensTheAboutBoxModally) {
    Start(false);
    QString seen;
    // A zero timer runs inside the about box's modal loop. It reads the active modal window's
    // title and closes the window so that Trigger can return.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr) {
            seen = modal->windowTitle();
            modal->close();
        }
    });
    Trigger(ID_ABOUT);
    EXPECT_EQ(seen, "Über Zorva");
}

}  // namespace
}  // namespace zorva::test
