#pragma once
// The pairing address as a QR code (libqrencode), as an SVG for the page
// and as modules for the settings dialog to paint. Pure functions; any
// thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct QrModules {
    int size = 0;            // modules per side, without the quiet zone
    std::vector<bool> dark;  // row by row, size * size

    bool IsDark(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

// Modules for `text` at error correction level M; nullopt when it does not
// fit a QR code.
std::optional<QrModules> EncodeQr(std::string_view text);

// The modules as a black-on-white SVG with the 4-module quiet zone.
std::string QrSvg(const QrModules& modules);

// "http://<host>/#<token>": what a phone opens to pair. `host` carries the
// port unless it is 80. The token is in the fragment, which a browser never
// sends to the server.
std::string PairingUrl(std::string_view host, std::string_view token);

}  // namespace zorva
