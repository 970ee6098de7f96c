// Finishes an AVI file whose writer died or failed before closing it: the frames that
// reached the file whole are kept, anything after the last of them is cut, and the index and
// the sizes and frame counts of the header are written as a finished file has them.
#pragma once

#include "platform/video/FrameRate.h"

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
    // Why a file that may hold frames was not finished: the error number of the call that
    // failed, EFBIG for a file too large for an AVI index.
    int error = 0;
};

// What a repair does when the finished file does not fit: the disk is full, or the file is
// at the process's size limit.
enum class AviRepairRoom
{
    Wait, // leave the file as it is, for a later try with more room
    DropFrames, // give up frames from the end, one at a time, until the index fits
};

// Repairs the file at `path` in place. A file that is no AVI, whose header is not whole, or
// that holds no whole frame is left as it is, with ok false; so is one that cannot be
// opened, is too large for an AVI index, or whose finishing writes fail (with DropFrames,
// one whose writes fail for another reason than room, or that has no frame left to drop).
AviRepairResult RepairAvi(
    const std::filesystem::path& path, AviRepairRoom room = AviRepairRoom::Wait);
// The same for a regular file already open for reading and writing; the descriptor stays
// the caller's (and with it any lock the caller holds on the file).
AviRepairResult RepairAvi(int fd, AviRepairRoom room = AviRepairRoom::Wait);

// Writes `rate` into the finished AVI file at `path` wherever its header keeps the video's
// rate: the main header's microseconds per frame and the video stream's scale and rate. The
// file's size and frames stay as they are. False when the file is no AVI with a video stream
// or the header could not be written.
bool SetAviFrameRate(const std::filesystem::path& path, FrameRate rate);

} // namespace video
