/*
 * Checks QtPrompter in both presentations. Headless, a prompt prints "caption: text" to stderr and
 * returns the default answer. With boxes, a prompt from the GUI thread opens directly, while a
 * worker thread's prompt is shown on the GUI thread and blocks the worker until answered.
 * CloseCrossThreadBoxes releases waiting workers with the default and answers later ones at once.
 * BoxUser plays the user by polling for an open box, and MakePrompter picks the scripted double
 * from environment variables.
 */
#include "platform/qt/QtPrompter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ScriptedPrompter.h"
#include "platform/qt/Headless.h"
#include "tests/support/TestWorld.h"

namespace zorva {
namespace {

// Returns the first visible message box among the top-level widgets, or null when none is open.
QMessageBox* OpenBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// What a user saw in the first message box that opened, and which button
// they then clicked. The box runs its own event loop, so a timer inside
// that loop looks at it.
struct BoxUser {
    // The timer fires every 10 ms, including inside the box's own nested event loop. The first
    // time it finds a box, it stops itself, records what was shown and clicks the given answer, so
    // only the first box is handled.
    explicit BoxUser(QMessageBox::StandardButton answer) {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, answer] {
            QMessageBox* box = OpenBox();
            if (!box)
                return;
            timer.stop();
            seen = true;
            icon = box->icon();
            text = box->text();
            caption = box->windowTitle();
            buttons = box->standardButtons();
            defaultIsYes = box->defaultButton() == box->button(QMessageBox::Yes);
            // True when the box belongs to the application's main thread, even if a worker asked
            // for it.
            onGuiThread = box->thread() == QCoreApplication::instance()->thread();
            for (QAbstractButton* button : box->buttons())
                buttonTexts << button->text();
            boxWidth = box->width();
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            // The text counts as fitting when the box's label is at least its minimum width and
            // tall enough for its text, using heightForWidth when it wraps. The label must also
            // lie wholly inside the box.
            textFits = label && label->width() >= label->minimumSizeHint().width() &&
                       label->height() >= (label->wordWrap() ? label->heightForWidth(label->width())
                                                             : label->sizeHint().height()) &&
                       box->rect().contains(label->geometry());
            box->button(answer)->click();
        });
        timer.start();
    }
    QTimer timer;
    bool seen = false;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QString text, caption;
    QMessageBox::StandardButtons buttons;
    bool defaultIsYes = false;
    bool onGuiThread = false;
    QStringList buttonTexts;
    int boxWidth = 0;
    bool textFits = false;
};

TEST(QtPrompter, HeadlessWritesTheBoxToStandardErrorAndTakesTheDefault) {
    // Without boxes, the default prompter takes the stderr path this test expects.
    ASSERT_TRUE(IsHeadless()) << "the tests run on the offscreen platform";
    QtPrompter prompter;
    testing::internal::CaptureStderr();
    const PromptAnswer question =
        prompter.Ask("Wirklich beenden?", "Zorva", PromptButtons::YesNo, PromptIcon::Question);
    const PromptAnswer note = prompter.Ask("Fehler beim initialisieren von Winsock", "Zorva",
                                           PromptButtons::Ok, PromptIcon::Error);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(question, PromptAnswer::Yes);
    EXPECT_EQ(note, PromptAnswer::Ok);
    // Each prompt becomes one "caption: text" line, and the answers are the defaults: Yes for
    // Yes/No and Ok for Ok.
    EXPECT_EQ(written, "Zorva: Wirklich beenden?\nZorva: Fehler beim initialisieren von Winsock\n");
}

