#include "client/ui/CMainDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

#include "client/core/ConnectionSettings.h"
#include "client/ui/CColorLabel.h"
#include "client/ui/CImageButton.h"
#include "client/ui/CNowPlayingView.h"
#include "client/ui/CPlaylistWaitDialog.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/HardwareKeys.h"
#include "client/ui/KeyReleaseHook.h"
#include "client/ui/MainMenu.h"
#include "client/ui/PlaylistPicker.h"
#include "client/ui/PowerPolicy.h"
#include "client/ui/TapAndHold.h"
#include "common/CSettingsKey.h"
#include "platform/qt/CrossThreadCall.h"
#include "platform/qt/QtPrompter.h"
#include "protocol/StatusRecord.h"

namespace zorva {
namespace {

template <typename Widget>
Widget* Place(Widget* widget, int id, const QRect& rect) {
    widget->setObjectName(QString::number(id));
    widget->setGeometry(rect);
    return widget;
}

// A click in the groove moves a fifth of the range, as a track bar's page
// does; Qt's fixed step would skip a short track to its end.
void SetTrackBarRange(QSlider& slider, int minimum, int maximum) {
    slider.setRange(minimum, maximum);
    slider.setPageStep(std::max(1, (maximum - minimum) / 5));
}

}  // namespace

CMainDialog::CMainDialog(const ClientServices& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    ConnectionObserver& observer = *this;
    connection_ = std::make_unique<ClientConnection>(services.prompter, observer, services.settings,
                                                     services.wakeOnLan);
    setObjectName(QString::number(IDD_MAIN));
    // A normal top-level window, so the desktop's task list shows it and it
    // can come back after "Zorva ausblenden".
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Zorva"));
    setFixedSize(CLIENT_WIDTH, CLIENT_HEIGHT);
    QIcon icon;
    icon.addFile(IconResource(IDI_MAIN, 16));
    icon.addFile(IconResource(IDI_MAIN, 32));
    setWindowIcon(icon);
    CreateControls();

    menu_ = BuildMainMenu(this);
    for (QAction* action : menu_->findChildren<QAction*>()) {
        if (const int id = CommandId(action); id != 0) {
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        }
    }
    new KeyReleaseHook(*this, [this](std::uint32_t code) { DispatchHardwareKey(code); });
    tapAndHold_ = new TapAndHold(this);
    tapAndHold_->Watch(this);
    tapAndHold_->Watch(view_);
    connect(tapAndHold_, &TapAndHold::ContextMenuRequested, this, &CMainDialog::ShowContextMenu);

    playlistWaitDialog_ = new CPlaylistWaitDialog(this);
    picker_ = new PlaylistPicker(services.prompter, this, playlistWaitDialog_);
    connect(picker_, &PlaylistPicker::DialogClosed, this, &CMainDialog::RaiseWindow);

    displayTimer_.setInterval(TIMER_DISPLAY_INTERVAL);
    connect(&displayTimer_, &QTimer::timeout, this, [this] { OnTimer(TIMER_DISPLAY); });
    clockTimer_.setInterval(TIMER_CLOCK_INTERVAL);
    connect(&clockTimer_, &QTimer::timeout, this, [this] { OnTimer(TIMER_CLOCK); });
}

CMainDialog::~CMainDialog() {
    // No worker may call back into a window that is going away.
    picker_->Shutdown();
    connection_->CloseConnection();
}

void CMainDialog::CreateControls() {
    // The template's controls in its tab order, at their converted places.
    view_ = Place(new CNowPlayingView(this), IDC_NOW_PLAYING, DialogRect(3, 1, 130, 74));
    seekSlider_ = Place(new QSlider(Qt::Horizontal, this), IDC_SEEK, DialogRect(8, 79, 120, 14));
    seekSlider_->setTickPosition(QSlider::NoTicks);
    previousButton_ =
        Place(new CImageButton(QString(), this), IDC_PREVIOUS, DialogRect(10, 94, 18, 15));
    playButton_ = Place(new CImageButton(QString(), this), IDC_PLAY, DialogRect(35, 94, 18, 15));
    pauseButton_ = Place(new CImageButton(QString(), this), IDC_PAUSE, DialogRect(59, 94, 18, 15));
    stopButton_ = Place(new CImageButton(QString(), this), IDC_STOP, DialogRect(81, 94, 18, 15));
    nextButton_ = Place(new CImageButton(QString(), this), IDC_NEXT, DialogRect(106, 94, 18, 15));
    volumeLabel_ = Place(new CColorLabel(QStringLiteral("Volume:"), this), IDC_VOLUME_LABEL,
                         DialogRect(3, 121, 34, 8));
    volumeSlider_ =
        Place(new QSlider(Qt::Horizontal, this), IDC_VOLUME, DialogRect(41, 118, 55, 14));
    volumeSlider_->setTickPosition(QSlider::TicksBelow);
    muteButton_ = Place(new CImageButton(QStringLiteral("Stumm"), this, true), IDC_MUTE,
                        DialogRect(99, 118, 34, 14));
    settingsButton_ = Place(new CImageButton(QStringLiteral("Einstellungen"), this), IDC_SETTINGS,
                            DialogRect(3, 134, 56, 14));
    moreButton_ = Place(new CImageButton(QStringLiteral("Erweitert..."), this), IDC_MORE,
                        DialogRect(77, 134, 56, 14));

    // Until start-up sets them, both sliders stand at 0 of 0.
    seekSlider_->setRange(0, 0);
    volumeSlider_->setRange(0, 0);

    const std::pair<CImageButton*, int> commands[] = {
        {playButton_, IDC_PLAY},         {pauseButton_, IDC_PAUSE}, {stopButton_, IDC_STOP},
        {previousButton_, IDC_PREVIOUS}, {nextButton_, IDC_NEXT},   {muteButton_, IDC_MUTE},
        {settingsButton_, IDC_SETTINGS}, {moreButton_, IDC_MORE},
    };
    for (const auto& [button, id] : commands) {
        connect(button, &QAbstractButton::clicked, this, [this, id = id] { OnCommand(id); });
    }
    // Every user change of a slider notifies, as WM_HSCROLL does: each
    // step, each thumb movement, and the end of a drag.
    for (QSlider* slider : {seekSlider_, volumeSlider_}) {
        connect(slider, &QAbstractSlider::actionTriggered, this,
                [this, slider] { OnHScroll(slider); });
        connect(slider, &QAbstractSlider::sliderReleased, this,
                [this, slider] { OnHScroll(slider); });
    }
}

bool CMainDialog::OnInitDialog() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    services_.power.ApplyPowerPolicy(true);
    if (OpenClientKey().ReadDword(u"ProhibitIdleTimeout", 0) != 0) {
        services_.power.ApplyPowerPolicy(false);
    }
    services_.keys.RegisterHardwareKeys(this, true);

