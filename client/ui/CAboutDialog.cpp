/*
 * Builds the about dialog by hand at fixed positions: a banner across the top, then a group box
 * whose title carries ABOUT_VERSION and whose layout holds the notice text. An OK button centred
 * below the box accepts the dialog.
 */
#include "client/ui/CAboutDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/ui/ClientUiConstants.h"
#include "client/ui/DialogControls.h"

namespace zorva {

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
    // Object names hold the resource numbers as text, as on the banner and the group box.
    setObjectName(QString::number(IDD_ABOUT));
    setWindowTitle(QStringLiteral("Über Zorva"));
    // Like every full-screen dialog of the handheld it takes the whole
    // screen below the title bar.
    MakeFullScreen(*this);

    auto* banner = new QLabel(this);
    banner->setObjectName(QString::number(IDB_BANNER));
    banner->setPixmap(QPixmap(BitmapResource(IDB_BANNER)));
    banner->setGeometry(0, 0, CLIENT_WIDTH, 90);

    auto* group = new QGroupBox(this);
    group->setObjectName(QString::number(IDC_ABOUT_VERSION));
    group->setGeometry(DialogRect(3, 59, 129, 71));
    group->setTitle(QStringLiteral("Zorva Version %1").arg(QLatin1String(ABOUT_VERSION)));
    auto* notice = new QLabel(QStringLiteral("Fernbedienung für Winamp\nauf dem Pocket PC\n\n"
                                             "Copyright © Oskavel\nAlle Rechte vorbehalten."),
                              group);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(notice);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    const QRect below = group->geometry();
    // Centred for a 70-pixel width and placed 10 pixels under the box, whose bottom() is its last
    // pixel row.
    ok->setGeometry((CLIENT_WIDTH - 70) / 2, below.bottom() + 10, 70, 24);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace zorva
