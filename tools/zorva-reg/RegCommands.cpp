/*
 * Implements zorva-reg: RunZorvaReg parses options and the command words, handles help, version
 * and usage errors, and hands the rest to a Runner. Runner::Run checks that every argument is
 * UTF-8 and then dispatches on the command name and argument count. list, get, delete and export
 * open only an existing store. list with a key, get and delete go through WithKey and WithValue,
 * which turn a bad key name, a missing store or a missing value into an exit status before the
 * command's own code runs. Only set may create the store, and it checks its type and data first.
 */
#include "tools/zorva-reg/RegCommands.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <optional>

#include "common/RegistryStore.h"
#include "tools/cli/CommandLine.h"
#include "tools/zorva-reg/RegInput.h"
#include "tools/zorva-reg/RegKeyName.h"
#include "tools/zorva-reg/RegOutput.h"

namespace zorva {
namespace {

constexpr const char* HELP = R"(Aufruf: zorva-reg [OPTIONEN] BEFEHL [ARGUMENTE]

Liest und schreibt den Einstellungsspeicher von Zorva, der für die Registry
eines Rechners steht.

Befehle:
  list [SCHLÜSSEL]           die Werte von SCHLÜSSEL, je Zeile
                             NAME<TAB>TYP<TAB>DATEN, dann seine Unterschlüssel,
                             je Zeile mit einem Backslash am Ende; ohne
                             SCHLÜSSEL die obersten Schlüssel jeder Wurzel als
                             WURZEL\Schlüssel\
  get SCHLÜSSEL NAME         nur die Daten: Zahlen dezimal, Texte wie sie sind,
                             REG_MULTI_SZ ein Text je Zeile, andere Daten als
                             Hex-Bytes
  set SCHLÜSSEL NAME TYP DATEN...
                             einen Wert speichern; SCHLÜSSEL und die Schlüssel
                             darüber werden angelegt
  delete SCHLÜSSEL NAME      einen Wert entfernen
  export                     alle Schlüssel und Werte als Text im Stil einer
                             .reg-Datei

SCHLÜSSEL ist WURZEL\PFAD, WURZEL eine von HKCU, HKLM, HKCR, HKU oder
HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS; für die
Shell in Anführungszeichen:
  zorva-reg get 'HKCU\Software\Oskavel\Zorva' RemotePort
Schlüssel und Namen gelten ohne Rücksicht auf Groß- und Kleinschreibung. NAME
"" ist der Standardwert des Schlüssels, gelistet als (Default).

TYP und DATEN von set (TYP auch als REG_DWORD, REG_SZ, ..., in jeder
Schreibweise):
  dword      eine Zahl von 0 bis 4294967295, dezimal oder hexadezimal mit 0x
  sz         ein Text
  expand_sz  ein Text
  multi_sz   jeder Text ein eigenes DATEN-Argument (keines: eine leere Liste):
             zorva-reg set SCHLÜSSEL Hosts multi_sz pc1 pc2 'pc 3'
  binary     Hex-Bytes wie "01 02 ff" oder 0102ff
Was nach TYP steht, sind Daten, auch wenn es wie eine Option aussieht.

Optionen (auch als --OPTION=WERT):
  --registry DATEI  die Speicherdatei (Standard: $ZORVA_REGISTRY, sonst
                    $XDG_CONFIG_HOME/zorva/registry.db)
  --handheld        der Speicher des Handheld-Clients (handheld.db statt
                    registry.db); eine Datei, die es anlegt, hält Texte in UTF-16
  --                danach keine Optionen mehr
  -h, --help        diese Hilfe
  --version         die Version

Texte werden als UTF-8 gelesen und ausgegeben; der Speicher hält sie wie die
Programme, die ihn nutzen (windows-1252 auf dem PC, UTF-16 auf dem Handheld).

Rückgabewert: 0 erledigt, 1 kein solcher Schlüssel oder Wert oder der Speicher
versagte, 2 falscher Aufruf.
)";

int UsageError(std::ostream& err, const std::string& message) {
    return CliUsageError(err, "zorva-reg", message);
}

// Options as RunZorvaReg resolved them. words is never empty when a Runner receives it.
struct Invocation {
    std::optional<std::string> file;
    bool handheld = false;
    std::vector<std::string> words;  // the command and its arguments
};

class Runner {
public:
    // The store path is fixed here: --registry wins, otherwise DefaultRegistryPath chooses by the
    // handheld flag.
    Runner(Invocation invocation, std::ostream& out, std::ostream& err)
        : inv_(std::move(invocation)), out_(out), err_(err) {
        file_ = inv_.file ? *inv_.file : DefaultRegistryPath(inv_.handheld);
    }

