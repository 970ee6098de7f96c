// What an AVI file's header says about its video, learnt without decoding a frame: the
// stand-in for the video-file interface's open and file information, as the thumbnail
// list needs them.
//
// Every size in the file is checked against the file's own length before it is used, and
// only the header list ('hdrl') is ever read into memory, so a forged size can neither make
// the probe read past the end nor allocate more than the file holds. Nothing is written.
// Any thread may probe; the probe keeps no state.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace video {

// The header list is a few kilobytes in practice; a larger one is taken as damage.
inline constexpr std::uint32_t kMaxHeaderListBytes = 1u << 20;

enum class AviProbeStatus
{
    Ok,
    CannotOpen, // missing, unreadable or not a regular file
    NotAvi, // no RIFF 'AVI ' form
    Truncated, // the file ends inside the header
    BadHeader, // no 'avih', or sizes that contradict each other
    NoVideoStream, // the header lists no 'vids' stream
};

struct AviInfo
{
    int width = 0; // frame size, from 'avih' (or the video format when 'avih' leaves it 0)
    int height = 0;
    std::uint32_t frameCount = 0; // the video stream's length, else the file's total
    std::uint32_t microSecPerFrame = 0;
    std::uint32_t streamCount = 0;
    std::uint32_t handler = 0; // the video stream's codec ('DIB ', 'MJPG', ...), as stored
    std::uint32_t compression = 0; // biCompression of its format (0 = uncompressed)
    std::uint16_t bitCount = 0;
};

struct AviProbeResult
{
    AviProbeStatus status = AviProbeStatus::CannotOpen;
    AviInfo info;
    // Bytes of the header list the probe held in memory (never more than the file).
    std::uint32_t headerBytes = 0;
    bool Ok() const { return status == AviProbeStatus::Ok; }
};

// Reads only the RIFF header and the header list of the file at `path`.
AviProbeResult ProbeAviFile(const std::string& path);
// The same rules over bytes already in memory (the fuzz target's entry).
AviProbeResult ProbeAvi(std::span<const std::uint8_t> data);

// A four-character code as AVI stores it: the first character in the lowest byte.
constexpr std::uint32_t MakeFourCc(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | (std::uint32_t(std::uint8_t(b)) << 8)
        | (std::uint32_t(std::uint8_t(c)) << 16) | (std::uint32_t(std::uint8_t(d)) << 24);
}

} // namespace video
