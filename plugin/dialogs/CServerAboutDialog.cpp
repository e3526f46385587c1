/*
 * Builds the about box entirely in its constructor. It holds the picture from the plug-in's Qt
 * resources, a group box with the version title, the notice and a donate button, and an OK button,
 * all laid out in dialog units at a fixed size. The resources are registered once per process
 * before the pixmap loads. OK accepts the dialog, and the donate button hands a fixed page to the
 * UrlOpener.
 */
#include "plugin/dialogs/CServerAboutDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <mutex>

#include "plugin/dialogs/DialogUnits.h"

// Outside any namespace, as Qt requires; the resources live in a static
// library and are registered on first use.
static void RegisterPluginResources() {
    Q_INIT_RESOURCE(plugin);
}

namespace zorva {

namespace {
std::once_flag resourcesRegistered;

const char* const AUTHOR_NOTICE =
    "Fernbedienung für Winamp\n"
    "vom Pocket PC aus\n\n"
    "© Oskavel. Alle Rechte vorbehalten.";
}  // namespace

CServerAboutDialog::CServerAboutDialog(UrlOpener& urlOpener, QWidget* parent)
    : QDialog(parent), urlOpener_(urlOpener) {
    // call_once registers the resources only the first time, however many about boxes are opened.
    // It must come before the pixmap below is loaded from the resource path.
    std::call_once(resourcesRegistered, RegisterPluginResources);
    setObjectName("2002");
    setWindowTitle(QString::fromUtf8("Über Zorva"));
    setFont(DialogFont());

    auto* layout = new QVBoxLayout(this);
    // The dialog takes its content's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, DialogUnitsToPixels(0, 7).height());

    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(":/plugin/bitmap2001.png"));
    picture->setFixedSize(DialogUnitsToPixels(160, 55));
    picture->setScaledContents(true);
    layout->addWidget(picture);

    auto* group = new QGroupBox(this);
    group->setObjectName("2007");
    group->setTitle(QString::fromUtf8("Zorva Version %1").arg("1.0"));
    auto* groupLayout = new QVBoxLayout(group);
    auto* notice = new QLabel(QString::fromUtf8(AUTHOR_NOTICE), group);
    notice->setAlignment(Qt::AlignCenter);
    groupLayout->addWidget(notice);
    auto* donate = new QPushButton(QString::fromUtf8("&Spenden"), group);
    donate->setObjectName("2008");
    // Not auto-default, so Enter reaches OK rather than opening the donation page.
    donate->setAutoDefault(false);
    groupLayout->addWidget(donate, 0, Qt::AlignHCenter);
    auto* groupMargin = new QVBoxLayout;
    groupMargin->setContentsMargins(DialogUnitsToPixels(7, 0).width(), 0,
                                    DialogUnitsToPixels(7, 0).width(), 0);
    groupMargin->addWidget(group);
    layout->addLayout(groupMargin, 1);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(donate, &QPushButton::clicked, this, [this] { urlOpener_.Open(DONATION_PAGE_URL); });
}

}  // namespace zorva
