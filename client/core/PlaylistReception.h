#pragma once
// Reads a playlist stream after its PKT_PLAYLIST_BEGIN header. Called on the
// receive thread only.

#include <string>
#include <vector>

namespace zorva {

class StreamReader;

// Entries in stream order, up to PKT_PLAYLIST_END, any other code or a
// broken connection. An entry of length 0 is an empty entry; one cut short
// by a failed read is left out; one longer than 2047 bytes is read whole
// and cut to 2047.
std::vector<std::u16string> ReceivePlaylist(StreamReader& reader);

}  // namespace zorva