    // Relies on words being non-empty, which RunZorvaReg ensures before constructing the Runner.
    int Run() {
        const std::string command = inv_.words.front();
        const std::vector<std::string> args(inv_.words.begin() + 1, inv_.words.end());
        // Checked before dispatch, so a non-UTF-8 argument is a usage error even for an unknown
        // command.
        for (const std::string& arg : args)
            if (!IsUtf8(arg))
                return Usage("Argumente müssen UTF-8-Text sein");
        // list takes zero or one argument; without one it shows the top keys of every root.
        if (command == "list" && args.size() <= 1)
            return args.empty() ? ListRoots() : List(args[0]);
        if (command == "get" && args.size() == 2)
            return Get(args[0], args[1]);
        if (command == "set" && args.size() >= 3)
            return Set(args[0], args[1], args[2], {args.begin() + 3, args.end()});
        if (command == "delete" && args.size() == 2)
            return Delete(args[0], args[1]);
        if (command == "export" && args.empty())
            return Export();
        // Reached when a known command got the wrong argument count, for example get with one
        // argument, so this error differs from the one for an unknown command.
        for (const char* known : {"list", "get", "set", "delete", "export"})
            if (command == known)
                return Usage("falsche Zahl von Argumenten für " + command);
        return Usage("unbekannter Befehl " + CliQuoted(command));
    }

private:
    int Usage(const std::string& message) { return UsageError(err_, message); }

    // Exit code 1 with the message prefixed by the program name.
    int Fail(const std::string& message) {
        err_ << "zorva-reg: " << message << '\n';
        return EXIT_FAILED;
    }

    // Only tests that something exists at the path.
    bool FileExists() const {
        struct stat info {};
        return stat(file_.c_str(), &info) == 0;
    }

    // For the reading commands: the store as it is, or a message why not.
    std::optional<int> OpenExisting(std::optional<RegistryStore>& store) {
        // Checked first, so a missing file is reported as such before any open is tried.
        if (!FileExists())
            return Fail("kein Einstellungsspeicher unter " + file_);
        // The caller's optional keeps the opened store. The result is nullopt on success and an
        // exit status otherwise.
        store.emplace(file_, StoreOpen::ExistingOnly);
        if (!store->IsOpen())
            return Fail(WhyNotOpen(store->State()));
        return std::nullopt;
    }

    // NotAStore and Busy get their own reasons; every other state shares the generic message.
    std::string WhyNotOpen(StoreState state) const {
        switch (state) {
            case StoreState::NotAStore:
                return file_ + " ist kein Einstellungsspeicher von Zorva";
            case StoreState::Busy:
                return "der Einstellungsspeicher " + file_ +
                       " bleibt von einem anderen Programm gesperrt";
            default:
                return "der Einstellungsspeicher " + file_ + " lässt sich nicht öffnen";
        }
    }

    // On a bad name, status receives the usage exit code and the empty optional is returned, so
    // callers return status.
    std::optional<KeyName> Key(const std::string& text, int& status) {
        auto key = ParseKeyName(text);
        if (!key)
            status = Usage(CliQuoted(text) + " beginnt nicht mit HKCU, HKLM, HKCR oder HKU");
        return key;
    }

    int ListRoots() {
        std::optional<RegistryStore> store;
        if (auto failed = OpenExisting(store))
            return *failed;
        // Only the first level under each root, each printed with a trailing backslash to mark it
        // as a key.
        for (RootKey root : ALL_ROOTS)
            for (const std::string& sub : store->ListSubKeys(root, ""))
                out_ << FormatKeyName(root, sub) << "\\\n";
        return EXIT_DONE;
    }

    // Runs `use` on a key of the store as it is; when the key's name or the
    // store is unusable, the exit status says why.
    int WithKey(const std::string& keyText,
                const std::function<int(RegistryStore&, const KeyName&)>& use) {
        // Read only when Key fails.
        int status = EXIT_DONE;
        const auto key = Key(keyText, status);
        if (!key)
            return status;
        std::optional<RegistryStore> store;
        // The key name is checked before the store is opened, so a bad name is a usage error even
        // when there is no store.
        if (auto failed = OpenExisting(store))
            return *failed;
        return use(*store, *key);
    }

    int List(const std::string& keyText) {
        return WithKey(keyText, [this](RegistryStore& store, const KeyName& key) {
            // A missing key is an error, while an existing empty key lists nothing and succeeds.
            if (!store.KeyExists(key.root, key.path))
                return Fail("kein Schlüssel " + FormatKeyName(key.root, key.path));
            for (const RegistryValue& value : store.ListValues(key.root, key.path))
                out_ << ListLine(value, store.Encoding()) << '\n';
            for (const std::string& sub : store.ListSubKeys(key.root, key.path))
                out_ << sub << "\\\n";
            return EXIT_DONE;
        });
    }

    // Runs `use` on a value of the store as it is; when there is none, the
    // exit status says why.
    int WithValue(
        const std::string& keyText, const std::string& name,
        const std::function<int(RegistryStore&, const KeyName&, const RegistryValue&)>& use) {
        // name and use are captured by reference; WithKey calls the lambda before returning, while
        // both still exist.
        return WithKey(keyText, [this, &name, &use](RegistryStore& store, const KeyName& key) {
            const auto value = store.GetValue(key.root, key.path, name);
            if (!value)
                return Fail(NoValue(key, name));
            return use(store, key, *value);
        });
    }