    connection_->SetVolume(START_VOLUME);
    SetTrackBarRange(*volumeSlider_, 0, 255);
    volumeSlider_->setTickInterval(10);
    volumeSlider_->setValue(START_VOLUME);
    seekPosition_ = 0;
    SetTrackBarRange(*seekSlider_, 0, 1);
    seekSlider_->setTickInterval(1);
    seekSlider_->setValue(0);

    if (OpenClientKey().ReadString(u"RemoteHost", u"").empty()) {
        RunSettingsDialog();
        if (closed_) {
            QApplication::restoreOverrideCursor();
            return true;
        }
    }
    const bool autoConnect = OpenClientKey().ReadDword(u"AutoConnect", 0) != 0;
    displayTimer_.start();
    clockTimer_.start();
    if (autoConnect) {
        connection_->StartConnect();
    }

    for (CImageButton* button :
         {playButton_, pauseButton_, stopButton_, nextButton_, previousButton_}) {
        button->SetFlat(true, true);
        button->SetColor(CImageButton::BackgroundActive, ACCENT_COLOR, true);
        button->SetColor(CImageButton::BackgroundNormal, ACCENT_COLOR, true);
        button->SetColor(CImageButton::BackgroundFocus, ACCENT_COLOR, true);
    }
    for (CImageButton* button : {muteButton_, settingsButton_, moreButton_}) {
        button->SetFlat(false, true);
    }
    playButton_->SetIcons(IDI_PLAY, 24, 24);
    pauseButton_->SetIcons(IDI_PAUSE, 24, 24);
    stopButton_->SetIcons(IDI_STOP, 24, 24);
    nextButton_->SetIcons(IDI_NEXT, 24, 24);
    previousButton_->SetIcons(IDI_PREVIOUS, 24, 24);