TEST(QtPrompter, AWorkerWaitsForTheBoxThatTheGuiThreadShows) {
    QtPrompter prompter(QtPrompter::Presentation::Boxes);
    std::atomic<bool> answered{false};
    std::atomic<bool> answeredWhileOpen{false};
    PromptAnswer answer = PromptAnswer::Cancel;
    std::thread worker([&] {
        answer = prompter.Ask("Soll der PC neu gestartet werden?", "Zorva Frage",
                              PromptButtons::YesNo, PromptIcon::Question);
        answered = true;
    });
    BoxUser user(QMessageBox::No);
    // A second handler on the same timer records whether the worker had already returned while a
    // box was still open.
    QObject::connect(&user.timer, &QTimer::timeout, [&] {
        if (OpenBox())
            answeredWhileOpen = answeredWhileOpen || answered;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Events are processed in slices of up to 20 ms so the worker's queued request for a box gets
    // shown, for at most 10 seconds.
    while (!answered && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();

    ASSERT_TRUE(user.seen);
    EXPECT_FALSE(answeredWhileOpen) << "the worker blocks while the box is open";
    EXPECT_TRUE(user.onGuiThread);
    EXPECT_EQ(user.text, QStringLiteral("Soll der PC neu gestartet werden?"));
    EXPECT_EQ(user.caption, QStringLiteral("Zorva Frage"));
    EXPECT_EQ(user.icon, QMessageBox::Question);
    EXPECT_EQ(user.buttons, QMessageBox::Yes | QMessageBox::No);
    // For a Yes/No question, Yes is the default button.
    EXPECT_TRUE(user.defaultIsYes);
    EXPECT_EQ(answer, PromptAnswer::No);
}

TEST(QtPrompter, TheGuiThreadGetsItsBoxDirectlyWithTheIconItAskedFor) {
    QtPrompter prompter(QtPrompter::Presentation::Boxes);
    struct Case {
        PromptIcon icon;
        QMessageBox::Icon expected;
    };
    // Error and Stop both show as Critical, and None shows no icon.
    const Case cases[] = {{PromptIcon::Error, QMessageBox::Critical},
                          {PromptIcon::Stop, QMessageBox::Critical},
                          {PromptIcon::Information, QMessageBox::Information},
                          {PromptIcon::None, QMessageBox::NoIcon}};
    for (const Case& c : cases) {
        BoxUser user(QMessageBox::Ok);
        EXPECT_EQ(prompter.Ask("Konnte Winamp Fenster nicht finden :-(", "Zorva", PromptButtons::Ok,
                               c.icon),
                  PromptAnswer::Ok);
        ASSERT_TRUE(user.seen);
        EXPECT_EQ(user.icon, c.expected);
        EXPECT_EQ(user.text, QStringLiteral("Konnte Winamp Fenster nicht finden :-("));
        EXPECT_EQ(user.buttons, QMessageBox::Ok);
    }
}

TEST(QtPrompter, ClosingReleasesAWaitingWorkerWithTheDefaultAndShowsNothingLater) {
    QtPrompter prompter(QtPrompter::Presentation::Boxes);
    std::atomic<bool> answered{false};
    PromptAnswer answer = PromptAnswer::Cancel;
    std::thread worker([&] {
        answer = prompter.Ask("Frage", "Zorva", PromptButtons::YesNo, PromptIcon::Question);
        answered = true;
    });
    // The GUI thread is busy elsewhere (no events) when the program closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(answered);
    // Passing true releases the waiting worker with the default answer, Yes for Yes/No.
    QtPrompter::CloseCrossThreadBoxes(true);
    EXPECT_TRUE(test::WaitUntil([&] { return answered.load(); }, std::chrono::seconds(5)));
    worker.join();
    EXPECT_EQ(answer, PromptAnswer::Yes);

    std::thread([&] {
        answer = prompter.Ask("Noch eine", "Zorva", PromptButtons::Ok, PromptIcon::Error);
    }).join();
    EXPECT_EQ(answer, PromptAnswer::Ok) << "later boxes from other threads are answered at once";

    // Processing events now would show any box still queued, but none may appear.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(OpenBox(), nullptr) << "the box nobody waits for any more is never shown";
    // Passing false switches closing off again so later tests see their boxes.
    QtPrompter::CloseCrossThreadBoxes(false);
}

TEST(QtPrompter, AWidthLimitWrapsTheTextInsteadOfWideningTheBox) {
    const char* const text =
        "Die Verbindung zum Rechner konnte nicht hergestellt werden, weil der Zielcomputer "
        "die Verbindung verweigerte. Soll Zorva es in einigen Sekunden erneut versuchen?";
    struct Case {
        int limit;
        bool narrowerThan240;
    };
    // A limit of 0 sets no limit, so this long text makes the box wider than 240. With 240, the
    // box stays within it, and the text must still fit by wrapping.
    for (const Case c : {Case{0, false}, Case{240, true}}) {
        QtPrompter prompter(QtPrompter::Presentation::Boxes, c.limit);
        BoxUser user(QMessageBox::No);
        prompter.Ask(text, "Zorva", PromptButtons::YesNo, PromptIcon::Question);
        ASSERT_TRUE(user.seen);
        EXPECT_EQ(user.boxWidth <= 240, c.narrowerThan240) << "limit " << c.limit;
        EXPECT_TRUE(user.textFits) << "limit " << c.limit;
    }
}

TEST(MakePrompter, TheScriptedDoubleWhenTheEnvironmentAsksForIt) {
    test::TempDir dir;
    {
        // With answers and a log path set, MakePrompter returns the scripted double, which answers
        // No and writes the question to the log.
        test::ScopedEnv answers("ZORVA_PROMPT_ANSWERS", "no");
        test::ScopedEnv log("ZORVA_PROMPT_LOG", dir.File("prompts.log"));
        auto prompter = MakePrompter();
        ASSERT_NE(dynamic_cast<ScriptedPrompter*>(prompter.get()), nullptr);
        EXPECT_EQ(prompter->Ask("Frage", "Zorva", PromptButtons::YesNo, PromptIcon::Question),
                  PromptAnswer::No);
        EXPECT_NE(test::ReadFile(dir.File("prompts.log")).find("Frage"), std::string::npos);
    }
    // With both variables unset after the scoped block, the real QtPrompter comes back.
    test::ScopedEnv noAnswers("ZORVA_PROMPT_ANSWERS", std::nullopt);
    test::ScopedEnv noLog("ZORVA_PROMPT_LOG", std::nullopt);
    EXPECT_NE(dynamic_cast<QtPrompter*>(MakePrompter().get()), nullptr);
}

}  // namespace
}  // namespace zorva