    int Get(const std::string& keyText, const std::string& name) {
        return WithValue(keyText, name,
                         [this](RegistryStore& store, const KeyName&, const RegistryValue& value) {
                             // No newline is appended here; GetData's text goes out as it is.
                             out_ << GetData(value, store.Encoding());
                             return EXIT_DONE;
                         });
    }

    int Set(const std::string& keyText, const std::string& name, const std::string& typeText,
            const std::vector<std::string>& data) {
        int status = EXIT_DONE;
        const auto key = Key(keyText, status);
        if (!key)
            return status;
        const auto type = ParseTypeName(typeText);
        if (!type)
            return Usage("unbekannter Typ " + CliQuoted(typeText) +
                         "; möglich sind dword, sz, expand_sz, multi_sz und binary");
        // Bad data is a usage error before any file is made.
        const std::string invalid = EncodeArguments(*type, TextEncoding::Windows1252, data).error;
        if (!invalid.empty())
            return Usage(invalid);
        // The encoding argument applies when the file is created: UTF-16 for the handheld store,
        // windows-1252 otherwise.
        RegistryStore store(file_, StoreOpen::CreateIfMissing,
                            inv_.handheld ? TextEncoding::Utf16Le : TextEncoding::Windows1252);
        // A file that is not a store or stays locked is reported with its reason, and nothing is
        // written.
        if (store.State() == StoreState::NotAStore || store.State() == StoreState::Busy)
            return Fail(WhyNotOpen(store.State()) + "; nichts wurde geschrieben");
        if (!store.IsOpen())
            return Fail("der Einstellungsspeicher " + file_ +
                        " lässt sich weder anlegen noch öffnen");
        // Encodes again with the encoding the opened store reports. This pass decides the stored
        // bytes and the lossy flag; the earlier one only validated.
        const EncodedData encoded = EncodeArguments(*type, store.Encoding(), data);
        if (!store.SetValue(key->root, key->path, {name, *type, encoded.bytes}))
            return Fail("in den Einstellungsspeicher " + file_ + " lässt sich nicht schreiben");
        // The warning comes after a successful write, and the exit code stays 0.
        if (encoded.lossy)
            err_ << "zorva-reg: Warnung: Zeichen, die windows-1252 nicht kennt, wurden als '?' "
                    "gespeichert\n";
        return EXIT_DONE;
    }

    int Delete(const std::string& keyText, const std::string& name) {
        return WithValue(
            keyText, name,
            [this, &name](RegistryStore& store, const KeyName& key, const RegistryValue&) {
                if (!store.DeleteValue(key.root, key.path, name))
                    return Fail("in den Einstellungsspeicher " + file_ +
                                " lässt sich nicht schreiben");
                return EXIT_DONE;
            });
    }

    int Export() {
        std::optional<RegistryStore> store;
        if (auto failed = OpenExisting(store))
            return *failed;
        // Header lines start with ';', the comment mark of .reg files.
        out_ << "; zorva-reg: Export von " << file_ << "\n; Texte gespeichert als "
             << TextEncodingName(store->Encoding()) << '\n';
        for (RootKey root : ALL_ROOTS) {
            // Every key under each root, each as a bracketed header followed by its values.
            for (const std::string& path : store->ListAllKeys(root)) {
                out_ << "\n[" << FormatKeyName(root, path) << "]\n";
                for (const RegistryValue& value : store->ListValues(root, path))
                    out_ << ExportLine(value, store->Encoding()) << '\n';
            }
        }
        return EXIT_DONE;
    }

    // An empty name shows as (Default); "Port" shows in quotes.
    static std::string NoValue(const KeyName& key, const std::string& name) {
        const std::string shown = name.empty() ? "(Default)" : "\"" + name + "\"";
        return "kein Wert " + shown + " unter " + FormatKeyName(key.root, key.path);
    }

    Invocation inv_;
    std::string file_;
    // out_ and err_ are references, so the streams must outlive the Runner, which here lives only
    // for the call in RunZorvaReg.
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace

int RunZorvaReg(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    // Once set has its key, name and type, the rest is data, even "--help".
    const CliLine line = ParseCliLine(arguments, {{"registry", true}, {"handheld", false}},
                                      [](const std::vector<std::string>& words) {
                                          // The predicate sees the words gathered so far. Four
                                          // words mean set plus key, name and type, so in "set K N
                                          // sz --help" the last word is data.
                                          return words.size() >= 4 && words[0] == "set";
                                      });
    if (!line.error.empty())
        return UsageError(err, line.error);
    if (line.help) {
        out << HELP;
        return EXIT_DONE;
    }
    if (line.version) {
        out << CliVersionLine("zorva-reg");
        return EXIT_DONE;
    }
    Invocation inv;
    inv.handheld = line.Has("handheld");
    inv.file = line.Value("registry");
    // "--registry=" with an empty value is a usage error rather than an empty path.
    if (inv.file && inv.file->empty())
        return UsageError(err, "--registry braucht eine DATEI");
    inv.words = line.words;
    // Guards Run, which reads the first word unchecked.
    if (inv.words.empty())
        return UsageError(err, "kein Befehl");
    return Runner(std::move(inv), out, err).Run();
}

}  // namespace zorva
