/*
 * Drives CMainDialog through the MainDialogTest fixture. That fixture supplies a fake player
 * server, a scripted prompter, a device recorder whose calls list logs power and key steps, a
 * client settings store and helpers. Start builds and initialises the dialog, with or without
 * connecting. Control<T> finds a child by its id. CommandsAfter(n, k) gives the k commands the
 * server received after the first n. WaitFor polls a condition. The tests cover layout, start-up
 * order, how the display follows connection state, timers, slider and button commands, mute,
 * escape, closing, and the menu.
 */
#include <algorithm>

#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include "MainDialogFixture.h"
#include "client/core/ClientMessages.h"
#include "client/ui/CAboutDialog.h"
#include "client/ui/CColorLabel.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/MainMenu.h"
#include "client/ui/TapAndHold.h"
#include "platform/qt/QtPrompter.h"
#include "protocol/MessageCodes.h"

namespace zorva::test {
namespace {

// The rectangles are pixels in the 240 x 294 client area, and every control must fit inside it.
TEST_F(MainDialogTest, ControlsSitAtTheirConvertedPlaces) {
    Start(false);
    EXPECT_EQ(dialog->size(), QSize(240, 294));
    struct Place {
        int id;
        QRect rect;
    } places[] = {
        {IDC_NOW_PLAYING, {5, 1, 227, 129}},  // exactly bitmap 144
        {IDC_SEEK, {14, 138, 210, 24}},       {IDC_PREVIOUS, {17, 164, 31, 26}},
        {IDC_PLAY, {61, 164, 31, 26}},        {IDC_PAUSE, {103, 164, 31, 26}},
        {IDC_STOP, {141, 164, 31, 26}},       {IDC_NEXT, {185, 164, 31, 26}},
        {IDC_VOLUME_LABEL, {5, 211, 59, 14}}, {IDC_VOLUME, {71, 206, 96, 24}},
        {IDC_MUTE, {173, 206, 59, 24}},       {IDC_SETTINGS, {5, 234, 98, 24}},
        {IDC_MORE, {134, 234, 98, 24}},
    };
    for (const Place& p : places) {
        QWidget* control = Control<QWidget>(p.id);
        ASSERT_NE(control, nullptr) << p.id;
        EXPECT_EQ(control->geometry(), p.rect) << p.id;
        EXPECT_TRUE(QRect(QPoint(0, 0), dialog->size()).contains(control->geometry())) << p.id;
    }
    EXPECT_EQ(Control<CColorLabel>(IDC_VOLUME_LABEL)->Text(), "Volume:");
    EXPECT_EQ(Control<CImageButton>(IDC_MUTE)->text(), "Stumm");
    EXPECT_EQ(Control<CImageButton>(IDC_SETTINGS)->text(), "Einstellungen");
    EXPECT_EQ(Control<CImageButton>(IDC_MORE)->text(), "Erweitert...");
    EXPECT_EQ(dialog->windowTitle(), "Zorva");
}

TEST_F(MainDialogTest, StartUpSetsSlidersButtonsAndDeviceServicesInOrder) {
    // Written before Start, because the dialog reads the setting while it starts up.
    ClientSettings().WriteDword(u"ProhibitIdleTimeout", 1);
    Start(false);
    // The order is checked too: power is restored before idle is prevented, and the keys are taken
    // last.
    EXPECT_EQ(device.calls,
              (std::vector<std::string>{"power restore", "power prevent", "keys take"}));

    auto* volume = Control<QSlider>(IDC_VOLUME);
    EXPECT_EQ(volume->minimum(), 0);
    EXPECT_EQ(volume->maximum(), 255);
    // Before any connection, the slider and the connection's own volume both start at 200.
    EXPECT_EQ(volume->value(), 200);
    EXPECT_EQ(volume->tickInterval(), 10);
    EXPECT_EQ(dialog->Connection().Status().volume, 200);
    auto* seek = Control<QSlider>(IDC_SEEK);
    // The seek range is 0 to 1 until the clock has run while playing.
    EXPECT_EQ(seek->maximum(), 1);
    EXPECT_EQ(seek->value(), 0);

    struct Look {
        int id, icon;
        bool flat;
    } looks[] = {{IDC_PLAY, IDI_PLAY, true},         {IDC_PAUSE, IDI_PAUSE, true},
                 {IDC_STOP, IDI_STOP, true},         {IDC_NEXT, IDI_NEXT, true},
                 {IDC_PREVIOUS, IDI_PREVIOUS, true}, {IDC_MUTE, 0, false},
                 {IDC_SETTINGS, 0, false},           {IDC_MORE, 0, false}};
    // Transport buttons are flat, carry their resource icon at 24 x 24 and use the accent colour
    // in all three background slots. Text buttons are not flat and have no icon.
    for (const Look& look : looks) {
        auto* button = Control<CImageButton>(look.id);
        EXPECT_EQ(button->IsFlat(), look.flat) << look.id;
        EXPECT_EQ(!button->Icon().isNull(), look.icon != 0) << look.id;
        if (look.icon != 0) {
            EXPECT_EQ(button->Icon().size(), QSize(24, 24));
            EXPECT_EQ(button->Icon().toImage(), QPixmap(IconResource(look.icon)).toImage());
            for (std::uint8_t slot :
                 {CImageButton::BackgroundActive, CImageButton::BackgroundNormal,
                  CImageButton::BackgroundFocus}) {
                EXPECT_EQ(button->Color(slot), ACCENT_COLOR) << look.id;
            }
        }
    }
    EXPECT_TRUE(Control<CImageButton>(IDC_MUTE)->IsCheckBox());
    EXPECT_EQ(dialog->NowPlayingView()->Title(), "Keine Verbindung zu Winamp!");
    EXPECT_FALSE(dialog->Connection().Connected());
}

TEST_F(MainDialogTest, AutoConnectShowsWaitingThenTheStatus) {
    Start(true);
    EXPECT_TRUE(WaitFor([&] { return dialog->NowPlayingView()->Artist() == "Band"; }));
    CNowPlayingView* view = dialog->NowPlayingView();
    EXPECT_EQ(view->Title(), "Song");
    EXPECT_EQ(view->FileName(), "C:\\Music\\Band - Song.mp3");
    EXPECT_EQ(view->Numbers().bitrate, 192);
    // The record's volume reaches the slider through the display timer, not when the record
    // arrives.
    EXPECT_EQ(Control<QSlider>(IDC_VOLUME)->value(), 120) << "the display timer moves the slider";
    EXPECT_TRUE(prompter.Prompts().empty());
}

TEST_F(MainDialogTest, DisplayFollowsConnectionStates) {
    Start(true);
    CNowPlayingView* view = dialog->NowPlayingView();
    dialog->OnCommand(ID_DISCONNECT);
    // Disconnecting shows the no-connection title, with "Status" in the artist line.
    EXPECT_TRUE(WaitFor([&] { return view->Title() == "Keine Verbindung zu Winamp!"; }));
    EXPECT_EQ(view->Artist(), "Status");

    // A connected player that has not sent a status yet.
    dialog->OnCommand(ID_CONNECT);
    ASSERT_TRUE(server.WaitForConnection(2));
    // Once connected but with no status yet, the waiting title is shown.
    EXPECT_TRUE(WaitFor([&] { return view->Title() == "Warte auf Daten..."; }));

    // The player goes away: the receive thread notices, the display follows.
    server.DropClient();
    EXPECT_TRUE(WaitFor([&] { return view->Title() == "Keine Verbindung zu Winamp!"; }));
    EXPECT_FALSE(dialog->Connection().Connected());
}

TEST_F(MainDialogTest, ConnectingIsShownWhileTheLauncherIsAskedAgainAndAgain) {
    // Nobody listens on the launcher's port: the attempt keeps retrying.
    ClientSettings().WriteDword(u"StartWinamp", 1);
    // A free port with nothing listening makes every launcher request fail, so the attempt stays
    // in the connecting state.
    ClientSettings().WriteDword(u"RemotePort", FreeTcpPort());
    Start(false);
    dialog->OnCommand(ID_CONNECT);
    EXPECT_TRUE(WaitFor(
        [&] { return dialog->NowPlayingView()->Title() == "Verbindung wird aufgebaut..."; }));
    EXPECT_FALSE(dialog->Connection().Connected());
    // Without this the retry would still be running when the test ends.
    dialog->OnCommand(ID_DISCONNECT);  // also ends the retry
}

TEST_F(MainDialogTest, ClockAdvancesOnlyWhilePlaying) {
    Start(true);
    auto* seek = Control<QSlider>(IDC_SEEK);
    // The window's own clock runs too; count from wherever it stands.
    const std::int32_t start = dialog->Connection().Status().position;
    // Each clock tick adds one to the position while playing, here two ticks.
    dialog->OnTimer(TIMER_CLOCK);
    dialog->OnTimer(TIMER_CLOCK);
    EXPECT_EQ(dialog->Connection().Status().position, start + 2);
    // A clock tick while playing also sets the seek range, 200 here.
    EXPECT_EQ(seek->maximum(), 200);
    EXPECT_EQ(seek->value(), start + 2);
    EXPECT_EQ(dialog->SeekPosition(), start + 2);
    dialog->OnTimer(TIMER_DISPLAY);
    // The view takes the new position only on a display tick.
    EXPECT_EQ(dialog->NowPlayingView()->Numbers().position, start + 2);

    for (std::int32_t state : {PLAYSTATE_PAUSED, PLAYSTATE_STOPPED}) {
        StatusRecord record = PlayingRecord();
        record.playState = state;
        record.position = 50;
        record.trackLength = 300;
        ASSERT_TRUE(server.SendStatus(record));
        ASSERT_TRUE(WaitFor([&] { return dialog->Connection().Status().playState == state; }));
        dialog->OnTimer(TIMER_CLOCK);
        dialog->OnTimer(TIMER_CLOCK);
        // Paused or stopped, ticks leave the position at the record's 50.
        EXPECT_EQ(dialog->Connection().Status().position, 50) << state;
        // The record's length of 300 is not applied, because the range changes only on a clock
        // tick while playing.
        EXPECT_EQ(seek->maximum(), 200) << "the range changes only while playing";
    }

    // Past the end the position runs on; the slider stays at its end.
    StatusRecord nearEnd = PlayingRecord();
    nearEnd.position = 199;
    ASSERT_TRUE(server.SendStatus(nearEnd));
    ASSERT_TRUE(WaitFor([&] { return dialog->Connection().Status().playState == 1; }));
    const std::int32_t before = dialog->Connection().Status().position;
    // The window's own clock may already have moved past 199, so the test counts from wherever it
    // stands.
    ASSERT_GE(before, 199);
    dialog->OnTimer(TIMER_CLOCK);
    dialog->OnTimer(TIMER_CLOCK);
    EXPECT_EQ(dialog->Connection().Status().position, before + 2);
    // Worked example: from 199 two ticks give at least 201. That is past the range of 200, yet the
    // slider stays at 200.
    EXPECT_GT(before + 2, 200);
    EXPECT_EQ(seek->value(), 200);
}

TEST_F(MainDialogTest, RunningTimersAdvanceTheClockByThemselves) {
    Start(true);
    // Only the real timers run here; the position must reach 11 without manual ticks.
    EXPECT_TRUE(WaitFor([&] { return dialog->NowPlayingView()->Numbers().position >= 11; }));
}

TEST_F(MainDialogTest, TransportButtonsSendTheirCommands) {
    Start(true);
    const std::pair<int, std::uint16_t> buttons[] = {
        {IDC_PREVIOUS, CMD_PREVIOUS}, {IDC_PLAY, CMD_PLAY}, {IDC_PAUSE, CMD_PAUSE},
        {IDC_STOP, CMD_STOP},         {IDC_NEXT, CMD_NEXT},
    };
    std::size_t sent = 0;
    for (const auto& [id, code] : buttons) {
        QTest::mouseClick(Control<CImageButton>(id), Qt::LeftButton);
        // Each click adds exactly one packet, the button's code with parameter 0.
        EXPECT_EQ(CommandsAfter(sent, 1), (std::vector<CommandPacket>{{code, 0}})) << id;
        ++sent;
    }
}

TEST_F(MainDialogTest, SeekSendsMillisecondsOfTheThumbPosition) {
    StatusRecord paused = PlayingRecord();
    paused.playState = PLAYSTATE_PAUSED;
    Start(true, paused);
    auto* seek = Control<QSlider>(IDC_SEEK);
    // Until the clock has run while playing the range is 0 to 1.
    QTest::keyClick(seek, Qt::Key_End);
    EXPECT_EQ(CommandsAfter(0, 1), (std::vector<CommandPacket>{{CMD_SEEK, 1000}}));

    ASSERT_TRUE(server.SendStatus(PlayingRecord()));
    ASSERT_TRUE(WaitFor([&] { return dialog->Connection().Status().playState == 1; }));
    // One tick while playing sets the range to 200, so 95 is a valid thumb position.
    dialog->OnTimer(TIMER_CLOCK);
    ASSERT_EQ(seek->maximum(), 200);
    seek->setSliderPosition(95);  // a thumb movement, as a drag makes it
    // Worked example: 95 seconds is sent as 95000 ms.
    EXPECT_EQ(CommandsAfter(1, 1), (std::vector<CommandPacket>{{CMD_SEEK, 95000}}));
    EXPECT_EQ(dialog->SeekPosition(), 95);
}

TEST_F(MainDialogTest, VolumeSliderSendsItsEndsAndDragEnd) {
    Start(true);
    auto* volume = Control<QSlider>(IDC_VOLUME);
    QTest::keyClick(volume, Qt::Key_End);
    QTest::keyClick(volume, Qt::Key_Home);
    EXPECT_EQ(CommandsAfter(0, 2),
              (std::vector<CommandPacket>{{CMD_SET_VOLUME, 255}, {CMD_SET_VOLUME, 0}}));
    // The key presses also change the connection's own volume, not only the player's.
    EXPECT_EQ(dialog->Connection().Status().volume, 0) << "reading the controls sets volume";

    // A drag: one command per thumb movement and one more when let go.
    volume->setSliderDown(true);
    volume->setSliderPosition(100);
    volume->setSliderDown(false);
    EXPECT_EQ(CommandsAfter(2, 2),
              (std::vector<CommandPacket>{{CMD_SET_VOLUME, 100}, {CMD_SET_VOLUME, 100}}));
}

TEST_F(MainDialogTest, MuteSendsZeroThenTheCurrentVolume) {
    Start(true);
    auto* mute = Control<CImageButton>(IDC_MUTE);
    // The display timer brings the player's volume to the slider.
    ASSERT_TRUE(WaitFor([&] { return Control<QSlider>(IDC_VOLUME)->value() == 120; }));
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_EQ(dialog->Muted(), 1);
    // Muting sends 0 but leaves the slider where it was.
    EXPECT_EQ(Control<QSlider>(IDC_VOLUME)->value(), 120) << "muting leaves the slider";

    StatusRecord louder = PlayingRecord();
    louder.volume = 180;
    ASSERT_TRUE(server.SendStatus(louder));
    ASSERT_TRUE(WaitFor([&] { return Control<QSlider>(IDC_VOLUME)->value() == 180; }));
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_EQ(dialog->Muted(), 0);
    // Un-muting sends the slider's current value, 180 after the player's new record, not the 120
    // from when muting began.
    EXPECT_EQ(CommandsAfter(0, 2),
              (std::vector<CommandPacket>{{CMD_SET_VOLUME, 0}, {CMD_SET_VOLUME, 180}}));
}

// The player says 0 while muted; un-muting gives back the volume from
// before muting, not those zeros.
TEST_F(MainDialogTest, UnmutingRestoresTheVolumeFromBeforeMuting) {
    Start(true);
    auto* mute = Control<CImageButton>(IDC_MUTE);
    auto* volume = Control<QSlider>(IDC_VOLUME);
    ASSERT_TRUE(WaitFor([&] { return volume->value() == 120; }));
    QTest::mouseClick(mute, Qt::LeftButton);
    StatusRecord muted = PlayingRecord();
    muted.volume = 0;
    ASSERT_TRUE(server.SendStatus(muted));
    ASSERT_TRUE(WaitFor([&] { return volume->value() == 0; }));
    // While muted, a display tick has brought the player's 0 to the slider.
    dialog->OnTimer(TIMER_DISPLAY);

    QTest::mouseClick(mute, Qt::LeftButton);
    // Un-muting sends 120, the volume from before muting, not the slider's 0.
    EXPECT_EQ(CommandsAfter(0, 2),
              (std::vector<CommandPacket>{{CMD_SET_VOLUME, 0}, {CMD_SET_VOLUME, 120}}));
    EXPECT_EQ(volume->value(), 120);
    dialog->OnTimer(TIMER_DISPLAY);
    // The next display tick must not bring back the 0 the player reported while muted.
    EXPECT_EQ(volume->value(), 120) << "the zeros of the muted player do not come back";
}

// A drag of the volume thumb asks whether to connect; the box takes the
// mouse, and the user lets go of it on the box's button. The slider counts
// as released, so the display moves it again.
TEST_F(MainDialogTest, ASliderWhosePressADialogTookCountsAsReleased) {
    // Real message boxes, so a modal QMessageBox takes the mouse away from the slider.
    QtPrompter boxes(QtPrompter::Presentation::Boxes);
    // With no automatic connect, moving the volume slider asks whether to connect.
    ClientSettings().WriteDword(u"AutoConnect", 0);
    dialog = std::make_unique<CMainDialog>(
        ClientServices{boxes, device, device, settings, WakeOnLan(), display});
    ASSERT_TRUE(dialog->OnInitDialog());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* volume = Control<QSlider>(IDC_VOLUME);

    QString asked;
    QTimer answer;
    // Polled every 10 ms: the first modal box seen is answered No once. Its text is kept for the
    // check below.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !asked.isEmpty())
            return;
        asked = box->text();
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    answer.start(10);
    // The handle rectangle comes from the slider's own style, so the press lands on the thumb
    // whatever style is in use.
    QStyleOptionSlider option;
    option.initFrom(volume);
    option.orientation = Qt::Horizontal;
    option.minimum = volume->minimum();
    option.maximum = volume->maximum();
    option.sliderPosition = volume->sliderPosition();
    option.sliderValue = volume->value();
    option.tickPosition = volume->tickPosition();
    option.subControls = QStyle::SC_SliderHandle;
    const QPoint thumb =
        volume->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, volume)
            .center();
    QTest::mousePress(volume, Qt::LeftButton, {}, thumb);
    ASSERT_TRUE(volume->isSliderDown());
    // Moving 20 pixels left changes the volume, and that change raises the question.
    QTest::mouseMove(volume, thumb - QPoint(20, 0));
    ASSERT_TRUE(WaitFor([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.toStdString(), MSG_ASK_CONNECT);
    // After the box the slider no longer counts as pressed, even though no release ever reached
    // it.
    EXPECT_FALSE(volume->isSliderDown());

    dialog->Connection().StartConnect();
    ASSERT_TRUE(server.WaitForConnection());
    ASSERT_TRUE(WaitFor([&] { return dialog->Connection().Connected(); }));
    StatusRecord record = PlayingRecord();
    record.volume = 77;
    ASSERT_TRUE(server.SendStatus(record));
    // The display moves the slider to 77, which it would not do for a slider that still counts as
    // held.
    EXPECT_TRUE(WaitFor([&] { return volume->value() == 77; }));
}

TEST_F(MainDialogTest, ControlWithoutConnectionAsksAndSendsNothingOnNo) {
    Start(false);
    prompter.AddAnswer(PromptAnswer::No);
    QTest::mouseClick(Control<CImageButton>(IDC_PLAY), Qt::LeftButton);
    const auto prompts = prompter.Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    // The question has a Yes/No pair, the question icon and the window's caption.
    EXPECT_EQ(prompts[0].text,
              "Es besteht z.Z. keine Verbindung mit Winamp. Wollen Sie jetzt eine Verbindung "
              "herstellen?");
    EXPECT_EQ(prompts[0].caption, "Zorva");
    EXPECT_EQ(prompts[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompts[0].icon, PromptIcon::Question);
    QTest::qWait(100);
    // After No, waiting 100 ms still finds no connection at the server.
    EXPECT_EQ(server.ConnectionCount(), 0);

    // Yes starts a connection; this command is not sent, later ones are.
    // The attempt is held before it reads its host, so it cannot have
    // connected by the time the click tests again.
    settings.gate.Hold(true);
    prompter.AddAnswer(PromptAnswer::Yes);
    QTest::mouseClick(Control<CImageButton>(IDC_PLAY), Qt::LeftButton);
    settings.gate.Hold(false);
    ASSERT_TRUE(WaitFor([&] { return dialog->Connection().Connected(); }));
    QTest::mouseClick(Control<CImageButton>(IDC_STOP), Qt::LeftButton);
    // The first command the server receives is Stop, so the Play that started the connection was
    // not sent.
    EXPECT_EQ(CommandsAfter(0, 1), (std::vector<CommandPacket>{{CMD_STOP, 0}}));
}

// The window ends with its OK or "Beenden", never with a stray Escape, from
// wherever the focus is.
TEST_F(MainDialogTest, EscapeInTheMainWindowDoesNothing) {
    Start(true);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Escape is tried on the dialog, on both sliders and on a button, so it is ignored wherever
    // focus is.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    for (const int id : {IDC_VOLUME, IDC_SEEK}) {
        Control<QWidget>(id)->setFocus();
        QTest::keyClick(Control<QWidget>(id), Qt::Key_Escape);
    }
    QTest::keyClick(Control<CImageButton>(IDC_PLAY), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->IsClosed());
    EXPECT_TRUE(dialog->Connection().Connected());
    // The keys are given back only on closing, and an ignored Escape must not do it.
    EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "keys release"), 0);
}

// A signal closes the window (as the caption OK does) while the receive
// thread waits for its box: the box goes and the thread is released, so
// the close ends instead of waiting for good.
TEST_F(MainDialogTest, ClosingWhileAWorkersBoxIsOpenEndsAndTakesTheBoxAway) {
    QtPrompter boxes(QtPrompter::Presentation::Boxes);
    // Connects at once, so the receive thread can open a box of its own.
    ClientSettings().WriteDword(u"AutoConnect", 1);
    dialog = std::make_unique<CMainDialog>(
        ClientServices{boxes, device, device, settings, WakeOnLan(), display});
    ASSERT_TRUE(dialog->OnInitDialog());
    ASSERT_TRUE(server.WaitForConnection());
    ASSERT_TRUE(WaitFor([&] { return dialog->Connection().Connected(); }));

    bool closeReturned = false;
    QTimer closer;
    // Waits until a modal box is up, then closes the dialog once. closeReturned is set only after
    // done() has returned, so a close that hangs leaves it false.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) || closeReturned)
            return;
        dialog->done(QDialog::Accepted);
        closeReturned = true;
    });
    closer.start(10);
    // A status record without its texts: the receive thread reports it.
    ASSERT_TRUE(server.SendBytes({0xFF, 0x40, 0x04, 0x00, 1, 0, 0, 0}));

    ASSERT_TRUE(WaitFor([&] { return closeReturned; }));
    // Closing must remove the worker's box as well.
    EXPECT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_FALSE(dialog->Connection().Connected());
}

