#include "client/ui/CJumpToFileDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "client/core/ClientMessages.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/DialogControls.h"
#include "client/ui/PlaylistModel.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace zorva {
namespace {

// Rows claim no width of their own, so every row is as wide as the list and
// a long entry always ends in "...", whichever entry came first and whatever
// the filter left; the list never scrolls sideways.
class ListBoxRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {0, QStyledItemDelegate::sizeHint(option, index).height()};
    }
};

}  // namespace

CJumpToFileDialog::CJumpToFileDialog(std::shared_ptr<const PlaylistEntries> entries,
                                     QWidget* waitWindow, Prompter& prompter, QWidget* parent,
                                     TickSource tick)
    : QDialog(parent),
      entries_(std::move(entries)),
      search_(entries_),
      prompter_(prompter),
      tick_(tick ? std::move(tick) : TickSource(&GetTickCount)),
      waitWindow_(waitWindow) {
    setObjectName(QString::number(IDD_JUMP_TO_FILE));
    setWindowTitle(QStringLiteral("Springe zu Datei"));
    MakeFullScreen(*this);

    auto* label = new QLabel(QStringLiteral("Suche nach:"));
    searchBox_ = new QLineEdit;
    searchBox_->setObjectName(QString::number(IDC_SEARCH_TEXT));
    label->setBuddy(searchBox_);
    model_ = new PlaylistModel(entries_, this);
    list_ = new QListView;
    list_->setObjectName(QString::number(IDC_PLAYLIST));
    list_->setModel(model_);
    // One row height for all: a long playlist is laid out without
    // measuring every row.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setItemDelegate(new ListBoxRows(list_));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QPushButton* play = MakeButton(QStringLiteral("Abspielen"), IDOK, this);
    play->setDefault(true);
    QPushButton* cancel = MakeButton(QStringLiteral("Abbrechen"), IDCANCEL, this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(play);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(searchBox_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    // The row with the focus is the selection, as in a list box, so the
    // keyboard alone can choose: a Tab into the list or a Down on its only
    // row selects what the focus frame is on.
    QItemSelectionModel* selection = list_->selectionModel();
    connect(selection, &QItemSelectionModel::currentChanged, this, [this] { SelectFocusRow(); });
    connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { SelectFocusRow(); });
    connect(searchBox_, &QLineEdit::textChanged, this, [this] { OnSearchChanged(); });
    connect(list_, &QListView::doubleClicked, this, [this] { accept(); });
    connect(play, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    filterTimer_.setInterval(TIMER_FILTER_INTERVAL);
    connect(&filterTimer_, &QTimer::timeout, this, [this] { OnTimer(TIMER_FILTER); });
    filterTimer_.start();
    if (waitWindow_ != nullptr) {
        waitWindow_->hide();
    }
    searchBox_->setFocus();
}

void CJumpToFileDialog::ReadControls() {
    searchText = searchBox_->text();
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    selectedIndex = selected.isEmpty() ? -1 : selected.first().row();
}

void CJumpToFileDialog::SelectFocusRow() {
    const QModelIndex current = list_->currentIndex();
    if (current.isValid() && !list_->selectionModel()->isSelected(current)) {
        list_->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    }
}

void CJumpToFileDialog::OnSearchChanged() {
    ReadControls();
    delay_.Edited(tick_());
}

void CJumpToFileDialog::OnTimer(int id) {
    if (id == TIMER_FILTER && delay_.Due(tick_())) {
        RebuildList();
    }
}

void CJumpToFileDialog::RebuildList() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The selection goes with the old rows.
    model_->ShowEntries(search_.Filter(searchText));
    QApplication::restoreOverrideCursor();
}

void CJumpToFileDialog::accept() {
    ReadControls();
    if (selectedIndex < 0) {
        prompter_.Ask(MSG_CHOOSE_A_FILE, CLIENT_CAPTION, PromptButtons::Ok, PromptIcon::None);
        return;
    }
    chosenEntry = model_->EntryIndex(selectedIndex);
    QDialog::accept();
}

}  // namespace zorva
