/*
 * Builds two read-only dialogs, each a vertical stack of titled group boxes holding wrapped text,
 * pushed to the top by a trailing stretch. Both use TextInGroup and carry their resource numbers
 * as object names.
 */
#include "client/ui/CFileInfoDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "client/ui/ClientUiConstants.h"
#include "client/ui/DialogControls.h"

namespace zorva {
namespace {

// Returns a new group box with no parent; the caller's layout takes ownership when it adds it. The
// label carries `id` as its object name and can be selected with the mouse but not edited.
QGroupBox* TextInGroup(const QString& title, int id, const QString& text) {
    auto* group = new QGroupBox(title);
    auto* label = new QLabel(text);
    label->setObjectName(QString::number(id));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(label);
    return group;
}

}  // namespace

CFileInfoDialog::CFileInfoDialog(const QString& fileName, const QString& formatText,
                                 QWidget* parent)
    : QDialog(parent) {
    setObjectName(QString::number(IDD_FILE_INFO));
    setWindowTitle(QStringLiteral("Datei-Informationen"));
    MakeFullScreen(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextInGroup(QStringLiteral("Dateiname"), IDC_FILE_NAME, fileName));
    layout->addWidget(TextInGroup(QStringLiteral("Format"), IDC_FILE_FORMAT, formatText));
    layout->addStretch(1);
}

CConnectionInfoDialog::CConnectionInfoDialog(const QString& infoText, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QString::number(IDD_CONNECTION_INFO));
    setWindowTitle(QStringLiteral("Zorva"));
    MakeFullScreen(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextInGroup(QStringLiteral("Information"), IDC_CONNECTION_INFO, infoText));
    layout->addStretch(1);
}

}  // namespace zorva
