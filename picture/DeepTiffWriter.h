// Uncompressed big-endian RGB TIFF files of 8 or 16 bits per sample, written through
// libtiff, for pictures that came from files deeper than 8 bits per sample.
#pragma once

#include <cstdint>
#include <string>

class CxImage;
namespace files {
class AtomicFile;
}

namespace picture {

// Writes `picture` (24-bit) with 16 bits per sample (value x 256) when it came from a file
// of 48 bits per pixel, else with 8 bits per sample. The file appears only when it was
// written whole. The picture is not changed.
bool SaveTiffDeep(const std::string& path, const CxImage& picture);
// The same file written into `file`, begun by the caller, who gives it its name.
bool WriteTiffDeep(files::AtomicFile& file, const CxImage& picture);

// Results of the writers below: 0 written, 1 a row or the final rename failed, 2 the file
// could not be opened.
inline constexpr int kTiffWritten = 0;
inline constexpr int kTiffWriteFailed = 1;
inline constexpr int kTiffOpenFailed = 2;

// width x height x 3 samples, top row first, red, green, blue.
int WriteTiff16(const std::string& path, int width, int height, const std::uint16_t* samples);
// A 24-bit pixel area as a BMP holds it: rows bottom-up, blue, green, red, each row padded
// to a multiple of 4 bytes. Written with 8 bits per sample.
int WriteTiffDib(const std::string& path, int width, int height, const std::uint8_t* pixels);

// Reverses the order of the 4-byte-aligned rows of a pixel area in place. 0, or -1 for a
// depth other than 1, 2, 4, 8, 16, 24 or 48.
int FlipDibRows(int width, int height, int bitsPerPixel, std::uint8_t* rows);
void FlipRows24(std::uint8_t* rows, int width, int height);

} // namespace picture
