#pragma once
// The player window's playlist: number, title and length of each entry,
// read from the player when a row is drawn, so that a long list needs no
// item per entry and names that arrive cost a repaint, not a rebuild.
// User-interface thread only.

#include <QAbstractTableModel>
#include <QFont>

namespace zorva {

class Player;

class PlaylistViewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // `markedFont` is the face of the marked (playing or selected) row.
    PlaylistViewModel(const Player& player, QFont markedFont, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The entries were replaced or added to: every row anew.
    void Reset();
    // Names or lengths arrived: rows first to last (those in view; -1 for
    // the last row) are drawn again. Only those: a tree view walks every
    // row a change names, which made filling in a million names quadratic.
    void NamesChanged(int first, int last);
    // The row shown in the marked face; -1 for none.
    void SetMarked(int row);
    int Marked() const { return marked_; }

private:
    const Player& player_;
    const QFont markedFont_;
    int rows_ = 0;  // the player's count at the last Reset
    int marked_ = -1;
};

}  // namespace zorva
