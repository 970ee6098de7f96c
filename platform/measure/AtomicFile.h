// Writes a whole file through a temporary name in the same folder and a rename, so a
// reader never sees half a file and a failed write leaves the old one (Qt-free).
#pragma once

#include <filesystem>
#include <string_view>

namespace measure {

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace measure
