#pragma once
// The values under HKEY_CURRENT_USER\Software\Oskavel\Zorva of the
// handheld's store, as the client's dialogs read and write them. Reads with
// a default never fail; writes say whether the value was stored. Used on the
// user-interface thread.

#include <cstdint>
#include <string>

namespace zorva {

// What the dialogs say when the store did not take a value.
inline constexpr char MSG_SETTINGS_NOT_SAVED[] =
    "Die Einstellungen konnten nicht gespeichert werden.";

class ClientSettingsStore {
public:
    virtual ~ClientSettingsStore() = default;
    virtual std::uint32_t ReadDword(const std::u16string& name,
                                    std::uint32_t defaultValue) const = 0;
    virtual std::u16string ReadString(const std::u16string& name,
                                      const std::u16string& defaultValue) const = 0;
    virtual bool WriteDword(const std::u16string& name, std::uint32_t value) = 0;
    virtual bool WriteString(const std::u16string& name, const std::u16string& text) = 0;
};

// The real store, through CSettingsKey.
class SettingsKeyStore : public ClientSettingsStore {
public:
    std::uint32_t ReadDword(const std::u16string& name, std::uint32_t defaultValue) const override;
    std::u16string ReadString(const std::u16string& name,
                              const std::u16string& defaultValue) const override;
    bool WriteDword(const std::u16string& name, std::uint32_t value) override;
    bool WriteString(const std::u16string& name, const std::u16string& text) override;
};

}  // namespace zorva
