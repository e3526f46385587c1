#include "tools/zorvactl/CtlCommands.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <ostream>

#include "client/core/ClientMessages.h"
#include "common/RegistryStore.h"
#include "protocol/AnsiText.h"
#include "protocol/MessageCodes.h"
#include "tools/zorvactl/CtlFormat.h"
#include "tools/zorvactl/CtlOptions.h"
#include "tools/zorvactl/CtlSession.h"

namespace zorva {

namespace {

// Commands that send one packet and need nothing back.
const std::map<std::string, std::uint16_t> SIMPLE_COMMANDS = {
    {"play", CMD_PLAY},
    {"pause", CMD_PAUSE},
    {"stop", CMD_STOP},
    {"next", CMD_NEXT},
    {"prev", CMD_PREVIOUS},
    {"shuffle", CMD_TOGGLE_SHUFFLE},
    {"repeat", CMD_TOGGLE_REPEAT},
};

struct Invocation {
    const CtlOptions& options;
    std::ostream& out;
    std::ostream& err;
    CtlInterrupt* interrupt;
};

int Fail(std::ostream& err, int status, const std::string& message) {
    err << "zorvactl: " << message << std::endl;
    return status;
}

// Ends the session first, so the core's own messages come before ours.
int Report(CtlSession& session, const Invocation& call, WaitResult result,
           const std::string& waitingFor) {
    session.Connection().CloseConnection();
    switch (result) {
        case WaitResult::Ok:
        case WaitResult::Interrupted:
            return CTL_EXIT_OK;
        case WaitResult::Refused:
            return Fail(call.err, CTL_EXIT_REFUSED, "the plug-in refused this host");
        case WaitResult::NoConnection:
            return Fail(call.err, CTL_EXIT_NO_CONNECTION, "no connection to the plug-in");
        case WaitResult::CutShort:
            return Fail(call.err, CTL_EXIT_NO_CONNECTION, "the " + waitingFor + " broke off");
        case WaitResult::TimedOut:
            return Fail(call.err, CTL_EXIT_TIMEOUT,
                        "no " + waitingFor + " within " +
                            std::to_string(call.options.timeout.count()) +
                            " s (is the player running with the plug-in?)");
    }
    return CTL_EXIT_NO_CONNECTION;
}

std::optional<std::uint32_t> NumberArgument(const Invocation& call, std::int64_t maximum,
                                            const char* what) {
    if (call.options.arguments.size() != 1) {
        Fail(call.err, CTL_EXIT_USAGE, call.options.command + " takes one argument: " + what);
        return std::nullopt;
    }
    const auto value = ParseNumber(call.options.arguments[0], 0, maximum);
    if (!value) {
        Fail(call.err, CTL_EXIT_USAGE,
             call.options.command + ": " + what + " must be a whole number from 0 to " +
                 std::to_string(maximum) + ", not " + call.options.arguments[0]);
    }
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

void PrintStatus(const Invocation& call, const ClientStatus& status) {
    call.out << (call.options.json ? FormatStatusJson(status) + "\n" : FormatStatusLines(status));
    call.out.flush();
}

const char GREETING[] = "greeting from the plug-in";
const char RECORD[] = "status record";

int SendOne(CtlSession& session, const Invocation& call, std::uint16_t code,
            std::uint32_t argument) {
    WaitResult result = session.Connect();
    if (result == WaitResult::Ok && !session.Connection().SendCommand(code, argument)) {
        result = WaitResult::NoConnection;
    }
    return Report(session, call, result, GREETING);
}

int Status(CtlSession& session, const Invocation& call) {
    WaitResult result = session.Connect();
    if (result != WaitResult::Ok) {
        return Report(session, call, result, GREETING);
    }
    ClientStatus status;
    result = session.RequestStatus(status);
    if (result == WaitResult::Ok) {
        PrintStatus(call, status);
    }
    return Report(session, call, result, RECORD);
}

int Watch(CtlSession& session, const Invocation& call) {
    WaitResult result = session.Connect();
    if (result != WaitResult::Ok) {
        return Report(session, call, result, GREETING);
    }
    if (!session.SendProbe()) {
        return Report(session, call, WaitResult::NoConnection, RECORD);
    }
    std::deque<ClientStatus> records;
    std::optional<ClientStatus> shown;
    // The first record must come in time; after it, watch until told to stop.
    for (result = session.WaitForRecords(records, false); result == WaitResult::Ok;
         result = session.WaitForRecords(records, true)) {
        for (const ClientStatus& status : records) {
            if (status != shown) {
                call.out << (call.options.json ? FormatStatusJson(status)
                                               : FormatStatusSummary(status))
                         << std::endl;
                shown = status;
            }
        }
    }
    return Report(session, call, result, RECORD);
}

int Playlist(CtlSession& session, const Invocation& call, const std::u16string* search) {
    WaitResult result = session.Connect();
    if (result != WaitResult::Ok) {
        return Report(session, call, result, GREETING);
    }
    std::vector<std::u16string> entries;
    result = session.FetchPlaylist(entries);
    if (result == WaitResult::Ok) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!search || EntryMatches(entries[i], *search)) {
                call.out << i << '\t' << Utf16ToUtf8(entries[i]) << '\n';
            }
        }
        call.out.flush();
    }
    if (result == WaitResult::CutShort) {
        session.Connection().CloseConnection();
        return Fail(call.err, CTL_EXIT_NO_CONNECTION,
                    "the playlist broke off after " + std::to_string(entries.size()) + " entries");
    }
    return Report(session, call, result, "playlist");
}

int StartPlayer(CtlSession& session, const Invocation& call) {
    if (session.Connection().RequestPlayerStart()) {
        return CTL_EXIT_OK;
    }
    return Fail(call.err, CTL_EXIT_NO_CONNECTION,
                "nothing accepted the start request (is the launcher running?)");
}

