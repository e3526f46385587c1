#pragma once
// The user's private folder for sockets and locks. Any thread.

#include <string>

namespace zorva {

// $XDG_RUNTIME_DIR when the session gives one of this user's, else
// /tmp/zorva-<uid>, made for the user alone. Empty when that cannot be made
// or belongs to someone else.
std::string UserRuntimeFolder();

// Makes `path` a folder only this user may enter (0700) unless it exists;
// false when it then is no folder of this user (a link counts as none).
bool MakePrivateFolder(const std::string& path);

}  // namespace zorva
