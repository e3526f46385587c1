#pragma once
// "Springe zu Datei": the playlist with a search box; the chosen entry's
// playlist index is the result. The search applies once typing has paused
// for more than FILTER_QUIET. User-interface thread only.

#include <QDialog>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "client/ui/PlaylistFilter.h"

class QLineEdit;
class QListView;

namespace zorva {

class PlaylistModel;
class Prompter;

inline constexpr int IDC_SEARCH_TEXT = 1016;
inline constexpr int IDC_PLAYLIST = 1017;
inline constexpr int TIMER_FILTER = 12000;
inline constexpr std::chrono::milliseconds TIMER_FILTER_INTERVAL{50};

inline constexpr char MSG_CHOOSE_A_FILE[] = "Bitte wählen Sie eine Datei aus.";

class CJumpToFileDialog : public QDialog {
    Q_OBJECT
public:
    using TickSource = std::function<std::uint32_t()>;

    // Fills the list and hides `waitWindow` (may be null). `tick` reads the
    // millisecond clock; tests give their own.
    CJumpToFileDialog(std::shared_ptr<const PlaylistEntries> entries, QWidget* waitWindow,
                      Prompter& prompter, QWidget* parent = nullptr, TickSource tick = {});

    // "Abspielen" and a double tap: without a selection it asks for one and
    // stays open.
    void accept() override;
    void OnTimer(int id);

    PlaylistModel& Model() const { return *model_; }
    QListView& List() const { return *list_; }

    int selectedIndex = -1;
    QString searchText;
    // The chosen entry's playlist index; -1 until confirmed.
    int chosenEntry = -1;

private:
    void ReadControls();
    void SelectFocusRow();
    void OnSearchChanged();
    void RebuildList();

    std::shared_ptr<const PlaylistEntries> entries_;
    PlaylistSearch search_;
    Prompter& prompter_;
    TickSource tick_;
    QWidget* waitWindow_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QListView* list_ = nullptr;
    PlaylistModel* model_ = nullptr;
    FilterDelay delay_;
    QTimer filterTimer_;
};

}  // namespace zorva
