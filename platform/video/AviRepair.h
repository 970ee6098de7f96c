// Finishes an AVI file whose writer died before closing it: the frames that reached the
// file whole are kept, anything after the last of them is cut, and the index and the
// sizes and frame counts of the header are written as a finished file has them.
#pragma once

#include <cstdint>
#include <filesystem>

namespace video {

struct AviRepairResult
{
    bool ok = false; // the file is a finished AVI now
    std::uint32_t frames = 0; // whole frames kept
    // The file was read and holds nothing to keep: no AVI, its header not whole, or no
    // whole frame. A file that could not be read or finished is never so marked.
    bool nothingToKeep = false;
};

// Repairs the file at `path` in place. A file that is no AVI, whose header is not whole, or
// that holds no whole frame is left as it is, with ok false; so is one that cannot be
// opened, is too large for an AVI index, or whose finishing writes fail.
AviRepairResult RepairAvi(const std::filesystem::path& path);

} // namespace video
