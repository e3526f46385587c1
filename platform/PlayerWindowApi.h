#pragma once
/* The player's window-message interface and the plug-in record, as plain C.
 *
 * This is the whole boundary between the player host (zorva-player) and a
 * gen_*.so plug-in: nothing C++ crosses it. A window handle points to a
 * PlayerWindowHandle whose sendMessage the host implements; SendMessage and
 * ShowWindow below are what the plug-in calls. The host exports
 * zorva_FindWindow so a plug-in can look a window up by class in-process.
 *
 * Host rules: a message that changes the player runs on the host's
 * user-interface thread (a worker's call blocks until handled); once the
 * window is being torn down every call returns 0 at once. Text addresses
 * returned for IPC_GETPLAYLISTFILE and IPC_GETPLAYLISTTITLE point to 8-bit
 * (windows-1252) text that stays valid until the calling thread's next call.
 */

#include <stddef.h>
#include <stdint.h>

#include "platform/WindowMessages.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlayerWindowHandle PlayerWindowHandle;
typedef PlayerWindowHandle* HWND;

struct PlayerWindowHandle {
    intptr_t (*sendMessage)(PlayerWindowHandle* self, uint32_t message, uintptr_t wParam,
                            intptr_t lParam);
    void* context; /* the host's own object */
};

/* wParam of WM_SHOWWINDOW. */
#define SW_HIDE 0
#define SW_SHOW 5

/* WM_COMMAND ids. */
#define PLAYER_CMD_PREVIOUS 40044
#define PLAYER_CMD_PLAY 40045
#define PLAYER_CMD_PAUSE 40046
#define PLAYER_CMD_STOP 40047
#define PLAYER_CMD_NEXT 40048

/* WM_USER IPC numbers (lParam); the value goes in wParam. */
#define IPC_GETVERSION 0
#define IPC_ISPLAYING 104
#define IPC_GETOUTPUTTIME 105
#define IPC_JUMPTOTIME 106
#define IPC_SETPLAYLISTPOS 121
#define IPC_SETVOLUME 122
#define IPC_GETLISTLENGTH 124
#define IPC_GETLISTPOS 125
#define IPC_GETINFO 126
#define IPC_RESTARTWINAMP 135
#define IPC_GETPLAYLISTFILE 211
#define IPC_GETPLAYLISTTITLE 212
#define IPC_GET_SHUFFLE 250
#define IPC_GET_REPEAT 251
#define IPC_SET_SHUFFLE 252
#define IPC_SET_REPEAT 253
#define IPC_GET_EXTENDED_FILE_INFO 290
#define IPC_IS_PLAYING_VIDEO 501

/* Host-defined: change notification. A host that does not know these
 * messages answers 0, like any other message it does not know; the plug-in
 * then polls as it always did.
 *
 * IPC_ZORVA_WATCH_CHANGES, wParam: a PlayerChangeWatch (copied). The host
 * calls watch->changed(watch->context) after every change of play state,
 * position (a jump, not the clock running on), volume, shuffle, repeat,
 * entry, list or tags, on its user-interface thread and once the change can
 * be read. Answers an id > 0, one per call, so several listeners of one
 * plug-in can each watch; 0 when the host does not tell (or no longer: its
 * window is being torn down).
 * The callback must return at once and must not send to the window: it only
 * wakes whoever waits. Several changes may be told as one, and a call may
 * come without a visible change.
 *
 * IPC_ZORVA_UNWATCH_CHANGES, wParam: an id from the watch. Once it returns
 * the callback is neither running nor called again, so the plug-in may free
 * its context; answers 1 when the id was watching. Answered on the calling
 * thread, also while the window is torn down. A plug-in unwatches every id
 * before its quit returns; once teardown has begun the host calls no
 * callback any more either way. */
#define IPC_ZORVA_WATCH_CHANGES 0x7A01
#define IPC_ZORVA_UNWATCH_CHANGES 0x7A02

typedef struct PlayerChangeWatch {
    void (*changed)(void* context);
    void* context;
} PlayerChangeWatch;

/* IPC_SETVOLUME with this value asks for the volume instead of setting it. */
#define VOLUME_QUERY (-666)

#define PLAYER_WINDOW_CLASS "Winamp v1.x"

/* wParam of IPC_GET_EXTENDED_FILE_INFO points to this. */
typedef struct FileInfoRequest {
    const char* fileName;
    const char* metadata; /* "TITLE" or "ARTIST" */
    char* result;
    size_t resultSize; /* bytes, zero included */
} FileInfoRequest;

/* The general-purpose plug-in record; the host fills in playerWindow and
 * moduleInstance before it calls init. */
typedef struct PluginRecord {
    int version; /* PLUGIN_RECORD_VERSION */
    const char* description;
    int (*init)(void);
    void (*config)(void);
    void (*quit)(void);
    HWND playerWindow;
    void* moduleInstance;
} PluginRecord;

#define PLUGIN_RECORD_VERSION 0x10
#define PLUGIN_ENTRY_POINT "winampGetGeneralPurposePlugin"
typedef PluginRecord* (*PluginEntryFunction)(void);

/* Exported by the host executable: the window of that class in this
 * process, or NULL. */
#define FIND_WINDOW_SYMBOL "zorva_FindWindow"
typedef HWND (*FindWindowFunction)(const char* className);

static inline intptr_t SendMessage(HWND window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) {
    return window && window->sendMessage ? window->sendMessage(window, message, wParam, lParam) : 0;
}

static inline int ShowWindow(HWND window, int command) {
    return (int)SendMessage(window, WM_SHOWWINDOW, (uintptr_t)command, 0);
}

#ifdef __cplusplus
}
#endif
