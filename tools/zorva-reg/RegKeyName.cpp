/*
 * Converts between administrator-typed key names and a root plus path, using the ROOTS table for
 * both directions. ParseKeyName folds the part before the first backslash and matches it against
 * each root's short spelling as written and its folded long spelling; RootName and FormatKeyName
 * go back from a RootKey to the long spelling.
 */
#include "tools/zorva-reg/RegKeyName.h"

#include "common/RegistryNames.h"

namespace zorva {
namespace {

// One row per root: the enum value and both accepted spellings, the long one also being what
// RootName prints.
struct RootSpelling {
    RootKey root;
    std::string_view shortName;
    std::string_view longName;
};

constexpr RootSpelling ROOTS[] = {
    {RootKey::HKEY_CLASSES_ROOT, "hkcr", "HKEY_CLASSES_ROOT"},
    {RootKey::HKEY_CURRENT_USER, "hkcu", "HKEY_CURRENT_USER"},
    {RootKey::HKEY_LOCAL_MACHINE, "hklm", "HKEY_LOCAL_MACHINE"},
    {RootKey::HKEY_USERS, "hku", "HKEY_USERS"},
};

}  // namespace

std::optional<KeyName> ParseKeyName(std::string_view text) {
    // With no backslash, slash is npos, substr takes the whole text as the root, and the path
    // stays empty: "hkcu" names HKEY_CURRENT_USER itself.
    const std::size_t slash = text.find('\\');
    const std::string root = FoldName(text.substr(0, slash));
    for (const RootSpelling& spelling : ROOTS) {
        if (root == spelling.shortName || root == FoldName(spelling.longName)) {
            KeyName name;
            name.root = spelling.root;
            // Only the part after the first backslash goes to NormalizeKeyPath, so "HKCU\Software"
            // gives path "Software".
            if (slash != std::string_view::npos)
                name.path = NormalizeKeyPath(text.substr(slash + 1));
            return name;
        }
    }
    return std::nullopt;
}

std::string_view RootName(RootKey root) {
    for (const RootSpelling& spelling : ROOTS)
        if (spelling.root == root)
            return spelling.longName;
    // Reached only for a RootKey that has no row in ROOTS.
    return "HKEY_UNKNOWN";
}

std::string FormatKeyName(RootKey root, std::string_view path) {
    std::string name(RootName(root));
    if (!path.empty()) {
        name += '\\';
        name += path;
    }
    return name;
}

}  // namespace zorva
