// The launcher's window offscreen, with a recording notification area, a
// scripted prompter and a service whose player always runs (so it never
// takes a port).

#include "launcher/CLauncherDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "launcher/LauncherIds.h"
#include "platform/ScriptedPrompter.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

class RecordingNotifyArea : public NotifyArea {
public:
    bool Exists() const override { return exists; }
    bool Add(const NotifyIconData& record) override {
        if (!available)
            return false;
        added.push_back(record);
        return true;
    }
    bool Delete(const NotifyIconData& record) override {
        deleted.push_back(record.id);
        return true;
    }

    bool exists = true;     // the desktop has a notification area at all
    bool available = true;  // it takes icons now
    std::vector<NotifyIconData> added;
    std::vector<std::uint32_t> deleted;
};

// The window manager's view of the window, set by the test.
class FakeManagedWindow : public ManagedWindow {
public:
    ManagedState State() const override { return state; }
    void RequestActivation(std::uint32_t userTime) override { activations.push_back(userTime); }
    std::uint32_t LastUserTime() const override { return userTime; }

    void Become(ManagedState next) {
        state = next;
        NotifyStateChanged(next);
    }

    ManagedState state = ManagedState::Withdrawn;
    std::uint32_t userTime = 0;
    std::vector<std::uint32_t> activations;
};

// Closes every pop-up menu that opens while `action` runs and reports what
// each one looked like when it opened.
struct PopupSeen {
    QMenu* menu = nullptr;
    QAction* defaultAction = nullptr;
    QRect geometry;
};

std::vector<PopupSeen> PopupsDuring(const std::function<void()>& action) {
    std::vector<PopupSeen> seen;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&seen] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen.push_back({menu, menu->defaultAction(), menu->geometry()});
            menu->close();
        }
    });
    closer.start();
    action();
    return seen;
}

class LauncherDialogTest : public ::testing::Test {
protected:
    std::unique_ptr<CLauncherDialog> MakeDialog() {
        ServiceHooks hooks = DefaultServiceHooks();
        hooks.isPlayerRunning = [] { return true; };
        hooks.startPlayer = [] {};
        auto service = std::make_unique<LauncherService>(hooks);
        service_ = service.get();
        return std::make_unique<CLauncherDialog>(area_, prompter_, std::move(service));
    }

    // The window hides itself 100 ms after start. Tests that show it wait
    // for that first, so a slow machine cannot hide it under them.
    std::unique_ptr<CLauncherDialog> MakeStartedDialog() {
        auto dialog = MakeDialog();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->HideTimerActive(); }, 5000));
        return dialog;
    }

    // Runs the queued work of the window thread (menu commands are queued).
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    test::IsolatedEnvironment env_;
    RecordingNotifyArea area_;
    ScriptedPrompter prompter_;
    LauncherService* service_ = nullptr;
};

