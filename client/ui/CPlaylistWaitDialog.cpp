/*
 * Builds the playlist wait window once: a fixed-size frameless dialog with the banner bitmap above
 * a centred text in one vertical layout, and a thin border drawn by its own paint handler. The
 * window starts hidden, so callers only show and hide it.
 */
#include "client/ui/CPlaylistWaitDialog.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "client/ui/ClientUiConstants.h"

namespace zorva {

CPlaylistWaitDialog::CPlaylistWaitDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    // The object name carries the resource number, so the window can be found by it.
    setObjectName(QString::number(IDD_PLAYLIST_WAIT));
    setFixedSize(WAIT_WINDOW_WIDTH, WAIT_WINDOW_HEIGHT);

    auto* banner = new QLabel;
    banner->setObjectName(QString::number(IDB_BANNER));
    banner->setPixmap(QPixmap(BitmapResource(IDB_BANNER)));
    banner->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("Empfange Playlist vom Server\n\nBitte warten..."));
    text->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    // One pixel on three sides keeps the banner clear of the drawn border; the 8 at the bottom
    // keeps the text off the lower edge.
    layout->setContentsMargins(1, 1, 1, 8);
    layout->addWidget(banner);
    // Stretch 1 gives the text all the height the banner leaves, where it is then centred.
    layout->addWidget(text, 1);
    hide();
}

void CPlaylistWaitDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // With a one-pixel pen drawRect covers width + 1 by height + 1 pixels; shrinking by one keeps
    // the right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace zorva
