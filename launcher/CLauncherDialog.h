#pragma once
// The launcher's one window: owner of the tray icon and of the service, and
// the about window (dialog 102). It hides itself right after start, except
// on a desktop without a notification area, where it stays and says so
// once; the cancel operation (Escape, close box, "&Beenden", WM_LAUNCHER_EXIT) asks,
// stops the service and ends the window. Window thread only.

#include <QTimer>
#include <memory>

#include "launcher/CTrayDialog.h"
#include "launcher/LauncherService.h"

namespace zorva {

class Prompter;

class CLauncherDialog : public CTrayDialog {
    Q_OBJECT
public:
    // Builds the window and initialises it: icon, tray, service, timer 10002.
    // `service` is not null.
    CLauncherDialog(NotifyArea& notifyArea, Prompter& prompter,
                    std::unique_ptr<LauncherService> service, QWidget* parent = nullptr);
    ~CLauncherDialog() override;

    // WM_LAUNCHER_EXIT, which other programs send: wParam 1 ends the
    // launcher without its question, other values do nothing. Returns 0.
    std::intptr_t OnLauncherExit(std::uintptr_t wParam);

    bool QuietExit() const { return quietExit_; }
    // False when the service had not ended within its time at the exit.
    bool ServiceEndedInTime() const { return serviceEndedInTime_; }
    const LauncherService& Service() const { return *service_; }
    bool HideTimerActive() const { return hideTimer_.isActive(); }
    // The desktop had no notification area at start: the window stays, and
    // minimising only minimises it.
    bool Trayless() const { return trayless_; }

    void reject() override;  // Escape

public slots:
    // Asks unless quiet exit is set; on Yes stops the service (waiting at
    // most 2000 ms) and ends the window as cancelled.
    void OnCancel();
    // "Über &Zorva...": shows the window.
    void OnAbout();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void OnInitDialog();
    void OnHideTimer();
    void SayTrayless();

    Prompter& prompter_;
    bool quietExit_ = false;
    bool ending_ = false;
    bool serviceEndedInTime_ = true;
    bool trayless_ = false;
    std::unique_ptr<LauncherService> service_;
    QIcon icon_;
    QTimer hideTimer_;
};

}  // namespace zorva
