#include "tools/zorva-reg/RegCommands.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <optional>

#include "common/RegistryStore.h"
#include "tools/zorva-reg/RegInput.h"
#include "tools/zorva-reg/RegKeyName.h"
#include "tools/zorva-reg/RegOutput.h"

namespace zorva {
namespace {

constexpr const char* HELP = R"(Usage: zorva-reg [OPTIONS] COMMAND [ARGUMENTS]

Reads and writes Zorva's settings store, the stand-in for a machine's registry.

Commands:
  list [KEY]                 the values of KEY, one per line as
                             NAME<TAB>TYPE<TAB>DATA, then its sub-keys, one per
                             line ending in a backslash; without KEY the top
                             keys of every root, as ROOT\Key\
  get KEY NAME               the data alone: numbers in decimal, texts as they
                             are, REG_MULTI_SZ one string per line, other data
                             as hex bytes
  set KEY NAME TYPE DATA...  store a value, creating KEY and the keys above it
  delete KEY NAME            remove a value
  export                     every key and value as text in the style of a
                             .reg file

KEY is ROOT\PATH, ROOT one of HKCU, HKLM, HKCR, HKU or HKEY_CURRENT_USER,
HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS; quote it for the shell:
  zorva-reg get 'HKCU\Software\Oskavel\Zorva' RemotePort
Keys and names match without regard to case. NAME "" is the key's default
value, listed as (Default).

TYPE and DATA of set (TYPE also as REG_DWORD, REG_SZ, ..., in any case):
  dword      one number from 0 to 4294967295, decimal or 0x hex
  sz         one text
  expand_sz  one text
  multi_sz   each string a DATA argument of its own (none: an empty list):
             zorva-reg set KEY Hosts multi_sz pc1 pc2 'pc 3'
  binary     hex bytes, such as "01 02 ff" or 0102ff

Options:
  --registry FILE  the store file (default: $ZORVA_REGISTRY, else
                   $XDG_CONFIG_HOME/zorva/registry.db)
  --handheld       the handheld client's store (handheld.db instead of
                   registry.db); a file it creates keeps texts in UTF-16
  --               no options after this (for data that starts with --)
  -h, --help       show this help
  --version        show the version

Texts are read and printed as UTF-8; the store keeps them as the programs
that use it do (windows-1252 on the PC, UTF-16 on the handheld).

Exit status: 0 done, 1 no such key or value or the store failed, 2 usage error.
)";

int UsageError(std::ostream& err, const std::string& message) {
    err << "zorva-reg: " << message << "\nTry 'zorva-reg --help'.\n";
    return EXIT_USAGE;
}

struct Invocation {
    std::optional<std::string> file;
    bool handheld = false;
    std::vector<std::string> words;  // the command and its arguments
};

class Runner {
public:
    Runner(Invocation invocation, std::ostream& out, std::ostream& err)
        : inv_(std::move(invocation)), out_(out), err_(err) {
        file_ = inv_.file ? *inv_.file : DefaultRegistryPath(inv_.handheld);
    }

    int Run() {
        const std::string command = inv_.words.front();
        const std::vector<std::string> args(inv_.words.begin() + 1, inv_.words.end());
        for (const std::string& arg : args)
            if (!IsUtf8(arg))
                return Usage("arguments must be UTF-8 text");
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
        for (const char* known : {"list", "get", "set", "delete", "export"})
            if (command == known)
                return Usage("wrong number of arguments for " + command);
        return Usage("unknown command '" + command + "'");
    }

private:
    int Usage(const std::string& message) { return UsageError(err_, message); }

    int Fail(const std::string& message) {
        err_ << "zorva-reg: " << message << '\n';
        return EXIT_FAILED;
    }

    bool FileExists() const {
        struct stat info {};
        return stat(file_.c_str(), &info) == 0;
    }

    // For the reading commands: the store as it is, or a message why not.
    std::optional<int> OpenExisting(std::optional<RegistryStore>& store) {
        if (!FileExists())
            return Fail("no settings store at " + file_);
        store.emplace(file_, StoreOpen::ExistingOnly);
        if (!store->IsOpen())
            return Fail(WhyNotOpen(store->State()));
        return std::nullopt;
    }

    std::string WhyNotOpen(StoreState state) const {
        switch (state) {
            case StoreState::NotAStore:
                return file_ + " is not a Zorva settings store";
            case StoreState::Busy:
                return "the settings store " + file_ + " stays locked by another program";
            default:
                return "cannot open the settings store " + file_;
        }
    }

    std::optional<KeyName> Key(const std::string& text, int& status) {
        auto key = ParseKeyName(text);
        if (!key)
            status = Usage("'" + text + "' does not start with HKCU, HKLM, HKCR or HKU");
        return key;
    }

