#pragma once
// The client's main window: the now-playing display, the transport controls,
// the menu, and the connection to the plug-in that it owns. Its methods run
// on the user-interface thread; the connection's workers reach it only
// through RepaintNow (a queued call) and the prompter.

#include <QDialog>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>

#include "client/core/ClientConnection.h"
#include "client/core/ConnectionObserver.h"
#include "client/ui/ClientSettingsStore.h"

class QMenu;
class QSlider;

namespace zorva {

class CColorLabel;
class CImageButton;
class CNowPlayingView;
class CPlaylistWaitDialog;
class PlaylistPicker;
class ConnectionSettingsSource;
class DisplayPower;
class HardwareKeys;
class PowerPolicy;
class Prompter;
class TapAndHold;
class WakeOnLanSender;

inline constexpr int IDC_PLAY = 1000;
inline constexpr int IDC_PAUSE = 1001;
inline constexpr int IDC_STOP = 1002;
inline constexpr int IDC_PREVIOUS = 1003;
inline constexpr int IDC_NEXT = 1004;
inline constexpr int IDC_SETTINGS = 1005;
inline constexpr int IDC_VOLUME = 1007;
inline constexpr int IDC_MORE = 1008;
inline constexpr int IDC_NOW_PLAYING = 1009;
inline constexpr int IDC_MUTE = 1011;
inline constexpr int IDC_SEEK = 1018;
inline constexpr int IDC_VOLUME_LABEL = 1019;

inline constexpr int TIMER_DISPLAY = 10000;
inline constexpr std::chrono::milliseconds TIMER_DISPLAY_INTERVAL{500};
inline constexpr int TIMER_CLOCK = 10001;
inline constexpr std::chrono::milliseconds TIMER_CLOCK_INTERVAL{1000};
inline constexpr int START_VOLUME = 200;

// What the main window uses of the platform; all must outlive the window.
struct ClientServices {
    Prompter& prompter;
    PowerPolicy& power;
    HardwareKeys& keys;
    const ConnectionSettingsSource& settings;
    WakeOnLanSender& wakeOnLan;
    DisplayPower& display;
};

class CMainDialog : public QDialog, private ConnectionObserver {
    Q_OBJECT
public:
    explicit CMainDialog(const ClientServices& services, QWidget* parent = nullptr);
    ~CMainDialog() override;

    // The start-up steps: power policy, hardware keys, sliders, first-start
    // settings, timers, auto-connect, button looks. Before the window shows.
    bool OnInitDialog();

    // A command of the menu or of a button, by its number.
    void OnCommand(int id);
    void OnTimer(int id);
    // The horizontal-scroll notification of a slider.
    void OnHScroll(QSlider* slider);
    void SendVolume();
    // A key release that passed the window: runs the action bound to the
    // virtual-key code, if any.
    void DispatchHardwareKey(std::uint32_t code);

    // Brings the window (and a dialog open over it) to the front.
    void RaiseWindow();

    ClientConnection& Connection() { return *connection_; }
    QMenu* Menu() const { return menu_; }
    CNowPlayingView* NowPlayingView() const { return view_; }
    CPlaylistWaitDialog* PlaylistWaitDialog() const { return playlistWaitDialog_; }
    PlaylistPicker* Picker() const { return picker_; }
    int SeekPosition() const { return seekPosition_; }
    int Muted() const { return muted_; }
    // True once the closing steps have run.
    bool IsClosed() const { return closed_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public slots:
    void done(int result) override;

private:
    void CreateControls();
    // Takes volume, mute state and seek position from the controls; returns
    // the volume.
    std::int32_t ReadControls();
    // A dialog that opens while a thumb is held takes the mouse, and the
    // slider never hears of its release.
    void ReleaseHeldSliders();
    void ShowContextMenu(QPoint globalPosition);
    void SendAndForget(std::uint16_t code);
    void OnMute();
    void OnSettings();
    void ShowAbout();
    bool Ask(const char* question);
    void CloseProgram();

    // Menu commands that act on the PC and the player.
    void ShutDownPc();
    void RestartPc();
    void RestartPlayer();
    void ClosePlayer();

    void RunSettingsDialog();
    void JumpToFile();
    void TurnDisplayOff();
    void ShowFileInformation();
    void ShowConnectionInformation();

    // ConnectionObserver, called from the connection's threads.
    void RepaintNow() override;
    std::optional<std::uint32_t> PickPlaylistEntry(std::vector<std::u16string> entries) override;

    const ClientServices services_;
    SettingsKeyStore settingsStore_;
    std::unique_ptr<ClientConnection> connection_;

    CNowPlayingView* view_ = nullptr;
    QSlider* seekSlider_ = nullptr;
    QSlider* volumeSlider_ = nullptr;
    CColorLabel* volumeLabel_ = nullptr;
    CImageButton* previousButton_ = nullptr;
    CImageButton* playButton_ = nullptr;
    CImageButton* pauseButton_ = nullptr;
    CImageButton* stopButton_ = nullptr;
    CImageButton* nextButton_ = nullptr;
    CImageButton* muteButton_ = nullptr;
    CImageButton* settingsButton_ = nullptr;
    CImageButton* moreButton_ = nullptr;
    QMenu* menu_ = nullptr;
    TapAndHold* tapAndHold_ = nullptr;
    CPlaylistWaitDialog* playlistWaitDialog_ = nullptr;
    PlaylistPicker* picker_ = nullptr;

    QTimer displayTimer_;
    QTimer clockTimer_;
    int muted_ = 0;
    // What "Stumm" gives back: the status records say 0 while muted.
    std::int32_t volumeBeforeMute_ = 0;
    int seekPosition_ = 0;
    bool closed_ = false;
};

}  // namespace zorva
