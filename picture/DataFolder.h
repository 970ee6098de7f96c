// The program's per-user data folder: picture notes, the ruler settings and the live
// measurement canvas live there.
#pragma once

#include <string>

// "<the user's data folder>/<program title>/", created when missing (with the user's data
// folder itself). When a file stands in its place the user is told, once per run, and
// the path is returned all the same (writes into it then fail quietly).
std::string PrepareDataFolder();
// The same path ending in '/', without creating anything.
std::string DataFolderPath();