TEST_F(LauncherDialogTest, StartAddsTheIconShowsBrieflyAndHides) {
    auto dialog = MakeDialog();
    ASSERT_EQ(area_.added.size(), 1u);
    const NotifyIconData& record = area_.added[0];
    EXPECT_EQ(record.size, 88u);
    EXPECT_EQ(record.window, dialog.get());
    EXPECT_EQ(record.id, 19436u);
    EXPECT_EQ(record.flags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_EQ(record.callbackMessage, 1025u);
    EXPECT_FALSE(record.icon.isNull());
    EXPECT_EQ(record.tip, QStringLiteral("ZorvaLauncher"));
    EXPECT_TRUE(dialog->IconAdded());
    EXPECT_TRUE(service_->IsRunning());

    EXPECT_EQ(dialog->objectName(), QStringLiteral("102"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ZorvaLauncher"));
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_NE(dialog->findChild<QGroupBox*>(QStringLiteral("2007")), nullptr);
    auto* banner = dialog->findChild<QLabel*>(QStringLiteral("banner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->pixmap().size(), QSize(240, 90));

    dialog->show();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
    EXPECT_FALSE(dialog->HideTimerActive());
}

TEST_F(LauncherDialogTest, MenuHoldsItsCommandsAndShowsTheDefaultBoldFromTheSecondOpening) {
    auto dialog = MakeDialog();
    QMenu* popup = dialog->TrayPopup();
    ASSERT_NE(popup, nullptr);
    const auto actions = popup->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->objectName(), QStringLiteral("32771"));
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Über &Zorva..."));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->objectName(), QStringLiteral("32772"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("&Beenden"));

    QCursor::setPos(400, 300);
    const QPoint cursor = QCursor::pos();
    auto first = PopupsDuring([&] { dialog->OnTrayNotify(TRAY_ICON_ID, WM_RBUTTONDOWN_MESSAGE); });
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].menu, popup);
    EXPECT_EQ(first[0].defaultAction, nullptr);
    // Left edge at the cursor, bottom edge at it.
    EXPECT_EQ(first[0].geometry.left(), cursor.x());
    EXPECT_EQ(first[0].geometry.bottom() + 1, cursor.y());

    auto second = PopupsDuring([&] { dialog->OnTrayNotify(TRAY_ICON_ID, WM_CONTEXTMENU_MESSAGE); });
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].defaultAction, actions[0]);
}

TEST_F(LauncherDialogTest, OtherMouseMessagesAndOtherIconsDoNothing) {
    auto dialog = MakeDialog();
    dialog->hide();
    struct Case {
        std::uintptr_t id;
        std::intptr_t mouse;
    };
    const Case cases[] = {
        {TRAY_ICON_ID, WM_MOUSEMOVE_MESSAGE},       {TRAY_ICON_ID, WM_LBUTTONDOWN_MESSAGE},
        {TRAY_ICON_ID, WM_LBUTTONUP_MESSAGE},       {TRAY_ICON_ID, WM_RBUTTONUP_MESSAGE},
        {TRAY_ICON_ID, WM_RBUTTONDBLCLK_MESSAGE},   {TRAY_ICON_ID, WM_MBUTTONDOWN_MESSAGE},
        {TRAY_ICON_ID + 1, WM_RBUTTONDOWN_MESSAGE}, {TRAY_ICON_ID + 1, WM_LBUTTONDBLCLK_MESSAGE},
    };
    for (const auto& c : cases) {
        const auto popups = PopupsDuring([&] {
            dialog->OnTrayNotify(c.id, c.mouse);
            Settle();
        });
        EXPECT_TRUE(popups.empty()) << c.id << " " << c.mouse;
        EXPECT_FALSE(dialog->isVisible()) << c.id << " " << c.mouse;
    }
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(LauncherDialogTest, DoubleClickAndAboutShowTheWindow) {
    auto dialog = MakeStartedDialog();
    dialog->hide();
    dialog->OnTrayNotify(TRAY_ICON_ID, WM_LBUTTONDBLCLK_MESSAGE);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get(), 5000));

    dialog->hide();
    dialog->TrayPopup()->actions()[0]->trigger();
    Settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(service_->IsRunning());
}

TEST_F(LauncherDialogTest, MinimiseHidesIntoTheTrayAndNeverLosesTheWindow) {
    area_.available = false;  // no notification area yet
    auto dialog = MakeStartedDialog();
    EXPECT_FALSE(dialog->IconAdded());
    dialog->show();

    // Without an icon the window would be unreachable: it stays.
    dialog->OnMinimize();  // the minimise box
    EXPECT_TRUE(dialog->isVisible());
    dialog->showMinimized();  // the window system's minimise
    Settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isMinimized());

    // The next minimise adds the icon that start could not.
    area_.available = true;
    dialog->OnMinimize();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->IconAdded());
    ASSERT_EQ(area_.added.size(), 1u);

    dialog->show();
    dialog->showMinimized();
    Settle();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(area_.added.size(), 1u);  // added once
    // Shown again from the tray, it comes back as it was, not minimised.
    dialog->OnTrayNotify(TRAY_ICON_ID, WM_LBUTTONDBLCLK_MESSAGE);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isMinimized());
    EXPECT_TRUE(area_.deleted.empty());
}

