#pragma once
// Opening a web address with the desktop's handler, behind an interface so
// tests can see what would be opened. Called on the user-interface thread.

#include <string>

namespace zorva {

// The maker's donation page, opened by the about box's "Spenden" button.
inline constexpr const char* DONATION_PAGE_URL = "https://oskavel.example/zorva/spenden";

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool Open(const std::string& url) = 0;
};

// QDesktopServices::openUrl.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool Open(const std::string& url) override;
};

}  // namespace zorva
