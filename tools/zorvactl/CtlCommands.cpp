/*
 * Runs zorvactl: RunZorvactl parses the options, answers help and version, exports --registry as
 * ZORVA_REGISTRY and hands over to Dispatch. Dispatch checks the command and its arguments before
 * a CtlSession exists, so usage errors print no connection messages, then calls one routine per
 * command. Each routine connects, does its exchange and returns through Report, which closes the
 * connection and maps the WaitResult to an exit status with a German message on the error stream.
 */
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
#include "tools/cli/CommandLine.h"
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

// Bundles what one run needs; the members are references, so it must not outlive the options and
// streams of RunZorvactl, and interrupt may be null.
struct Invocation {
    const CtlOptions& options;
    std::ostream& out;
    std::ostream& err;
    CtlInterrupt* interrupt;
};

// Returns the given status so callers can write `return Fail(...)`; std::endl flushes the message
// at once.
int Fail(std::ostream& err, int status, const std::string& message) {
    err << "zorvactl: " << message << std::endl;
    return status;
}

// Returns whatever CliUsageError returns, which Dispatch and RunZorvactl pass on as the exit
// status.
int UsageError(std::ostream& err, const std::string& message) {
    return CliUsageError(err, "zorvactl", message);
}

// Ends the session first, so the core's own messages come before ours.
int Report(CtlSession& session, const Invocation& call, WaitResult result,
           const std::string& waitingFor) {
    session.Connection().CloseConnection();
    // Interrupted counts as success, so ending `watch` with the interrupt exits 0; NoConnection
    // and CutShort both give exit status 1.
    switch (result) {
        case WaitResult::Ok:
        case WaitResult::Interrupted:
            return CTL_EXIT_OK;
        case WaitResult::Refused:
            return Fail(call.err, CTL_EXIT_REFUSED, "das Plug-in hat diesen Rechner abgewiesen");
        case WaitResult::NoConnection:
            return Fail(call.err, CTL_EXIT_NO_CONNECTION, "keine Verbindung zum Plug-in");
        case WaitResult::CutShort:
            return Fail(call.err, CTL_EXIT_NO_CONNECTION, "die " + waitingFor + " brach ab");
        case WaitResult::TimedOut:
            return Fail(call.err, CTL_EXIT_TIMEOUT,
                        "keine " + waitingFor + " binnen " +
                            std::to_string(call.options.timeout.count()) +
                            " s (läuft der Player mit dem Plug-in?)");
    }
    // Reached only for a WaitResult value outside the cases above.
    return CTL_EXIT_NO_CONNECTION;
}

// Requires exactly one argument in 0 to maximum; on failure it prints the usage message itself and
// returns nullopt, and Dispatch then returns CTL_EXIT_USAGE. For example "300" for volume exceeds
// 255 and is refused.
std::optional<std::uint32_t> NumberArgument(const Invocation& call, std::int64_t maximum,
                                            const char* what) {
    if (call.options.arguments.size() != 1) {
        UsageError(call.err, call.options.command + " nimmt ein Argument: " + what);
        return std::nullopt;
    }
    const auto value = ParseNumber(call.options.arguments[0], 0, maximum);
    if (!value) {
        UsageError(call.err, call.options.command + ": " + what +
                                 " ist eine ganze Zahl von 0 bis " + std::to_string(maximum) +
                                 ", nicht " + CliQuoted(call.options.arguments[0]));
    }
    // The cast cannot truncate because every maximum passed is at most 0xFFFFFFFF.
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

void PrintStatus(const Invocation& call, const ClientStatus& status) {
    // FormatStatusLines already ends each line with a newline; the JSON object needs one added.
    call.out << (call.options.json ? FormatStatusJson(status) + "\n" : FormatStatusLines(status));
    call.out.flush();
}

// Each follows "die" and "keine".
const char GREETING[] = "Begrüßung des Plug-ins";
const char RECORD[] = "Statusmeldung";

// Waits only for the greeting; a send that fails after a good connect is reported as NoConnection,
// so it exits 1.
int SendOne(CtlSession& session, const Invocation& call, std::uint16_t code,
            std::uint32_t argument) {
    WaitResult result = session.Connect();
    if (result == WaitResult::Ok && !session.Connection().SendCommand(code, argument)) {
        result = WaitResult::NoConnection;
    }
    return Report(session, call, result, GREETING);
}

// Connect failures are reported as a missing greeting, and failures after connecting as a missing
// status record.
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
    // Watch begins by sending a probe; if that send fails, the run ends with NoConnection before
    // any record is awaited.
    if (!session.SendProbe()) {
        return Report(session, call, WaitResult::NoConnection, RECORD);
    }
    std::deque<ClientStatus> records;
    std::optional<ClientStatus> shown;
    // The first record must come in time; after it, watch until told to stop.
    for (result = session.WaitForRecords(records, false); result == WaitResult::Ok;
         result = session.WaitForRecords(records, true)) {
        for (const ClientStatus& status : records) {
            // Prints only records that differ from the last one shown, so repeated identical
            // records give one line; shown starts empty, so the first record is always printed.
            if (status != shown) {
                // std::endl flushes each line so a reading pipe sees every change as it arrives.
                call.out << (call.options.json ? FormatStatusJson(status)
                                               : FormatStatusSummary(status))
                         << std::endl;
                shown = status;
            }
        }
    }
    return Report(session, call, result, RECORD);
}