// The manager's word counts, not Qt's idea of the window: Qt can miss an
// iconify that follows a restore closely and keep believing the window
// shown, and it was then never withdrawn into the tray.
TEST_F(LauncherDialogTest, FollowsTheWindowManagersStateThroughEveryRound) {
    auto dialog = MakeStartedDialog();
    auto owned = std::make_unique<FakeManagedWindow>();
    FakeManagedWindow& manager = *owned;
    dialog->SetManagedWindow(std::move(owned));

    for (std::uint32_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Restored from the tray: activation is asked for once the manager
        // shows the window, with the time of the user's click.
        manager.userTime = 1000 * round;
        dialog->OnTrayNotify(TRAY_ICON_ID, WM_LBUTTONDBLCLK_MESSAGE);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(manager.activations.empty()) << "not before the manager holds the window";
        manager.Become(ManagedState::Normal);
        EXPECT_EQ(manager.activations, std::vector<std::uint32_t>{1000 * round});
        manager.Become(ManagedState::Normal);
        EXPECT_EQ(manager.activations.size(), 1u) << "once per restore";

        // Iconified by the manager while Qt still believes it shown.
        ASSERT_FALSE(dialog->isMinimized());
        manager.Become(ManagedState::Iconic);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(dialog->IconAdded());
        manager.Become(ManagedState::Withdrawn);
        manager.activations.clear();
    }

    // Iconified before the restore's activation went out: it stays down.
    dialog->OnTrayNotify(TRAY_ICON_ID, WM_LBUTTONDBLCLK_MESSAGE);
    manager.Become(ManagedState::Iconic);
    manager.Become(ManagedState::Normal);
    EXPECT_TRUE(manager.activations.empty());

    // "Über &Zorva..." shows the window without asking for the foreground.
    dialog->hide();
    manager.Become(ManagedState::Withdrawn);
    dialog->TrayAction(ID_TRAY_ABOUT)->trigger();
    Settle();
    manager.Become(ManagedState::Normal);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(manager.activations.empty());
}

TEST_F(LauncherDialogTest, IconifiedWithoutAnIconTheManagerIsAskedToShowItAgain) {
    area_.available = false;
    auto dialog = MakeStartedDialog();
    auto owned = std::make_unique<FakeManagedWindow>();
    FakeManagedWindow& manager = *owned;
    dialog->SetManagedWindow(std::move(owned));
    dialog->show();
    manager.Become(ManagedState::Normal);

    manager.userTime = 77;
    manager.Become(ManagedState::Iconic);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(manager.activations, std::vector<std::uint32_t>{77});
}