int Wake(CtlSession& session) {
    session.WakeOnLan().SendWakeOnLan();
    if (session.Prompter().Saw(MSG_WOL_NOT_CONFIGURED)) {
        return CTL_EXIT_NOT_CONFIGURED;
    }
    return CTL_EXIT_OK;
}

int Dispatch(const Invocation& call) {
    const CtlOptions& options = call.options;
    const std::string& command = options.command;
    const bool takesNoArgument = SIMPLE_COMMANDS.count(command) != 0 || command == "status" ||
                                 command == "mute" || command == "playlist" || command == "watch" ||
                                 command == "start-player" || command == "wake";
    if (takesNoArgument && !options.arguments.empty()) {
        return Fail(call.err, CTL_EXIT_USAGE, command + " takes no argument");
    }
    if (!takesNoArgument && command != "volume" && command != "seek" && command != "jump" &&
        command != "find") {
        return Fail(call.err, CTL_EXIT_USAGE,
                    "unknown command " + command + " (see zorvactl --help)");
    }
    if (command == "find" && options.arguments.empty()) {
        return Fail(call.err, CTL_EXIT_USAGE, "find takes the text to look for");
    }

    std::optional<std::uint32_t> number;
    if (command == "volume") {
        number = NumberArgument(call, 255, "the volume");
    } else if (command == "seek") {
        number = NumberArgument(call, 4294967, "the position in seconds");
    } else if (command == "jump") {
        number = NumberArgument(call, 0xFFFFFFFFLL, "the 0-based playlist index");
    }
    if ((command == "volume" || command == "seek" || command == "jump") && !number) {
        return CTL_EXIT_USAGE;
    }

    CtlSession session(call.err, options.host, options.port,
                       options.wakeTo.value_or(WAKE_ON_LAN_BROADCAST), options.timeout,
                       call.interrupt);
    if (command == "wake") {
        return Wake(session);
    }
    const std::u16string host = CtlSettings(options.host, options.port).Read().remoteHost;
    if (host.empty()) {
        return Fail(call.err, CTL_EXIT_USAGE,
                    "no host: pass --host or set \"RemoteHost\" in the handheld's store");
    }
    if (command == "start-player") {
        return StartPlayer(session, call);
    }
    if (const auto simple = SIMPLE_COMMANDS.find(command); simple != SIMPLE_COMMANDS.end()) {
        return SendOne(session, call, simple->second, 0);
    }
    if (command == "mute") {
        return SendOne(session, call, CMD_SET_VOLUME, 0);
    }
    if (command == "volume") {
        return SendOne(session, call, CMD_SET_VOLUME, *number);
    }
    if (command == "seek") {
        return SendOne(session, call, CMD_SEEK, *number * 1000);
    }
    if (command == "jump") {
        return SendOne(session, call, CMD_PLAY_ENTRY, *number);
    }
    if (command == "status") {
        return Status(session, call);
    }
    if (command == "watch") {
        return Watch(session, call);
    }
    if (command == "playlist") {
        return Playlist(session, call, nullptr);
    }
    std::string text;
    for (const std::string& word : options.arguments) {
        text += (text.empty() ? "" : " ") + word;
    }
    const std::u16string search = Utf8ToUtf16(text);
    return Playlist(session, call, &search);
}

}  // namespace

std::string ZorvactlUsage() {
    return R"(Usage: zorvactl [OPTIONS] COMMAND [ARGUMENT]

A scriptable Zorva client: talks to the gen_Zorva plug-in like the handheld.

Commands:
  status            one status record (with --json as one JSON object)
  play, pause, stop, next, prev
  volume N          set the volume, 0 to 255
  mute              set the volume to 0
  seek SECONDS      jump to a position in the current title
  shuffle, repeat   toggle shuffle or repeat
  playlist          the playlist, one entry a line: INDEX<TAB>TITLE
  jump INDEX        play a playlist entry
  find TEXT         the playlist entries whose title contains TEXT (any case)
  watch             print every status change until interrupted (--json: JSON lines)
  start-player      ask the launcher on the PC to start the player
  wake              send the Wake-on-LAN packet for the stored "RemoteMAC"

Playlist indices are 0-based, as the plug-in counts them.

Options:
  --host HOST       the PC (default: "RemoteHost" of the handheld's store)
  --port PORT       the plug-in's port (default: "RemotePort", else 4052)
  --registry FILE   the settings store to read (default: $ZORVA_REGISTRY,
                    else the handheld's store)
  --timeout SECONDS how long to wait for the plug-in (default 10)
  --to ADDR:PORT    where `wake` sends (default 255.255.255.255:9)
  --json            JSON output for status and watch
  -h, --help        this text
  --version         the version

Exit status: 0 done, 1 no connection, 2 usage error, 3 refused by the
plug-in, 4 time-out, 5 Wake-on-LAN not configured.
)";
}

int RunZorvactl(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                CtlInterrupt* interrupt) {
    CtlOptions options;
    std::string error;
    if (!ParseCtlOptions(arguments, options, error)) {
        return Fail(err, CTL_EXIT_USAGE, error + " (see zorvactl --help)");
    }
    if (options.help) {
        out << ZorvactlUsage();
        return CTL_EXIT_OK;
    }
    if (options.version) {
        out << "zorvactl " << ZORVA_VERSION << '\n';
        return CTL_EXIT_OK;
    }
    if (options.command.empty()) {
        return Fail(err, CTL_EXIT_USAGE, "no command (see zorvactl --help)");
    }
    if (options.registry) {
        ::setenv("ZORVA_REGISTRY", options.registry->c_str(), 1);
    }
    return Dispatch({options, out, err, interrupt});
}

}  // namespace zorva
