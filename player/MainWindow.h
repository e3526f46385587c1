#pragma once
// The player's own window: what is playing, transport, volume, shuffle and
// repeat, the playlist, and the Plug-ins menu. It follows the player's
// changes, whoever made them; only the running time has a clock of its own,
// and only while a track plays. User-interface thread only.

#include <QMainWindow>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class QTreeView;

namespace zorva {

class Player;
class PlaylistViewModel;
struct PlayerStatus;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(Player& player, QWidget* parent = nullptr);

    // Fills the Plug-ins menu: one entry per description; choosing one calls
    // `configure` with its index.
    void SetPlugins(const std::vector<std::string>& descriptions,
                    std::function<void(std::size_t)> configure);
    // Called instead of closing when the user closes the window.
    void SetCloseHandler(std::function<void()> handler);
    // Takes the files the user adds; without one they are read at once.
    void SetAddHandler(std::function<void(const std::vector<std::string>&)> handler);
    // Brings the whole view up to date with the player; every change of the
    // player calls it.
    void Refresh();
    // Shows the time the track has played; the player's running clock calls
    // it while a track plays.
    void ShowRunningTime();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* BuildNowPlaying();
    QWidget* BuildControls();
    void BuildMenus();
    void RebuildPlaylist();
    void FitNumberColumns(int count);
    void ShowSummary();
    void ShowTime(const PlayerStatus& status);
    void AddSources(const std::vector<std::string>& sources);
    void AddFiles();
    void AddFolder();

    Player& player_;
    std::function<void()> closeHandler_;
    std::function<void(std::size_t)> configure_;
    std::function<void(const std::vector<std::string>&)> addHandler_;
    std::uint64_t shownVersion_ = ~std::uint64_t{0};
    std::uint64_t shownInfoVersion_ = 0;
    std::chrono::milliseconds shownTotal_{0};
    int shownPlaying_ = -2;

    QLabel* title_ = nullptr;
    QLabel* artist_ = nullptr;
    QLabel* format_ = nullptr;
    QLabel* time_ = nullptr;
    QSlider* position_ = nullptr;
    QToolButton* playPause_ = nullptr;
    QToolButton* shuffle_ = nullptr;
    QToolButton* repeat_ = nullptr;
    QSlider* volume_ = nullptr;
    QTreeView* playlist_ = nullptr;
    PlaylistViewModel* playlistModel_ = nullptr;
    QLabel* summary_ = nullptr;
    QMenu* pluginsMenu_ = nullptr;
};

}  // namespace zorva