TEST_F(LauncherDialogTest, LauncherExitOneEndsQuietlyAndOtherValuesDoNothing) {
    auto dialog = MakeDialog();
    QSignalSpy finished(dialog.get(), &QDialog::finished);

    EXPECT_EQ(dialog->OnLauncherExit(0), 0);
    EXPECT_EQ(dialog->OnLauncherExit(2), 0);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(service_->IsRunning());
    EXPECT_FALSE(dialog->QuietExit());

    EXPECT_EQ(dialog->OnLauncherExit(1), 0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
    EXPECT_TRUE(dialog->QuietExit());
    EXPECT_FALSE(service_->IsRunning());
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(LauncherDialogTest, EveryWayOutAsksAndNoKeepsEverythingRunning) {
    auto dialog = MakeStartedDialog();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->show();

    prompter_.AddAnswer(PromptAnswer::No);
    dialog->TrayPopup()->actions()[2]->trigger();  // "&Beenden"
    Settle();
    prompter_.AddAnswer(PromptAnswer::No);
    dialog->close();  // the close box
    prompter_.AddAnswer(PromptAnswer::No);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);

    const auto prompts = prompter_.Prompts();
    ASSERT_EQ(prompts.size(), 3u);
    for (const auto& prompt : prompts) {
        EXPECT_EQ(prompt.text, EXIT_QUESTION);
        EXPECT_EQ(prompt.caption, "ZorvaLauncher");
        EXPECT_EQ(prompt.buttons, PromptButtons::YesNo);
        EXPECT_EQ(prompt.icon, PromptIcon::Question);
    }
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(service_->IsRunning());

    prompter_.AddAnswer(PromptAnswer::Yes);
    dialog->TrayAction(ID_TRAY_EXIT)->trigger();
    Settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(service_->IsRunning());
}

// The notice whole at the desktop's font and at 1.25 times it: the window
// grows with its content.
TEST_F(LauncherDialogTest, NoticeIsWholeAtTheDefaultFontAndAtOneAndAQuarter) {
    for (const qreal scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        const test::ScaledFont font(scale);
        auto dialog = MakeStartedDialog();
        dialog->show();
        const QStringList faults = test::LayoutFaults(*dialog);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        auto* banner = dialog->findChild<QLabel*>(QStringLiteral("banner"));
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->width(), dialog->width()) << "the banner spans the window";
    }
}

// GNOME without an extension: no notification area. The window is all the
// user has of the launcher, so it stays, minimises like any window, and
// says once why.
TEST_F(LauncherDialogTest, WithoutANotificationAreaTheWindowStaysAndSaysWhyOnce) {
    area_.exists = false;
    auto dialog = MakeDialog();
    dialog->show();
    Settle();
    EXPECT_TRUE(dialog->Trayless());
    EXPECT_FALSE(dialog->HideTimerActive()) << "nothing hides it";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(area_.added.empty());
    EXPECT_FALSE(dialog->MinimizeToTray());
    EXPECT_TRUE(service_->IsRunning());
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, NO_TRAY_NOTE);
    EXPECT_EQ(prompter_.Prompts()[0].caption, "ZorvaLauncher");
    EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(prompter_.Prompts()[0].icon, PromptIcon::Information);

    // Minimise only minimises; the manager's iconify leaves it so.
    dialog->OnMinimize();
    Settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isMinimized());
    auto owned = std::make_unique<FakeManagedWindow>();
    FakeManagedWindow& manager = *owned;
    dialog->SetManagedWindow(std::move(owned));
    manager.Become(ManagedState::Iconic);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(manager.activations.empty());
    dialog->showNormal();
    Settle();
    EXPECT_EQ(prompter_.Prompts().size(), 1u) << "said once";

    // Its ways out still ask.
    prompter_.AddAnswer(PromptAnswer::Yes);
    dialog->close();
    EXPECT_EQ(prompter_.Prompts().size(), 2u);
    EXPECT_EQ(prompter_.Prompts()[1].text, EXIT_QUESTION);
    EXPECT_FALSE(service_->IsRunning());
    EXPECT_TRUE(area_.deleted.empty());
}

// A quiet exit before the window came up says nothing more.
TEST_F(LauncherDialogTest, WithoutANotificationAreaAnEarlyQuietExitSaysNothing) {
    area_.exists = false;
    auto dialog = MakeDialog();
    dialog->OnLauncherExit(1);
    Settle();
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(LauncherDialogTest, DestroyingTheWindowRemovesTheIconItAdded) {
    MakeDialog().reset();
    ASSERT_EQ(area_.added.size(), 1u);
    EXPECT_EQ(area_.deleted, std::vector<std::uint32_t>{TRAY_ICON_ID});

    // An icon that was never added is not deleted.
    area_.available = false;
    area_.deleted.clear();
    MakeDialog().reset();
    EXPECT_TRUE(area_.deleted.empty());
}

}  // namespace
}  // namespace zorva
