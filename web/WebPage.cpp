/*
 * Serves the page's files from the embedded Qt resources by looking up an exact request path in a
 * fixed table that gives each path its resource name and content type. The resource bundle is
 * registered once, on the first lookup, so the first call from any thread finds the files in
 * place.
 */
#include "web/WebPage.h"

#include <QFile>
#include <array>
#include <mutex>

// Q_INIT_RESOURCE has to be used outside any namespace, so it sits in this free function and not
// inside zorva.
static void InitPageResources() {
    Q_INIT_RESOURCE(web_page);
}

namespace zorva {

namespace {

struct Entry {
    std::string_view path;
    const char* resource;
    const char* contentType;
};

// Matching is exact and case-sensitive, so "/index.html" or "/app.js?x" is not served.
constexpr std::array<Entry, 8> FILES{{
    {"/", ":/web/index.html", "text/html; charset=utf-8"},
    {"/app.css", ":/web/app.css", "text/css; charset=utf-8"},
    {"/app.js", ":/web/app.js", "text/javascript; charset=utf-8"},
    {"/manifest.webmanifest", ":/web/manifest.webmanifest", "application/manifest+json"},
    {"/icon.svg", ":/web/icon.svg", "image/svg+xml"},
    {"/cover.svg", ":/web/cover.svg", "image/svg+xml"},
    {"/icon-192.png", ":/web/icon-192.png", "image/png"},
    {"/icon-512.png", ":/web/icon-512.png", "image/png"},
}};

}  // namespace

std::optional<PageFile> FindPageFile(std::string_view path) {
    static std::once_flag loaded;
    // call_once runs the registration once even when several threads make their first lookup
    // together.
    std::call_once(loaded, InitPageResources);
    for (const Entry& entry : FILES) {
        if (path != entry.path)
            continue;
        QFile file(QString::fromLatin1(entry.resource));
        // A listed path whose resource cannot be opened is answered like an unknown one.
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return PageFile{entry.contentType, file.readAll().toStdString()};
    }
    return std::nullopt;
}

}  // namespace zorva
