// The store's value decoding: whatever bytes a value holds under whatever
// type (a file written by another program, or damaged), the texts decode
// and zorva-reg lists, prints and exports it without reading outside the
// data. The first byte picks the type and the file's text encoding.

#include <cstdint>
#include <vector>

#include "common/RegistryStore.h"
#include "common/RegistryText.h"
#include "tools/zorva-reg/RegOutput.h"

using namespace zorva;

namespace {
const std::uint32_t TYPES[] = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ,
                               5,        11};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 0x10000)
        return 0;
    const TextEncoding encoding =
        (data[0] & 0x80) != 0 ? TextEncoding::Utf16Le : TextEncoding::Windows1252;
    RegistryValue value;
    value.name = (data[0] & 0x40) != 0 ? "ServerPort" : "";
    value.type = TYPES[data[0] % std::size(TYPES)];
    // An exact-size copy, so a read past the value's data is caught.
    value.data.assign(data + 1, data + size);

    const std::u16string text = DecodeSzData(encoding, value.data);
    if (text.find(u'\0') != std::u16string::npos)
        __builtin_trap();
    for (const std::u16string& s : DecodeMultiSzData(encoding, value.data)) {
        if (s.empty())
            __builtin_trap();
    }
    const std::string line = ListLine(value, encoding);
    const std::string exported = ExportLine(value, encoding);
    // One line each: a value that breaks the line would forge the next one.
    if (line.find('\n') != std::string::npos || exported.find('\n') != std::string::npos)
        __builtin_trap();
    if (GetData(value, encoding).empty() && value.type != REG_MULTI_SZ)
        __builtin_trap();
    return 0;
}
