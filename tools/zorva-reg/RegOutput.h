#pragma once
// How zorva-reg shows values: one-line listings, bare data for `get`, and
// the .reg-style lines of `export`. Texts come out as UTF-8, converted from
// the store's own encoding. Pure functions.

#include <cstdint>
#include <string>

#include "common/RegistryStore.h"

namespace zorva {

// REG_SZ, REG_DWORD, ...; unknown codes as REG_TYPE_<n>.
std::string TypeName(std::uint32_t type);

// The data on one line: numbers in decimal, texts with control characters
// escaped, multi_sz strings joined by "\0", anything else as hex bytes.
std::string ListData(const RegistryValue& value, TextEncoding encoding);

// `NAME<TAB>TYPE<TAB>DATA`, the default value named (Default).
std::string ListLine(const RegistryValue& value, TextEncoding encoding);

// The data alone as `get` prints it, with a final newline: texts as they
// are, multi_sz one string per line.
std::string GetData(const RegistryValue& value, TextEncoding encoding);

// `"name"=...` or `@=...` in .reg style. Data that is not exactly what the
// text form would write back (no terminator, bytes after it, a DWORD of
// another size) is written as hex(type) so that nothing is lost.
std::string ExportLine(const RegistryValue& value, TextEncoding encoding);

}  // namespace zorva
