#pragma once
// A settings store in memory that logs every read and write and can refuse
// writes, for the client's dialogs. Names match without regard to case, as
// in the real store. Test thread only.

#include <QString>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "client/ui/ClientSettingsStore.h"
#include "protocol/AnsiText.h"

namespace zorva::test {

class MemorySettingsStore : public ClientSettingsStore {
public:
    std::uint32_t ReadDword(const std::u16string& name, std::uint32_t defaultValue) const override {
        log.push_back("read " + Utf16ToUtf8(name));
        const auto found = dwords.find(Key(name));
        return found == dwords.end() ? defaultValue : found->second;
    }
    std::u16string ReadString(const std::u16string& name,
                              const std::u16string& defaultValue) const override {
        log.push_back("read " + Utf16ToUtf8(name));
        const auto found = texts.find(Key(name));
        return found == texts.end() ? defaultValue : found->second;
    }
    bool WriteDword(const std::u16string& name, std::uint32_t value) override {
        if (refused.count(Key(name)) != 0) {
            return false;
        }
        log.push_back("write " + Utf16ToUtf8(name) + "=" + std::to_string(value));
        dwords[Key(name)] = value;
        return true;
    }
    bool WriteString(const std::u16string& name, const std::u16string& text) override {
        if (refused.count(Key(name)) != 0) {
            return false;
        }
        log.push_back("write " + Utf16ToUtf8(name) + "=" + Utf16ToUtf8(text));
        texts[Key(name)] = text;
        return true;
    }

    // Only the writes of the log.
    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        for (const std::string& line : log) {
            if (line.rfind("write ", 0) == 0) {
                writes.push_back(line);
            }
        }
        return writes;
    }

    static std::u16string Key(const std::u16string& name) {
        return QString::fromStdU16String(name).toLower().toStdU16String();
    }

    std::map<std::u16string, std::uint32_t> dwords;  // by Key()
    std::map<std::u16string, std::u16string> texts;  // by Key()
    std::set<std::u16string> refused;                // by Key()
    mutable std::vector<std::string> log;
};

}  // namespace zorva::test