    view_->CreateResources();
    OnTimer(TIMER_DISPLAY);  // the first picture is not a blank one
    QApplication::restoreOverrideCursor();
    return true;
}

bool CMainDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowBlocked) {
        ReleaseHeldSliders();
    }
    return QDialog::event(event);
}

void CMainDialog::ReleaseHeldSliders() {
    for (QSlider* slider : {seekSlider_, volumeSlider_}) {
        if (slider->isSliderDown()) {
            // Quietly: the release of a drag would send again, and the
            // dialog may be the question whether to connect.
            const QSignalBlocker quiet(slider);
            slider->setSliderDown(false);
        }
    }
}

void CMainDialog::keyPressEvent(QKeyEvent* event) {
    // A dialog's Escape would end Zorva without a word; the title bar's
    // close button, the handheld's OK, is there for that.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMainDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ACCENT_COLOR);
}

void CMainDialog::OnTimer(int id) {
    if (id == TIMER_DISPLAY) {
        const ClientStatus s = connection_->Status();
        const int state = connection_->DisplayState();
        if (connection_->Connected() && state == DISPLAY_STATUS) {
            view_->SetStatus(QString::fromStdU16String(s.fileName),
                             QString::fromStdU16String(s.artist),
                             QString::fromStdU16String(s.title), s.sampleRate, s.bitrate,
                             s.channels, s.trackLength, s.position, s.playState, s.playlistLength,
                             s.playlistIndex, s.repeat, s.shuffle);
            // A thumb the user holds is left alone; it sends when let go.
            if (!volumeSlider_->isSliderDown()) {
                volumeSlider_->setValue(s.volume);
            }
            // A volume set while muted (by a key, the slider or another
            // remote) is the one to come back to.
            if (muted_ != 0 && s.volume != 0) {
                volumeBeforeMute_ = s.volume;
            }
        } else if (state == DISPLAY_CONNECTING) {
            view_->ShowConnecting();
        } else if (state == DISPLAY_WAITING) {
            view_->ShowWaiting();
        } else {
            view_->ShowNoConnection();
        }
        // A playlist can no longer come.
        if (!connection_->Connected()) {
            playlistWaitDialog_->hide();
        }
    } else if (id == TIMER_CLOCK) {
        bool playing = false;
        std::int32_t position = 0;
        std::int32_t length = 0;
        connection_->ModifyStatus([&](ClientStatus& s) {
            if (s.playState == PLAYSTATE_PLAYING) {
                playing = true;
                position = ++s.position;
                length = s.trackLength;
            }
        });
        if (playing) {
            seekPosition_ = position;
            if (!seekSlider_->isSliderDown()) {
                SetTrackBarRange(*seekSlider_, 0, length);
                seekSlider_->setValue(position);
            }
        }
    }
}

void CMainDialog::RepaintNow() {
    PostToThreadOf(this, [this] { OnTimer(TIMER_DISPLAY); });
}

std::int32_t CMainDialog::ReadControls() {
    const std::int32_t volume = volumeSlider_->sliderPosition();
    connection_->SetVolume(volume);
    muted_ = muteButton_->GetCheck();
    seekPosition_ = seekSlider_->sliderPosition();
    return volume;
}

void CMainDialog::RaiseWindow() {
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void CMainDialog::closeEvent(QCloseEvent* event) {
    // The title bar's close button is the handheld's caption OK.
    done(QDialog::Accepted);
    event->accept();
}

void CMainDialog::done(int result) {
    // Every way out (caption OK, a Yes that ends the program, Esc) closes
    // the same way, so the device's time-outs are always put back.
    if (!closed_) {
        closed_ = true;
        displayTimer_.stop();
        clockTimer_.stop();
        picker_->Shutdown();
        playlistWaitDialog_->hide();
        // A dialog open over the window (a signal may end the program while
        // one is) goes with it.
        for (QDialog* open : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
            if (open->isVisible()) {
                open->reject();
            }
        }
        // A worker waiting for a box would wait for good: this thread joins
        // it and runs no box meanwhile (a signal may close the window while
        // a box is open).
        QtPrompter::CloseCrossThreadBoxes(true);
        connection_->CloseConnection();
        QtPrompter::CloseCrossThreadBoxes(false);
        services_.power.ApplyPowerPolicy(true);
        services_.keys.RegisterHardwareKeys(this, false);
    }
    QDialog::done(result);
}

}  // namespace zorva
