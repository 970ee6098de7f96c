// Fuzzes the driver's MJPEG decoder: both Huffman paths agree on every input, and a refused
// frame leaves the destination untouched.
#include "mjpeg/MjpegDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Large enough for the corpus frames, small enough for fast runs.
constexpr int kFrameWidth = 96;
constexpr int kFrameHeight = 64;
constexpr std::uint8_t kSentinel = 0xA5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> sample(data, size);
    const auto bytes
        = static_cast<std::size_t>(MjpegDecoder::OutputStride(kFrameWidth)) * kFrameHeight;
    std::vector<std::uint8_t> fast(bytes, kSentinel);
    std::vector<std::uint8_t> plain(bytes, kSentinel);

    MjpegDecoder lookup(MjpegDecoder::HuffmanPath::Lookup);
    MjpegDecoder bitByBit(MjpegDecoder::HuffmanPath::BitByBit);
    const int fastResult = lookup.DecodeMjpeg(sample, kFrameWidth, kFrameHeight, fast);
    const int plainResult = bitByBit.DecodeMjpeg(sample, kFrameWidth, kFrameHeight, plain);

    if (fastResult != MjpegDecoder::kOk && fastResult != MjpegDecoder::kError)
        std::abort();
    if (fastResult != plainResult || fast != plain)
        std::abort();
    if (fastResult != MjpegDecoder::kOk
        && !std::all_of(fast.begin(), fast.end(), [](std::uint8_t b) { return b == kSentinel; }))
        std::abort();
    return 0;
}
