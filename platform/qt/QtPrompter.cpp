#include "platform/qt/QtPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>
#include <QThread>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ScriptedPrompter.h"
#include "platform/qt/CrossThreadCall.h"
#include "platform/qt/Headless.h"

namespace zorva {
namespace {

QMessageBox::Icon BoxIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::Error:
        case PromptIcon::Stop:
            return QMessageBox::Critical;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Boxes that other threads wait for.
struct CrossThreadBoxes {
    std::mutex mutex;
    std::condition_variable changed;    // a box was answered, or closed changed
    bool closed = false;                // guarded by mutex
    std::vector<QMessageBox*> showing;  // GUI thread only
};

CrossThreadBoxes& Waiting() {
    static CrossThreadBoxes boxes;
    return boxes;
}

// QMessageBox sizes itself from the screen, which on a desktop is far wider
// than the handheld's window; this one narrows itself to a limit once Qt has
// sized it. Without a parent Qt would centre it on the screen: it centres
// on the window that was active when it was asked for.
class NarrowMessageBox : public QMessageBox {
public:
    NarrowMessageBox(Icon icon, const QString& caption, const QString& text,
                     StandardButtons buttons, int maxWidth)
        : QMessageBox(icon, caption, text, buttons), maxWidth_(maxWidth) {
        QWidget* active = QApplication::activeModalWidget();
        if (active == nullptr)
            active = QApplication::activeWindow();
        owner_ = active;
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            Narrow();
        return handled;
    }
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        Narrow();
        if (!event->spontaneous())
            CentreOnOwner();
    }

private:
    void Narrow() {
        if (maxWidth_ <= 0 || width() <= maxWidth_)
            return;
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setWordWrap(true);
        setFixedSize(maxWidth_, layout()->totalHeightForWidth(maxWidth_));
    }

    void CentreOnOwner() {
        // The first window of the owner's chain: what a window manager
        // reports for a dialog's place may be off by its frame.
        QWidget* window = owner_.data();
        while (window != nullptr && window->parentWidget() != nullptr)
            window = window->parentWidget();
        if (window == nullptr || !window->isVisible() || window->isMinimized())
            return;
        QRect inside(QPoint(), size());
        inside.moveCenter(window->geometry().center());
        setGeometry(inside);
    }

    const int maxWidth_;
    QPointer<QWidget> owner_;
};

// GUI thread only. A box shown for another thread is listed while it is
// open, so that closing down can take it off the screen.
PromptAnswer ShowBox(const QString& text, const QString& caption, PromptButtons buttons,
                     PromptIcon icon, int maxWidth, bool forOtherThread = false) {
    const bool question = buttons == PromptButtons::YesNo;
    NarrowMessageBox box(BoxIcon(icon), caption, text,
                         question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, maxWidth);
    box.setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
    if (question)
        box.setEscapeButton(QMessageBox::No);
    std::vector<QMessageBox*>& showing = Waiting().showing;
    if (forOtherThread)
        showing.push_back(&box);
    const int result = box.exec();
    if (forOtherThread)
        std::erase(showing, &box);
    switch (result) {
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        default:
            return question ? PromptAnswer::No : PromptAnswer::Ok;
    }
}

struct PendingBox {
    PromptAnswer answer;  // guarded by CrossThreadBoxes::mutex
    bool done = false;    // guarded by CrossThreadBoxes::mutex
};

}  // namespace

void QtPrompter::CloseCrossThreadBoxes(bool closed) {
    CrossThreadBoxes& boxes = Waiting();
    {
        std::lock_guard lock(boxes.mutex);
        boxes.closed = closed;
    }
    boxes.changed.notify_all();
    // Their threads have their answers now; the boxes themselves would keep
    // the closing program on the screen.
    QCoreApplication* app = QCoreApplication::instance();
    if (closed && app && QThread::currentThread() == app->thread()) {
        const std::vector<QMessageBox*> open = boxes.showing;
        for (QMessageBox* box : open)
            box->reject();
    }
}

bool QtPrompter::CrossThreadBoxesClosed() {
    CrossThreadBoxes& boxes = Waiting();
    std::lock_guard lock(boxes.mutex);
    return boxes.closed;
}

QtPrompter::QtPrompter(Presentation presentation, int maxBoxWidth)
    : presentation_(presentation), maxBoxWidth_(maxBoxWidth) {}

PromptAnswer QtPrompter::Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
                             PromptIcon icon) {
    QCoreApplication* app = QCoreApplication::instance();
    const bool showBoxes = presentation_ == Presentation::Boxes
                               ? qobject_cast<QApplication*>(app) != nullptr
                               : !IsHeadless();
    if (!showBoxes) {
        // One write, so lines of two threads do not interleave.
        const std::string line = std::string(caption) + ": " + std::string(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return DefaultAnswer(buttons);
    }
    const QString qtText = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString qtCaption =
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    if (QThread::currentThread() == app->thread())
        return ShowBox(qtText, qtCaption, buttons, icon, maxBoxWidth_);

    // Like a blocking queued call, but one that shutting down can release.
    CrossThreadBoxes& boxes = Waiting();
    auto pending = std::make_shared<PendingBox>();
    pending->answer = DefaultAnswer(buttons);
    {
        std::lock_guard lock(boxes.mutex);
        if (boxes.closed)
            return pending->answer;
    }
    PostToThreadOf(
        app, [pending, qtText, qtCaption, buttons, icon, maxWidth = maxBoxWidth_, &boxes] {
            {
                std::lock_guard lock(boxes.mutex);
                if (boxes.closed)
                    return;
            }
            const PromptAnswer answer = ShowBox(qtText, qtCaption, buttons, icon, maxWidth, true);
            {
                std::lock_guard lock(boxes.mutex);
                pending->answer = answer;
                pending->done = true;
            }
            boxes.changed.notify_all();
        });
    std::unique_lock lock(boxes.mutex);
    boxes.changed.wait(lock, [&] { return pending->done || boxes.closed; });
    return pending->done ? pending->answer : DefaultAnswer(buttons);
}

std::unique_ptr<Prompter> MakePrompter(int maxBoxWidth) {
    if (auto scripted = ScriptedPrompter::FromEnvironment())
        return scripted;
    return std::make_unique<QtPrompter>(QtPrompter::Presentation::Automatic, maxBoxWidth);
}

}  // namespace zorva
