/*
 * Turns text into QR modules with libqrencode, draws those modules as one SVG path inside a white
 * square with a quiet zone, and builds the URL that the code carries.
 */
#include "web/PairingQr.h"

#include <qrencode.h>

#include <memory>

namespace zorva {

namespace {
constexpr int QUIET_ZONE = 4;
}

std::optional<QrModules> EncodeQr(std::string_view text) {
    // The copy gives the C function a NUL-terminated string, which a string_view does not promise.
    const std::string copy(text);
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(copy.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return std::nullopt;
    QrModules modules;
    modules.size = code->width;
    modules.dark.resize(static_cast<std::size_t>(code->width * code->width));
    for (std::size_t i = 0; i < modules.dark.size(); ++i)
        modules.dark[i] = (code->data[i] & 1) != 0;
    return modules;
}

std::string QrSvg(const QrModules& modules) {
    // Example: a 21-module code gives a viewBox side of 21 + 8 = 29.
    const std::string side = std::to_string(modules.size + 2 * QUIET_ZONE);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + side + " " +
                      side + "\" shape-rendering=\"crispEdges\"><rect width=\"" + side +
                      "\" height=\"" + side + "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
    for (int y = 0; y < modules.size; ++y) {
        for (int x = 0; x < modules.size; ++x) {
            if (modules.IsDark(x, y))
                svg += "M" + std::to_string(x + QUIET_ZONE) + " " + std::to_string(y + QUIET_ZONE) +
                       "h1v1h-1z";
        }
    }
    svg += "\"/></svg>";
    return svg;
}

std::string PairingUrl(std::string_view host, std::string_view token) {
    return "http://" + std::string(host) + "/#" + std::string(token);
}

}  // namespace zorva
