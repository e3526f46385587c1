#pragma once
// The page's files, embedded as Qt resources: nothing outside them is ever
// served. Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace zorva {

struct PageFile {
    std::string contentType;
    std::string body;
};

// The file for a request path ("/" is the page itself); nullopt for every
// path that is not exactly one of the embedded files.
std::optional<PageFile> FindPageFile(std::string_view path);

}  // namespace zorva
