/*
 * Shared pieces of the full-screen dialogs. MakeFullScreen fixes the size and attaches a
 * Placement, an event filter owned by the dialog that centres it each time the program shows it.
 * AddWrappingCheckBox pairs a box with a word-wrapping label that forwards taps to it. MakeButton
 * names buttons by their resource number.
 */
#include "client/ui/DialogControls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include "client/ui/ClientUiConstants.h"

namespace zorva {
namespace {

class CheckBoxText : public QLabel {
public:
    CheckBoxText(const QString& text, QCheckBox* box) : QLabel(text), box_(box) {
        setWordWrap(true);
        // The buddy links the label to the box, whose own text stays empty so that the label can
        // wrap.
        setBuddy(box);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a left-button release inside the label counts, so a press dragged off the text does
        // nothing; click() toggles and signals as a tap on the box does.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            box_->click();
        }
    }

private:
    QCheckBox* box_;
};

class Placement : public QObject {
public:
    // The dialog is the parent, so the filter is deleted with it; each PlaceWhenShown call adds
    // one more filter.
    explicit Placement(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Spontaneous shows come from the window system, not from show(), and are ignored.
        // Returning false lets every event through unchanged.
        if (watched == &dialog_ && event->type() == QEvent::Show && !event->spontaneous()) {
            Place();
        }
        return false;
    }

private:
    void Place() {
        // The first window of the chain: the dialogs over it are placed on
        // it alike, and what a window manager reports for a dialog's place
        // may be off by its frame.
        QWidget* owner = dialog_.parentWidget();
        while (owner != nullptr && owner->parentWidget() != nullptr) {
            owner = owner->parentWidget();
        }
        QRect around;
        if (owner != nullptr && owner->isVisible() && !owner->isMinimized()) {
            around = owner->geometry();
        } else if (const QScreen* screen = dialog_.screen(); screen != nullptr) {
            around = screen->availableGeometry();
        } else {
            // With neither an owner nor a screen, the dialog stays where the platform puts it.
            return;
        }
        QRect inside(QPoint(), dialog_.size());
        // A 240 x 294 dialog centred on a 240 x 294 main window gets exactly that window's inner
        // rectangle.
        inside.moveCenter(around.center());
        // The inside, not the frame: both windows get the same frame.
        dialog_.setGeometry(inside);
    }

    QDialog& dialog_;
};

}  // namespace

void MakeFullScreen(QDialog& dialog) {
    // 240 x 294: the screen minus the 26-pixel title bar.
    dialog.setFixedSize(CLIENT_WIDTH, CLIENT_HEIGHT);
    PlaceWhenShown(dialog);
}

void PlaceWhenShown(QDialog& dialog) {
    new Placement(dialog);
}

QCheckBox* AddWrappingCheckBox(QBoxLayout& layout, int id, const QString& text) {
    auto* box = new QCheckBox;
    box->setObjectName(QString::number(id));
    // The box has no text of its own, so the accessible name carries the label's words.
    box->setAccessibleName(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(box, 0, Qt::AlignTop);
    // Stretch 1 gives the text the rest of the row; the top-aligned box stays beside its first
    // line.
    row->addWidget(new CheckBoxText(text, box), 1);
    layout.addLayout(row);
    return box;
}

QPushButton* MakeButton(const QString& text, int id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // With autoDefault off, the button does not become the dialog's default when it gets focus.
    button->setAutoDefault(false);
    return button;
}

}  // namespace zorva
