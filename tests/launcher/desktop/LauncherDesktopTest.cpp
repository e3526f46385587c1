// The launcher's window under a real window manager (icewm on Xvfb, see
// tests/support/run-on-desktop): minimised with the manager's own request,
// restored from the notification area, any number of times.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

#include "launcher/CLauncherDialog.h"
#include "launcher/LauncherIds.h"
#include "launcher/QtNotifyArea.h"
#include "platform/ScriptedPrompter.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// Runs a helper program and returns its standard output, or an empty string when it does not
// finish within 10 s, so a hung tool leaves every state field that depends on it false or empty.
QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Decimal form, as xwininfo -id and xdotool take and print it.
QString WindowId(WId id) {
    return QString::number(id);
}

// What the X server and the window manager say about a window.
struct XWindowState {
    bool viewable = false;     // mapped, and so are its ancestors
    bool framed = false;       // reparented into a frame by the manager
    QString wmState;           // "Normal", "Iconic", or empty when withdrawn
    bool normalType = false;   // an ordinary top-level window, no dialog owned by another
    bool canMinimise = false;  // the manager offers a minimise button
    bool onTop = false;        // the top of the manager's stacking order
    bool active = false;       // the manager's active window
    bool focused = false;      // has the keyboard focus
};

// Builds the state from four tool runs per call and is polled repeatedly by the waits below.
XWindowState Query(WId id) {
    XWindowState state;
    const QString info = Output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), WindowId(id)});
    state.viewable = info.contains(QStringLiteral("Map State: IsViewable"));
    const QString tree = Output(QStringLiteral("xwininfo"),
                                {QStringLiteral("-tree"), QStringLiteral("-id"), WindowId(id)});
    const QString root = Output(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    // Takes the first space-separated token after a label, which is the hexadecimal window id in
    // xwininfo's output, or empty when the label is missing.
    const auto idOf = [](const QString& text, const QString& label) {
        const qsizetype at = text.indexOf(label);
        return at < 0 ? QString() : text.mid(at + label.size()).section(QLatin1Char(' '), 0, 0);
    };
    const QString parent = idOf(tree, QStringLiteral("Parent window id: "));
    // A window whose parent is the root window has no frame, because the manager reparents managed
    // windows into a frame.
    state.framed = !parent.isEmpty() && parent != idOf(root, QStringLiteral("Window id: "));
    const QString props =
        Output(QStringLiteral("xprop"),
               {QStringLiteral("-id"), WindowId(id), QStringLiteral("WM_STATE"),
                QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("WM_TRANSIENT_FOR"),
                QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    if (props.contains(QStringLiteral("window state: Normal")))
        state.wmState = QStringLiteral("Normal");
    else if (props.contains(QStringLiteral("window state: Iconic")))
        state.wmState = QStringLiteral("Iconic");
    // A window with a WM_TRANSIENT_FOR owner counts as a dialog even when its type is normal.
    state.normalType =
        props.contains(QStringLiteral("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL")) &&
        !props.contains(QStringLiteral("WM_TRANSIENT_FOR(WINDOW): window id"));
    state.canMinimise = props.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE"));
    // Compared in decimal because WindowId prints decimal.
    state.focused =
        Output(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")})
            .trimmed() == WindowId(id);
    const QString rootProps = Output(QStringLiteral("xprop"),
                                     {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW"),
                                      QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    // xprop prints window ids as hexadecimal without leading zeros, which is what
    // QString::number(id, 16) produces.
    const QString hex = QStringLiteral("0x") + QString::number(id, 16);
    for (const QString& line : rootProps.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("_NET_ACTIVE_WINDOW")))
            state.active = line.endsWith(QStringLiteral("# ") + hex);
        else if (line.startsWith(QStringLiteral("_NET_CLIENT_LIST_STACKING")))
            state.onTop = line.endsWith(QStringLiteral(", ") + hex) ||
                          line.endsWith(QStringLiteral("# ") + hex);
    }
    return state;
}

// One line for failure messages that sets the X server's and manager's view beside Qt's, since the
// two can disagree.
std::string Describe(const XWindowState& s, const CLauncherDialog& dialog) {
    return "viewable " + std::to_string(s.viewable) + ", framed " + std::to_string(s.framed) +
           ", WM_STATE '" + s.wmState.toStdString() + "', on top " + std::to_string(s.onTop) +
           ", active " + std::to_string(s.active) + ", focused " + std::to_string(s.focused) +
           ", Qt visible " + std::to_string(dialog.isVisible()) + ", Qt minimised " +
           std::to_string(dialog.isMinimized()) + ", Qt active " +
           std::to_string(dialog.isActiveWindow());
}

class LauncherOnADesktop : public ::testing::Test {
protected:
    // The hooks report a running player and make starting one do nothing, so no real player
    // process is launched from this test.
    std::unique_ptr<CLauncherDialog> MakeStartedDialog() {
        ServiceHooks hooks = DefaultServiceHooks();
        hooks.isPlayerRunning = [] { return true; };
        hooks.startPlayer = [] {};
        auto dialog = std::make_unique<CLauncherDialog>(area_, prompter_,
                                                        std::make_unique<LauncherService>(hooks));
        // Waits up to 5 s for the dialog's hide timer to stop before the rounds drive the window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->HideTimerActive(); }, 5000));
        return dialog;
    }

    // Members, so the environment, tray area and prompter exist before the dialog and for the
    // whole test.
    test::IsolatedEnvironment env_;
    QtNotifyArea area_;
    ScriptedPrompter prompter_;
};

TEST_F(LauncherOnADesktop, MinimiseAndRestoreFromTheTrayAnyNumberOfTimes) {
    // Under Xvfb the manager's tray may come up after the test starts, so its availability is
    // polled for up to 10 s.
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000))
        << "the window manager's notification area did not come up";
    auto dialog = MakeStartedDialog();
    ASSERT_TRUE(dialog->IconAdded());
    const WId id = dialog->winId();
    XWindowState state;

    // Six rounds, so a restore must also work after a window the manager has already minimised and
    // the tray has withdrawn.
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE(round);
        // Sends the tray icon the same double-click notification it gets from a real click.
        dialog->OnTrayNotify(TRAY_ICON_ID, WM_LBUTTONDBLCLK_MESSAGE);
        const bool shown = QTest::qWaitFor(
            [&] {
                state = Query(id);
                // Both the X side and Qt must agree that the window is shown, framed, on top and
                // active.
                return state.viewable && state.framed && state.wmState == "Normal" && state.onTop &&
                       state.active && dialog->isVisible() && !dialog->isMinimized() &&
                       dialog->isActiveWindow();
            },
            10000);
        ASSERT_TRUE(shown) << Describe(state, *dialog);
        EXPECT_TRUE(state.normalType) << "a dialog type gets no minimise button";
        EXPECT_TRUE(state.canMinimise);

        // What the frame's minimise button asks of the window manager.
        Output(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), WindowId(id)});
        // A minimise is expected to end withdrawn, with no WM_STATE at all, rather than iconic,
        // which would leave an entry in the task bar.
        const bool hidden = QTest::qWaitFor(
            [&] {
                state = Query(id);
                return !state.viewable && state.wmState.isEmpty() && !dialog->isVisible();
            },
            10000);
        ASSERT_TRUE(hidden) << "not withdrawn into the tray: " << Describe(state, *dialog);
        // The tray icon must stay, or the next round could not restore the window.
        EXPECT_TRUE(dialog->IconAdded());
    }
}

}  // namespace
}  // namespace zorva

// Google Test reads its options before QApplication sees the arguments.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // Hiding the only window into the tray must not make the application quit.
    application.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
