#pragma once
// Eight-bit text from tags and lists, which carry no word on their encoding.
// Free functions; any thread.

#include <string>
#include <string_view>

namespace zorva {

bool IsValidUtf8(std::string_view text);

// UTF-8 as it stands when it is valid UTF-8, else read as windows-1252 (what
// Windows programs write). Returns UTF-8.
std::string DecodeEightBitText(std::string_view bytes);

// Makes TagLib read RIFF INFO, ID3v1 and ID3v2's Latin-1 frames through
// DecodeEightBitText. Idempotent and thread-safe; call before reading tags.
void InstallTagTextDecoders();

}  // namespace zorva