// With a null search every entry is listed; a filtered listing keeps each entry's index in the
// whole list, so the numbers printed by `find` can be given to `jump`.
int Playlist(CtlSession& session, const Invocation& call, const std::u16string* search) {
    WaitResult result = session.Connect();
    if (result != WaitResult::Ok) {
        return Report(session, call, result, GREETING);
    }
    std::vector<std::u16string> entries;
    result = session.FetchPlaylist(entries);
    if (result == WaitResult::Ok) {
        // Entries are printed only when the whole list arrived, so a list that broke off prints
        // nothing to the output stream.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!search || EntryMatches(entries[i], *search)) {
                call.out << i << '\t' << Utf16ToUtf8(entries[i]) << '\n';
            }
        }
        call.out.flush();
    }
    // Handled here instead of in Report so the message can say how many entries came: 1 gives
    // "Eintrag", any other count "Einträgen"; the connection is closed by hand because Report is
    // bypassed.
    if (result == WaitResult::CutShort) {
        session.Connection().CloseConnection();
        const std::size_t count = entries.size();
        return Fail(call.err, CTL_EXIT_NO_CONNECTION,
                    "die Wiedergabeliste brach nach " + std::to_string(count) +
                        (count == 1 ? " Eintrag" : " Einträgen") + " ab");
    }
    return Report(session, call, result, "Wiedergabeliste");
}

int StartPlayer(CtlSession& session, const Invocation& call) {
    // No connect is made; the result depends only on whether the start request was taken up.
    if (session.Connection().RequestPlayerStart()) {
        return CTL_EXIT_OK;
    }
    return Fail(call.err, CTL_EXIT_NO_CONNECTION,
                "niemand hat die Startanfrage angenommen (läuft der ZorvaLauncher?)");
}

int Wake(CtlSession& session) {
    session.WakeOnLan().SendWakeOnLan();
    // Whether Wake-on-LAN is configured is learned afterwards from the prompter having seen
    // MSG_WOL_NOT_CONFIGURED; otherwise it returns 0.
    if (session.Prompter().Saw(MSG_WOL_NOT_CONFIGURED)) {
        return CTL_EXIT_NOT_CONFIGURED;
    }
    return CTL_EXIT_OK;
}

// Checks in this order: extra arguments to commands that take none, unknown commands, `find`
// without text, then numeric arguments.
int Dispatch(const Invocation& call) {
    const CtlOptions& options = call.options;
    const std::string& command = options.command;
    const bool takesNoArgument = SIMPLE_COMMANDS.count(command) != 0 || command == "status" ||
                                 command == "mute" || command == "playlist" || command == "watch" ||
                                 command == "start-player" || command == "wake";
    if (takesNoArgument && !options.arguments.empty()) {
        return UsageError(call.err, command + " nimmt kein Argument");
    }
    if (!takesNoArgument && command != "volume" && command != "seek" && command != "jump" &&
        command != "find") {
        return UsageError(call.err, "unbekannter Befehl " + CliQuoted(command));
    }
    if (command == "find" && options.arguments.empty()) {
        return UsageError(call.err, "find braucht den Text, nach dem gesucht wird");
    }

    std::optional<std::uint32_t> number;
    if (command == "volume") {
        number = NumberArgument(call, 255, "die Lautstärke");
    } else if (command == "seek") {
        // The maximum of 4294967 seconds keeps the later conversion to milliseconds within 32
        // bits: 4294967 * 1000 = 4294967000, below 4294967295.
        number = NumberArgument(call, 4294967, "die Stelle in Sekunden");
    } else if (command == "jump") {
        number = NumberArgument(call, 0xFFFFFFFFLL, "die Nummer in der Wiedergabeliste, ab 0");
    }
    if ((command == "volume" || command == "seek" || command == "jump") && !number) {
        return CTL_EXIT_USAGE;
    }

    // Without --to, wake sends to WAKE_ON_LAN_BROADCAST.
    CtlSession session(call.err, options.host, options.port,
                       options.wakeTo.value_or(WAKE_ON_LAN_BROADCAST), options.timeout,
                       call.interrupt);
    // Wake runs before the RemoteHost check, so it needs no host to be configured.
    if (command == "wake") {
        return Wake(session);
    }
    // The host comes from --host or the stored settings; an empty result is a usage error before
    // any command touches the network.
    const std::u16string host = CtlSettings(options.host, options.port).Read().remoteHost;
    if (host.empty()) {
        return UsageError(call.err,
                          "kein Rechner: --host angeben oder \"RemoteHost\" im Speicher des "
                          "Handhelds setzen");
    }
    if (command == "start-player") {
        return StartPlayer(session, call);
    }
    if (const auto simple = SIMPLE_COMMANDS.find(command); simple != SIMPLE_COMMANDS.end()) {
        return SendOne(session, call, simple->second, 0);
    }
    if (command == "mute") {
        // mute is a volume of 0 sent with the volume command.
        return SendOne(session, call, CMD_SET_VOLUME, 0);
    }
    if (command == "volume") {
        return SendOne(session, call, CMD_SET_VOLUME, *number);
    }
    if (command == "seek") {
        // Seconds become milliseconds: 90 is sent as 90000.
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
    // Only `find` gets here; its words are joined by single spaces, so `find a b` searches for "a
    // b".
    std::string text;
    for (const std::string& word : options.arguments) {
        text += (text.empty() ? "" : " ") + word;
    }
    const std::u16string search = Utf8ToUtf16(text);
    return Playlist(session, call, &search);
}

}  // namespace

