// A plug-in for the player host's tests. It writes what it sees, one
// "key=value" line each, to the file named by ZORVA_PROBE_LOG, and does
// what ZORVA_PROBE_ACTION asks (comma-separated):
//   query     ask every query of the window table from a worker thread
//   commands  send transport commands and selections, then WM_CLOSE
//   hammer    keep sending from a worker until quit
//   restart   play entry 2 from 1.2 s, then send IPC_RESTARTWINAMP, once per
//             log file; the run after logs where it stands
//   dialog    in init: hide the window, run a modal dialog and a question
//             box, show the window again
//   hide      in init: hide the window
//   follow    log "now count=N pos=P playing=S" whenever one of them changes,
//             until quit

#include <dlfcn.h>
#include <unistd.h>

#include <QDialog>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/PlayerWindowApi.h"
#include "platform/qt/QtPrompter.h"

namespace {

// Serialises appends from Init's thread and the worker, so two lines written at the same moment do
// not mix.
std::mutex g_logMutex;
// The single worker started by Init and joined by Quit; every action except dialog and hide sends
// its messages from here, off the host's thread.
std::thread g_worker;
// Quit sets it to end the hammer and follow loops; Init clears it before starting the worker, so a
// later Init after a Quit runs the loops again.
std::atomic<bool> g_stop{false};

std::string LogPath() {
    const char* path = std::getenv("ZORVA_PROBE_LOG");
    return path ? path : "";
}

// Opens the file afresh for each line in append mode and closes it at once, so the lines are on
// disk in order and a later process can read what an earlier one wrote, which restart relies on.
void Log(const std::string& line) {
    const std::string path = LogPath();
    if (path.empty())
        return;
    std::lock_guard lock(g_logMutex);
    std::ofstream(path, std::ios::app | std::ios::binary) << line << "\n";
}

// Reads the variable anew on each call and matches whole comma-separated items only. With
// "query,hammer", Wants("query") is true and Wants("que") is false; an unset variable means no
// action.
bool Wants(const char* action) {
    const char* actions = std::getenv("ZORVA_PROBE_ACTION");
    if (!actions)
        return false;
    std::stringstream list(actions);
    for (std::string item; std::getline(list, item, ',');) {
        if (item == action)
            return true;
    }
    return false;
}

// Marks the library's unload (or, if the loader keeps it, the process end).
struct UnloadMark {
    // Runs during static destruction, after Quit, so a test can check the order init, quit, unload
    // in the log.
    ~UnloadMark() { Log("unload"); }
} g_unloadMark;

// Declared ahead because g_record's initializer takes their addresses while Init in turn reads
// g_record.
int Init();
void Config();
void Quit();

PluginRecord g_record = {
    PLUGIN_RECORD_VERSION, "Zorva Probe v1", Init, Config, Quit, nullptr, nullptr};

// An IPC request travels as WM_USER with the argument as wparam and the IPC code as lparam; the
// host's answer is SendMessage's return value.
intptr_t Ipc(int ipc, uintptr_t value = 0) {
    return SendMessage(g_record.playerWindow, WM_USER, value, ipc);
}

intptr_t Command(int id) {
    return SendMessage(g_record.playerWindow, WM_COMMAND, id, 0);
}

// Reads a non-zero reply as the address of a NUL-terminated string; a zero reply is logged as
// "<null>", so a refused lookup stays visible.
std::string Text(intptr_t address) {
    return address ? std::string(reinterpret_cast<const char*>(address)) : "<null>";
}

// The request carries file name, tag key, buffer and buffer size; a zero reply is logged as
// "<fail>", otherwise the buffer is read up to its first NUL.
std::string Tag(const char* fileName, const char* key) {
    char buffer[1024];
    std::memset(buffer, 'x', sizeof buffer);
    FileInfoRequest request{fileName, key, buffer, sizeof buffer};
    if (Ipc(IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<uintptr_t>(&request)) == 0)
        return "<fail>";
    return buffer;
}

void Put(const std::string& key, intptr_t value) {
    Log(key + "=" + std::to_string(value));
}

void QueryAll() {
    Put("version", Ipc(IPC_GETVERSION));
    Put("playing", Ipc(IPC_ISPLAYING));
    Put("outputms", Ipc(IPC_GETOUTPUTTIME, 0));
    Put("lengths", Ipc(IPC_GETOUTPUTTIME, 1));
    Put("khz", Ipc(IPC_GETINFO, 0));
    Put("kbps", Ipc(IPC_GETINFO, 1));
    Put("channels", Ipc(IPC_GETINFO, 2));
    Put("volume", Ipc(IPC_SETVOLUME, static_cast<uintptr_t>(VOLUME_QUERY)));
    Put("shuffle", Ipc(IPC_GET_SHUFFLE));
    Put("repeat", Ipc(IPC_GET_REPEAT));
    Put("video", Ipc(IPC_IS_PLAYING_VIDEO));
    // A code outside the ones asked above; the log records what the host answers for it.
    Put("unknown", Ipc(4711));
    const intptr_t count = Ipc(IPC_GETLISTLENGTH);
    Put("count", count);
    Put("pos", Ipc(IPC_GETLISTPOS));
    // Runs to count inclusive, so one index past the list is asked as well. With count=3 it asks
    // 0, 1, 2 and 3, and the last row shows how the host answers an out-of-range index.
    for (intptr_t i = 0; i <= count; ++i) {
        const std::string n = std::to_string(i);
        const intptr_t file = Ipc(IPC_GETPLAYLISTFILE, static_cast<uintptr_t>(i));
        // The file name's buffer must outlive the calls that follow.
        Log("title" + n + "=" + Text(Ipc(IPC_GETPLAYLISTTITLE, static_cast<uintptr_t>(i))));
        if (file) {
            Log("tagtitle" + n + "=" + Tag(reinterpret_cast<const char*>(file), "TITLE"));
            Log("tagartist" + n + "=" + Tag(reinterpret_cast<const char*>(file), "ARTIST"));
        }
        Log("file" + n + "=" + Text(file));
    }
    // Each setting is changed and read back. Shuffle is then set back to 0, but repeat stays at 1
    // and volume at 77 when this returns.
    Ipc(IPC_SET_SHUFFLE, 1);
    Put("shuffleset", Ipc(IPC_GET_SHUFFLE));
    Ipc(IPC_SET_SHUFFLE, 0);
    Ipc(IPC_SET_REPEAT, 1);
    Put("repeatset", Ipc(IPC_GET_REPEAT));
    Ipc(IPC_SETVOLUME, 77);
    Put("volumeset", Ipc(IPC_SETVOLUME, static_cast<uintptr_t>(VOLUME_QUERY)));
    Log("query=done");
}

// Each command is followed by a read, so every log line pairs a command with the state it left.
// The second pause records the resumed state.
void Commands() {
    Command(PLAYER_CMD_STOP);
    Put("afterstop", Ipc(IPC_ISPLAYING));
    Command(PLAYER_CMD_PLAY);
    Put("afterplay", Ipc(IPC_ISPLAYING));
    Command(PLAYER_CMD_PAUSE);
    Put("afterpause", Ipc(IPC_ISPLAYING));
    Command(PLAYER_CMD_PAUSE);
    Put("afterresume", Ipc(IPC_ISPLAYING));
    Command(PLAYER_CMD_NEXT);
    Put("afternext", Ipc(IPC_GETLISTPOS));
    Command(PLAYER_CMD_PREVIOUS);
    Put("afterprevious", Ipc(IPC_GETLISTPOS));
    Ipc(IPC_SETPLAYLISTPOS, 2);
    Put("afterselect", Ipc(IPC_GETLISTPOS));
    Command(PLAYER_CMD_PLAY);
    Put("seek", Ipc(IPC_JUMPTOTIME, 700));
    Put("afterseek", Ipc(IPC_GETOUTPUTTIME, 0));
    // WM_CLOSE comes last, so every earlier call still reaches an open window.
    Put("hide", ShowWindow(g_record.playerWindow, SW_HIDE));
    Put("show", ShowWindow(g_record.playerWindow, SW_SHOW));
    Put("close", SendMessage(g_record.playerWindow, WM_CLOSE, 0, 0));
}

// Each pass sends one query and one next command until Quit. The single "hammering" line lets the
// test wait for the loop, and the final count shows it kept running while the host shut down.
void Hammer() {
    long calls = 0;
    while (!g_stop) {
        Ipc(IPC_ISPLAYING);
        Command(PLAYER_CMD_NEXT);
        if (++calls == 1)
            Put("hammering", 1);  // the test quits only once the worker is busy
    }
    Put("hammercalls", calls);
}

// Polls every 20 ms and logs only when the triple differs from the previous poll; the first poll
// always logs because last starts empty. It runs until Quit, so any action listed after follow
// runs only then.
void Follow() {
    std::string last;
    while (!g_stop) {
        const std::string now = "now count=" + std::to_string(Ipc(IPC_GETLISTLENGTH)) +
                                " pos=" + std::to_string(Ipc(IPC_GETLISTPOS)) +
                                " playing=" + std::to_string(Ipc(IPC_ISPLAYING));
        if (now != last)
            Log(now);
        last = now;
        usleep(20'000);
    }
}

// Actions run in this fixed order, whatever their order in the variable.
void Work() {
    if (Wants("follow"))
        Follow();
    if (Wants("query"))
        QueryAll();
    if (Wants("commands"))
        Commands();
    if (Wants("hammer"))
        Hammer();
    // The first run is told from the one after the restart by searching the log file for
    // "restart=sent". The log must therefore survive the restart, and without a log path the
    // action is skipped.
    if (Wants("restart") && std::getenv("ZORVA_PROBE_LOG")) {
        std::ostringstream log;
        log << std::ifstream(LogPath()).rdbuf();
        if (log.str().find("restart=sent") == std::string::npos) {
            Ipc(IPC_SETPLAYLISTPOS, 2);
            Command(PLAYER_CMD_PLAY);
            Ipc(IPC_JUMPTOTIME, 1200);
            Log("restart=sent");
            Ipc(IPC_RESTARTWINAMP);
        } else {
            Put("restoredcount", Ipc(IPC_GETLISTLENGTH));
            Put("restoredpos", Ipc(IPC_GETLISTPOS));
            Put("restoredms", Ipc(IPC_GETOUTPUTTIME, 0));
        }
    }
}

// Looks up the host's window-finding function in the process and logs whether it is missing, or
// finds the window placed in the record. The pid lets a test tell a restarted process from the
// first one.
int Init() {
    auto find = reinterpret_cast<FindWindowFunction>(dlsym(RTLD_DEFAULT, FIND_WINDOW_SYMBOL));
    const char* found = !find                                                ? "missing"
                        : find(PLAYER_WINDOW_CLASS) == g_record.playerWindow ? "same"
                                                                             : "other";
    Log(std::string("init window=") + (g_record.playerWindow ? "set" : "null") +
        " module=" + (g_record.moduleInstance ? "set" : "null") + " find=" + found +
        " pid=" + std::to_string(getpid()));
    // Runs on the host's thread inside Init, so the modal dialog and the question box hold Init
    // until they are closed. Each ShowWindow result logs the window's visibility before that call.
    if (Wants("dialog")) {
        Put("hiddenwasvisible", ShowWindow(g_record.playerWindow, SW_HIDE));
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Probe-Dialog"));
        Put("dialog", dialog.exec());
        const auto answer = zorva::MakePrompter()->Ask(
            "Probe fragt", "Probe", zorva::PromptButtons::YesNo, zorva::PromptIcon::Question);
        Log(std::string("prompt=") + (answer == zorva::PromptAnswer::Yes ? "yes" : "other"));
        Put("shownwasvisible", ShowWindow(g_record.playerWindow, SW_SHOW));
    }
    if (Wants("hide"))
        Put("hidden", ShowWindow(g_record.playerWindow, SW_HIDE));
    g_stop = false;
    g_worker = std::thread(Work);
    return 0;
}

void Config() {
    Log("config");
}

// Sets the flag before joining, so looping actions end before "quit" is logged; if no worker was
// started, joinable is false and Quit only logs.
void Quit() {
    g_stop = true;
    if (g_worker.joinable())
        g_worker.join();
    Log("quit");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) PluginRecord* winampGetGeneralPurposePlugin() {
    return &g_record;
}
