#pragma once
// Eight-bit text from tags and lists, which carry no word on their encoding.
// Free functions; any thread.

#include <string>
#include <string_view>

namespace zorva {

// UTF-8 as it stands when it is valid UTF-8, else read as windows-1252 (what
// Windows programs write). Returns UTF-8.
std::string DecodeEightBitText(std::string_view bytes);

// The same for a fixed-size field (ID3v1's 30 bytes), NUL padding included:
// a UTF-8 text that filled the field and was cut inside its last character
// is UTF-8 without that character. A lone lead byte at the end of otherwise
// plain ASCII stays windows-1252 ("Caf\xE9" is "Café", not "Caf").
std::string DecodeFieldText(std::string_view field);

// Makes TagLib read RIFF INFO, ID3v1 and ID3v2's Latin-1 frames through
// DecodeEightBitText. Idempotent and thread-safe; call before reading tags.
void InstallTagTextDecoders();

}  // namespace zorva
