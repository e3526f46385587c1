#pragma once
// The jump dialog's list: one row per visible entry, read straight from the
// playlist, so that a long playlist needs no widget or item per entry.
// User-interface thread only.

#include <QAbstractListModel>

#include <cstdint>
#include <memory>
#include <vector>

#include "client/ui/PlaylistFilter.h"

namespace zorva {

class PlaylistModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The row's playlist index, the list box's item data.
    static constexpr int EntryIndexRole = Qt::UserRole;

    explicit PlaylistModel(std::shared_ptr<const PlaylistEntries> entries,
                           QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Shows the entries of these playlist indices, in this order.
    void ShowEntries(std::vector<std::uint32_t> indices);
    // -1 for a row that is not shown.
    int EntryIndex(int row) const;

private:
    std::shared_ptr<const PlaylistEntries> entries_;
    std::vector<std::uint32_t> visible_;
};

}  // namespace zorva
