// Files built byte by byte for the decode budget's tests: valid pictures too large to build
// through the picture object, and headers that claim far more than their data holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace imagekit_test {

using Bytes = std::vector<std::uint8_t>;

// A PNG of the given header whose rows come from row(y, bytes) (the packed samples of row y,
// without the filter byte). Only the first `rows` rows are compressed when rows >= 0: the
// file then claims more than its data holds.
Bytes MakePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
    const std::function<void(std::uint32_t y, std::uint8_t* bytes)>& row, int rows = -1);

// Appends one chunk with its length and CRC to a PNG or MNG stream.
void PutChunk(Bytes& out, const char* type, const Bytes& body);

// An MNG whose frame (width x height) holds the chunks of `png` (its signature dropped);
// extra chunks, given whole, come between the frame header and the picture.
Bytes WrapInMng(
    const Bytes& png, std::uint32_t width, std::uint32_t height, const Bytes& extraChunks = {});

// A JPEG 2000 code stream of one 8-bit grey component whose every code-block is empty (a
// flat mid-grey picture), tiled as asked, with `levels` wavelet levels and `layers` quality
// layers: about 100 bytes whatever its size, with one layer.
Bytes MakeEmptyCodestream(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth,
    std::uint32_t tileHeight, int levels = 5, int layers = 1);

// The code stream inside a JP2 file whose header box states width x height.
Bytes WrapInJp2(const Bytes& codestream, std::uint32_t width, std::uint32_t height);

// Reads a whole file.
Bytes ReadFile(const std::string& path);

} // namespace imagekit_test