TEST_F(MainDialogTest, ClosingEndsTheConnectionAndRestoresTheDevice) {
    Start(true);
    // Clears the start-up calls, so only the steps from closing are checked.
    device.calls.clear();
    dialog->show();
    dialog->close();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->Connection().Connected());
    // Closing restores power and then gives the keys back, in that order.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"power restore", "keys release"}));
    EXPECT_TRUE(WaitFor([&] { return !server.ClientConnected(); }));
    // A second way out does not repeat the steps.
    dialog->reject();
    // The second way out finds the steps done and adds no calls.
    EXPECT_EQ(device.calls.size(), 2u);
}

TEST_F(MainDialogTest, MoreButtonOpensTheMenuRightAlignedAtTheFixedPointOfTheWindow) {
    Start(false);
    dialog->move(300, 200);  // on the handheld the window is the screen
    dialog->show();
    QTest::mouseClick(Control<CImageButton>(IDC_MORE), Qt::LeftButton);
    QMenu* menu = dialog->Menu();
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
    const QRect shown = menu->geometry();
    const QPoint corner = dialog->frameGeometry().topLeft();
    EXPECT_EQ(corner, QPoint(300, 200));
    // Worked example: with the window at (300, 200), the menu's right edge is at 530 and its top
    // at 250.
    EXPECT_EQ(shown.x() + shown.width(), corner.x() + 230);
    EXPECT_EQ(shown.y(), corner.y() + 50);
    menu->close();
}

