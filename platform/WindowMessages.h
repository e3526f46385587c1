#pragma once
/* The window message numbers that cross between programs: the player's
 * window messages (sent by a plug-in) and the base of the programs' own
 * (WM_USER + n, such as the launcher's exit message). Plain C, for the
 * plug-in boundary. */

#define WM_CLOSE 16u
#define WM_SHOWWINDOW 24u /* our stand-in for ShowWindow: wParam = SW_* */
#define WM_COMMAND 273u
#define WM_USER 1024u
