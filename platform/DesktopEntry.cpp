/*
 * Escapes and unescapes desktop entry strings, and builds a quoted Exec= value by applying the
 * quoting first and the general escaping second.
 */
#include "platform/DesktopEntry.h"

namespace zorva {

std::string EscapeDesktopString(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UnescapeDesktopString(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the end is copied unchanged.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string DesktopExecValue(const std::string& programPath) {
    std::string quoted = "\"";
    for (char c : programPath) {
        // Inside the double quotes, '"', '`', '$' and '\' get a backslash: /a$b becomes "/a\$b",
        // and the general escape then doubles that backslash to give "/a\\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EscapeDesktopString(quoted);
}

}  // namespace zorva
