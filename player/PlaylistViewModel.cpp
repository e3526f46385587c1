/*
 * Presents the player's entries as a three-column table without copying them. rowCount answers a
 * count taken at the last Reset, and data asks the player for the entry when a cell is drawn.
 * NamesChanged and SetMarked only signal repaints of rows already known.
 */
#include "player/PlaylistViewModel.h"

#include <algorithm>

#include "player/Player.h"
#include "player/TimeText.h"

namespace zorva {

namespace {

enum Column { NUMBER, TITLE, LENGTH, COLUMNS };

}  // namespace

PlaylistViewModel::PlaylistViewModel(const Player& player, QFont markedFont, QObject* parent)
    : QAbstractTableModel(parent), player_(player), markedFont_(std::move(markedFont)) {
    rows_ = player_.Count();
}

int PlaylistViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int PlaylistViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMNS;
}

QVariant PlaylistViewModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // Rows past the snapshot answer nothing, even where the player has grown since.
    if (!index.isValid() || row >= rows_)
        return {};
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            if (column == NUMBER)
                return row + 1;
            break;
        case Qt::ToolTipRole:
            if (column == TITLE) {
                if (const auto path = player_.EntryPath(row))
                    return QString::fromStdString(DisplayText(*path));
            }
            return {};
        case Qt::TextAlignmentRole:
            // The number and length columns are right-aligned.
            if (column != TITLE)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return {};
        case Qt::FontRole:
            if (row == marked_)
                return markedFont_;
            return {};
        default:
            return {};
    }
    // The player may have changed since the last Reset: such a row stays
    // empty until the next.
    const auto entry = player_.EntryAt(row);
    if (!entry)
        return {};
    if (column == TITLE)
        return QString::fromStdString(entry->title);
    return QString::fromStdString(FormatDuration(entry->info.length));
}

QVariant PlaylistViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
        case NUMBER:
            return QStringLiteral("#");
        case TITLE:
            return QStringLiteral("Titel");
        case LENGTH:
            return QStringLiteral("Länge");
        default:
            return {};
    }
}

void PlaylistViewModel::Reset() {
    beginResetModel();
    rows_ = player_.Count();
    // The old mark may name a different entry after a reset, so it is cleared.
    marked_ = -1;
    endResetModel();
}

void PlaylistViewModel::NamesChanged(int first, int last) {
    first = std::max(first, 0);
    // Clamped to the known rows: with 10 rows, (-3, -1) repaints 0 to 9; with none, last is -1 and
    // nothing is signalled.
    last = last < 0 ? rows_ - 1 : std::min(last, rows_ - 1);
    if (first <= last)
        emit dataChanged(index(first, TITLE), index(last, LENGTH), {Qt::DisplayRole});
}

void PlaylistViewModel::SetMarked(int row) {
    const int was = marked_;
    marked_ = row >= 0 && row < rows_ ? row : -1;
    // Both the row that lost the mark and the one that gained it are repainted; a row out of range
    // is stored as -1, meaning no mark.
    for (const int changed : {was, marked_}) {
        if (changed >= 0 && changed < rows_)
            emit dataChanged(index(changed, NUMBER), index(changed, LENGTH), {Qt::FontRole});
    }
}

}  // namespace zorva
