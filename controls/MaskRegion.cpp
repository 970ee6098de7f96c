// Window regions cut from mask bitmaps.
#include "controls/MaskRegion.h"

std::vector<MaskRun> MaskRunsFromPixels(
    std::span<const std::uint32_t> pixels, int width, int height, std::uint32_t transparent)
{
    std::vector<MaskRun> runs;
    if (width <= 0 || height <= 0)
        return runs;
    const auto count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // Too few pixels for width by height gives no runs; pixels past width * height are never read.
    if (count > pixels.size())
        return runs;
    for (int y = 0; y < height; ++y) {
        const auto row
            = pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                static_cast<std::size_t>(width));
        int x = 0;
        while (x < width) {
            while (x < width && row[static_cast<std::size_t>(x)] == transparent)
                ++x;
            if (x == width)
                break;
            const int start = x;
            while (x < width && row[static_cast<std::size_t>(x)] != transparent)
                ++x;
            // right is one past the last opaque pixel: with width 5 and a row T A A T B (T
            // transparent), the runs are [1,3) and [4,5).
            runs.push_back({start, y, x});
        }
    }
    return runs;
}
