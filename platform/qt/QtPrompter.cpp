#include "platform/qt/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>
#include <string>

#include "platform/ScriptedPrompter.h"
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

// GUI thread only.
PromptAnswer ShowBox(const QString& text, const QString& caption, PromptButtons buttons,
                     PromptIcon icon) {
    const bool question = buttons == PromptButtons::YesNo;
    QMessageBox box(BoxIcon(icon), caption, text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box.setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
    if (question)
        box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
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

}  // namespace

QtPrompter::QtPrompter(Presentation presentation) : presentation_(presentation) {}

PromptAnswer QtPrompter::Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
                             PromptIcon icon) {
    QCoreApplication* app = QCoreApplication::instance();
    const bool boxes = presentation_ == Presentation::Boxes
                           ? qobject_cast<QApplication*>(app) != nullptr
                           : !IsHeadless();
    if (!boxes) {
        // One write, so lines of two threads do not interleave.
        const std::string line = std::string(caption) + ": " + std::string(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return DefaultAnswer(buttons);
    }
    const QString qtText = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString qtCaption =
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    PromptAnswer answer = DefaultAnswer(buttons);
    auto show = [&] { answer = ShowBox(qtText, qtCaption, buttons, icon); };
    if (QThread::currentThread() == app->thread())
        show();
    else
        QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
    return answer;
}

std::unique_ptr<Prompter> MakePrompter() {
    if (auto scripted = ScriptedPrompter::FromEnvironment())
        return scripted;
    return std::make_unique<QtPrompter>();
}

}  // namespace zorva
