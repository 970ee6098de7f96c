// A temporary file beside a save's target, for writing a picture and renaming it into
// place.
#pragma once

#include <string>

namespace imagekit {

// Creates a new file next to `path` under a fresh name, with O_EXCL so that no existing
// file or link is ever opened, and with mode 0666 so the process's umask gives it the
// permissions of any other new file (mkstemp would make it private, and reading the
// umask means setting it, which races with other threads). Returns the descriptor and
// puts the name in `temp`; -1 with errno set when the folder takes no new file.
int CreateSiblingFile(const std::string& path, std::string& temp);

} // namespace imagekit
