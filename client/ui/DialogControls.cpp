#include "client/ui/DialogControls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "client/ui/ClientUiConstants.h"

namespace zorva {
namespace {

class CheckBoxText : public QLabel {
public:
    CheckBoxText(const QString& text, QCheckBox* box) : QLabel(text), box_(box) {
        setWordWrap(true);
        setBuddy(box);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            box_->click();
        }
    }

private:
    QCheckBox* box_;
};

}  // namespace

void MakeFullScreen(QDialog& dialog) {
    dialog.setFixedSize(CLIENT_WIDTH, CLIENT_HEIGHT);
}

QCheckBox* AddWrappingCheckBox(QBoxLayout& layout, int id, const QString& text) {
    auto* box = new QCheckBox;
    box->setObjectName(QString::number(id));
    box->setAccessibleName(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(box, 0, Qt::AlignTop);
    row->addWidget(new CheckBoxText(text, box), 1);
    layout.addLayout(row);
    return box;
}

QPushButton* MakeButton(const QString& text, int id, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

}  // namespace zorva
