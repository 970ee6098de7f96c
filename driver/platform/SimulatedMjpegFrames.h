// MJPEG frames as USB cameras send them, made with libjpeg-turbo from a synthetic natural
// picture: the simulated camera's compressed stream, and the decoder tests' fixtures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ostrelin::platform {

enum class MjpegChroma
{
    Yuv420,
    Yuv422,
    Yuv444,
    Grey,
};

struct CameraFrameOptions
{
    int width = 64;
    int height = 48;
    MjpegChroma chroma = MjpegChroma::Yuv422;
    int quality = 85;
    int restartInterval = 0; // MCUs between restart markers, 0 for none
    bool keepHuffmanTables = false; // cameras leave them out and rely on the standard ones
    bool addAppSegments = true; // an APP0 "AVI1" block and an APP2 block, as cameras add
};

// Smooth gradients, a soft round stain, hard-edged bars and fine noise; deterministic.
// RGB, top row first, rows packed.
std::vector<std::uint8_t> NaturalPictureRgb(int width, int height);

// Baseline JPEG as libjpeg-turbo writes it (standard Huffman tables, JFIF header); empty when
// libjpeg-turbo refuses.
std::vector<std::uint8_t> EncodeWithLibjpeg(std::span<const std::uint8_t> rgb, int width,
    int height, MjpegChroma chroma, int quality, int restartInterval);

// The frame of `options`: the natural picture encoded, then rewritten as a camera sends it.
std::vector<std::uint8_t> MakeCameraFrame(const CameraFrameOptions& options);

// Segment surgery. Offsets are those of the marker's 0xFF byte.
std::vector<std::uint8_t> StripHuffmanTables(std::span<const std::uint8_t> jpeg);
std::vector<std::uint8_t> InsertSegmentAfterSoi(
    std::span<const std::uint8_t> jpeg, std::uint8_t marker, std::span<const std::uint8_t> payload);
// Offset of the first segment with this marker before the scan data, or npos.
std::size_t FindMarker(std::span<const std::uint8_t> jpeg, std::uint8_t marker);
// Offset of the first entropy-coded byte (behind the scan header).
std::size_t ScanDataOffset(std::span<const std::uint8_t> jpeg);

// Faults on request.
std::vector<std::uint8_t> Truncated(std::span<const std::uint8_t> frame, std::size_t keepBytes);
std::vector<std::uint8_t> Corrupted(
    std::span<const std::uint8_t> frame, std::size_t offset, std::uint8_t xorMask);

} // namespace ostrelin::platform
