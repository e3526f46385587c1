/*
 * Exposes the shared packed playlist as a flat list model. Each row is an index into the entries,
 * taken from visible_. The text becomes a QString only when a view asks for it. ShowEntries swaps
 * in a new index list through a full model reset.
 */
#include "client/ui/PlaylistModel.h"

#include <numeric>

namespace zorva {

PlaylistModel::PlaylistModel(std::shared_ptr<const PlaylistEntries> entries, QObject* parent)
    : QAbstractListModel(parent), entries_(std::move(entries)), visible_(entries_->texts.Size()) {
    // Until the first filter, every entry is shown in playlist order.
    std::iota(visible_.begin(), visible_.end(), 0u);
}

int PlaylistModel::rowCount(const QModelIndex& parent) const {
    // In a flat list, no valid parent has rows.
    return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
    // EntryIndex checks the range itself, so calling it before the validity check is harmless.
    const int entry = EntryIndex(index.row());
    if (!index.isValid() || entry < 0) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        const std::u16string_view text = entries_->texts[static_cast<std::size_t>(entry)];
        // The QString copies the characters out of the packed buffer.
        return QString(reinterpret_cast<const QChar*>(text.data()),
                       static_cast<qsizetype>(text.size()));
    }
    if (role == EntryIndexRole) {
        return entry;
    }
    return {};
}

void PlaylistModel::ShowEntries(std::vector<std::uint32_t> indices) {
    // A full reset makes views drop their old rows and selection before the new list appears.
    beginResetModel();
    visible_ = std::move(indices);
    endResetModel();
}

int PlaylistModel::EntryIndex(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= visible_.size()) {
        return -1;
    }
    return static_cast<int>(visible_[static_cast<std::size_t>(row)]);
}

}  // namespace zorva