    int ListRoots() {
        std::optional<RegistryStore> store;
        if (auto failed = OpenExisting(store))
            return *failed;
        for (RootKey root : ALL_ROOTS)
            for (const std::string& sub : store->ListSubKeys(root, ""))
                out_ << FormatKeyName(root, sub) << "\\\n";
        return EXIT_DONE;
    }

    // Runs `use` on a key of the store as it is; when the key's name or the
    // store is unusable, the exit status says why.
    int WithKey(const std::string& keyText,
                const std::function<int(RegistryStore&, const KeyName&)>& use) {
        int status = EXIT_DONE;
        const auto key = Key(keyText, status);
        if (!key)
            return status;
        std::optional<RegistryStore> store;
        if (auto failed = OpenExisting(store))
            return *failed;
        return use(*store, *key);
    }

    int List(const std::string& keyText) {
        return WithKey(keyText, [this](RegistryStore& store, const KeyName& key) {
            if (!store.KeyExists(key.root, key.path))
                return Fail("no key " + FormatKeyName(key.root, key.path));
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
            return Usage("unknown type '" + typeText +
                         "'; use dword, sz, expand_sz, multi_sz or binary");
        // Bad data is a usage error before any file is made.
        const std::string invalid = EncodeArguments(*type, TextEncoding::Windows1252, data).error;
        if (!invalid.empty())
            return Usage(invalid);
        RegistryStore store(file_, StoreOpen::CreateIfMissing,
                            inv_.handheld ? TextEncoding::Utf16Le : TextEncoding::Windows1252);
        if (store.State() == StoreState::NotAStore || store.State() == StoreState::Busy)
            return Fail(WhyNotOpen(store.State()) + "; nothing was written");
        if (!store.IsOpen())
            return Fail("cannot create or open the settings store " + file_);
        const EncodedData encoded = EncodeArguments(*type, store.Encoding(), data);
        if (!store.SetValue(key->root, key->path, {name, *type, encoded.bytes}))
            return Fail("cannot write to the settings store " + file_);
        if (encoded.lossy)
            err_ << "zorva-reg: warning: characters that windows-1252 cannot hold were stored "
                    "as '?'\n";
        return EXIT_DONE;
    }

    int Delete(const std::string& keyText, const std::string& name) {
        return WithValue(
            keyText, name,
            [this, &name](RegistryStore& store, const KeyName& key, const RegistryValue&) {
                if (!store.DeleteValue(key.root, key.path, name))
                    return Fail("cannot write to the settings store " + file_);
                return EXIT_DONE;
            });
    }

    int Export() {
        std::optional<RegistryStore> store;
        if (auto failed = OpenExisting(store))
            return *failed;
        out_ << "; zorva-reg export of " << file_ << "\n; texts stored as "
             << TextEncodingName(store->Encoding()) << '\n';
        for (RootKey root : ALL_ROOTS) {
            for (const std::string& path : store->ListAllKeys(root)) {
                out_ << "\n[" << FormatKeyName(root, path) << "]\n";
                for (const RegistryValue& value : store->ListValues(root, path))
                    out_ << ExportLine(value, store->Encoding()) << '\n';
            }
        }
        return EXIT_DONE;
    }

    static std::string NoValue(const KeyName& key, const std::string& name) {
        const std::string shown = name.empty() ? "(Default)" : "\"" + name + "\"";
        return "no value " + shown + " under " + FormatKeyName(key.root, key.path);
    }

    Invocation inv_;
    std::string file_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace

int RunZorvaReg(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Invocation inv;
    bool optionsDone = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (optionsDone || arg.size() < 2 || arg[0] != '-' || (arg[1] != '-' && arg != "-h")) {
            inv.words.push_back(arg);  // "-1" and "-" are data, not options
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "-h" || arg == "--help") {
            out << HELP;
            return EXIT_DONE;
        } else if (arg == "--version") {
            out << "zorva-reg " << ZORVA_VERSION << '\n';
            return EXIT_DONE;
        } else if (arg == "--handheld") {
            inv.handheld = true;
        } else if (arg == "--registry" || arg.rfind("--registry=", 0) == 0) {
            if (arg == "--registry" && i + 1 == arguments.size())
                return UsageError(err, "--registry needs a FILE");
            inv.file = arg == "--registry" ? arguments[++i] : arg.substr(11);
            if (inv.file->empty())
                return UsageError(err, "--registry needs a FILE");
        } else {
            return UsageError(err, "unknown option '" + arg + "'");
        }
    }
    if (inv.words.empty())
        return UsageError(err, "no command given");
    return Runner(std::move(inv), out, err).Run();
}

}  // namespace zorva