TEST_F(MainDialogTest, TapAndHoldOverTheDisplayOpensTheSameMenu) {
    Start(false);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    CNowPlayingView* view = dialog->NowPlayingView();
    QMenu* menu = dialog->Menu();

    // A short tap is not a gesture.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 50));
    // Released after 50 ms, well before HOLD runs out.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, 50), 50);
    // Waiting HOLD plus 200 ms shows that the short tap never opens the menu.
    QTest::qWait(static_cast<int>((TapAndHold::HOLD + std::chrono::milliseconds(200)).count()));
    EXPECT_FALSE(menu->isVisible());

    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 50));
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
    const QPoint tap = view->mapToGlobal(QPoint(100, 50));
    // Held long enough, the menu opens with its right edge and top at the tap point.
    EXPECT_EQ(menu->geometry().x() + menu->geometry().width(), tap.x());
    EXPECT_EQ(menu->geometry().y(), tap.y());
    menu->close();
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, 50));

    // A right click on the window's background opens it at once.
    QTest::mouseClick(dialog.get(), Qt::RightButton, {}, QPoint(120, 285));
    // Checked straight after the click with no waiting: a right click on the background opens the
    // menu at once.
    EXPECT_TRUE(menu->isVisible());
    menu->close();
}

TEST(AboutDialog, ShowsTheVersionAsFrameCaption) {
    CAboutDialog about;
    // Controls are found by object name, which is the id as a number. The OK button's name is "1".
    auto* group = about.findChild<QGroupBox*>(QString::number(IDC_ABOUT_VERSION));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Zorva Version 1.0");
    EXPECT_EQ(about.windowTitle(), "Über Zorva");
    auto* ok = about.findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    about.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    // OK closes the dialog with Accepted.
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace zorva::test
