#pragma once
// Resource numbers of the launcher's window and the window messages other
// programs send it.

#include <chrono>
#include <cstdint>

#include "platform/WindowMessages.h"

namespace zorva {

// Resources.
inline constexpr int IDD_LAUNCHER = 102;         // the window (about window and icon owner)
inline constexpr int IDI_PROGRAM = 128;          // icon of the program file
inline constexpr int IDB_LAUNCHER_BANNER = 129;  // banner of the about window
inline constexpr int IDI_TRAY = 130;             // icon of the window and the notification area
inline constexpr int IDR_TRAY_MENU = 131;        // the icon's pop-up menu
inline constexpr int IDC_NOTICE_GROUP = 2007;

// Menu commands.
inline constexpr int ID_TRAY_ABOUT = 32771;
inline constexpr int ID_TRAY_EXIT = 32772;

inline constexpr int TIMER_HIDE = 10002;
inline constexpr std::chrono::milliseconds TIMER_HIDE_PERIOD{100};
inline constexpr std::uint32_t TRAY_ICON_ID = 19436;

// The messages other programs send the window: the notification area its
// icon's events, and anyone the quiet exit.
inline constexpr std::uint32_t WM_TRAY_NOTIFY = WM_USER + 1;     // 1025
inline constexpr std::uint32_t WM_LAUNCHER_EXIT = WM_USER + 20;  // 1044

// Mouse messages that arrive with WM_TRAY_NOTIFY.
inline constexpr std::intptr_t WM_CONTEXTMENU_MESSAGE = 0x007B;
inline constexpr std::intptr_t WM_MOUSEMOVE_MESSAGE = 0x0200;
inline constexpr std::intptr_t WM_LBUTTONDOWN_MESSAGE = 0x0201;
inline constexpr std::intptr_t WM_LBUTTONUP_MESSAGE = 0x0202;
inline constexpr std::intptr_t WM_LBUTTONDBLCLK_MESSAGE = 0x0203;
inline constexpr std::intptr_t WM_RBUTTONDOWN_MESSAGE = 0x0204;
inline constexpr std::intptr_t WM_RBUTTONUP_MESSAGE = 0x0205;
inline constexpr std::intptr_t WM_RBUTTONDBLCLK_MESSAGE = 0x0206;
inline constexpr std::intptr_t WM_MBUTTONDOWN_MESSAGE = 0x0207;

// Flags of the icon record.
inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;
inline constexpr std::uint32_t NOTIFY_ICON_RECORD_SIZE = 88;
inline constexpr int NOTIFY_TIP_BYTES = 64;

inline constexpr const char* LAUNCHER_CAPTION = "ZorvaLauncher";
inline constexpr const char* EXIT_QUESTION =
    "Wenn Sie den ZorvaLauncher beenden, kann der ZorvaClient keine Verbindung mehr mit diesem "
    "Rechner herstellen. Soll ZorvaLauncher wirklich beendet werden?";
// Said once at start where the desktop has no notification area.
inline constexpr const char* NO_TRAY_NOTE =
    "Diese Arbeitsumgebung hat keinen Infobereich für das Symbol des ZorvaLaunchers. Er läuft "
    "darum als Fenster: Minimieren legt es in die Fensterliste, Schließen beendet ihn. Im "
    "Anwendungsmenü beendet ihn auch \"Beenden\" beim Eintrag ZorvaLauncher.";

}  // namespace zorva