std::string ZorvactlUsage() {
    return R"(Aufruf: zorvactl [OPTIONEN] BEFEHL [ARGUMENT]

Ein Zorva-Client für Skripte: spricht mit dem Plug-in gen_Zorva wie der Handheld.

Befehle:
  status            eine Statusmeldung (mit --json als ein JSON-Objekt)
  play, pause, stop, next, prev
                    abspielen, anhalten, stoppen, nächster, voriger Titel
  volume N          Lautstärke setzen, 0 bis 255
  mute              Lautstärke auf 0 setzen
  seek SEKUNDEN     an diese Stelle des laufenden Titels springen
  shuffle, repeat   Zufall oder Wiederholen umschalten
  playlist          die Wiedergabeliste, ein Eintrag je Zeile: NUMMER<TAB>TITEL
  jump NUMMER       einen Eintrag der Wiedergabeliste abspielen
  find TEXT         die Einträge, deren Titel TEXT enthält (Groß- und
                    Kleinschreibung gleich)
  watch             jede Änderung ausgeben, bis Strg+C (--json: JSON-Zeilen)
  start-player      den ZorvaLauncher auf dem PC den Player starten lassen
  wake              das Wake-on-LAN-Paket für die gespeicherte "RemoteMAC" senden

Die Nummern der Wiedergabeliste zählen ab 0, wie das Plug-in sie zählt.

Optionen (auch als --OPTION=WERT):
  --host RECHNER    der PC (Standard: "RemoteHost" im Speicher des Handhelds)
  --port PORT       der Port des Plug-ins (Standard: "RemotePort", sonst 4052)
  --registry DATEI  der Einstellungsspeicher (Standard: $ZORVA_REGISTRY, sonst
                    der Speicher des Handhelds)
  --timeout SEKUNDEN
                    so lange auf das Plug-in warten (Standard 10)
  --to ADRESSE:PORT wohin wake sendet (Standard 255.255.255.255:9)
  --json            Ausgabe von status und watch als JSON
  -h, --help        diese Hilfe
  --version         die Version
  --                danach keine Optionen mehr

Rückgabewert: 0 erledigt, 1 keine Verbindung, 2 falscher Aufruf, 3 vom
Plug-in abgewiesen, 4 Zeitüberschreitung, 5 Wake-on-LAN nicht eingerichtet.
)";
}

// Option errors come first, and help is answered before version and before the check for a missing
// command.
int RunZorvactl(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                CtlInterrupt* interrupt) {
    CtlOptions options;
    std::string error;
    if (!ParseCtlOptions(arguments, options, error)) {
        return UsageError(err, error);
    }
    if (options.help) {
        out << ZorvactlUsage();
        return CTL_EXIT_OK;
    }
    if (options.version) {
        out << CliVersionLine("zorvactl");
        return CTL_EXIT_OK;
    }
    if (options.command.empty()) {
        return UsageError(err, "kein Befehl");
    }
    // Set, replacing any existing value, before Dispatch builds anything, so code that consults
    // ZORVA_REGISTRY during the run sees the --registry file.
    if (options.registry) {
        ::setenv("ZORVA_REGISTRY", options.registry->c_str(), 1);
    }
    return Dispatch({options, out, err, interrupt});
}

}  // namespace zorva
