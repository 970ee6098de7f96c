// Test pictures and the plain reference of the adjustment steps.
#include "PictureTestSupport.h"

#include "picture/Levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <unistd.h>

namespace picture_test {

// Builds the pictures the tests feed the engine: seeded pseudo-random colour, grey and palette
// pictures, and flat ones of one value or colour. ReferenceRender is the slow oracle. It expands a
// coloured palette picture to 24-bit, runs the kit's Light, Gamma and Saturate, collapses grey
// pictures back to their shown levels, then applies an integer unsharp mask over mirrored borders
// and finally the levels table. SamePixels compares two results byte for byte. TempFolder gives
// each object its own folder under the system temp directory, named by process id and a counter.
CxImage RandomColourPicture(int width, int height, std::uint32_t seed)
{
    CxImage image;
    image.Create(width, height, 24);
    // std::mt19937 is fully specified by the standard, so a given seed yields the same pixels on
    // every platform and run.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.GetRow(y);
        for (int i = 0; i < 3 * width; ++i)
            row[i] = std::uint8_t(random());
    }
    return image;
}

CxImage RandomGreyPicture(int width, int height, std::uint32_t seed)
{
    CxImage image;
    image.Create(width, height, 8);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.GetRow(y);
        for (int x = 0; x < width; ++x)
            row[x] = std::uint8_t(random());
    }
    return image;
}

CxImage RandomPalettePicture(int width, int height, std::uint32_t seed)
{
    CxImage image = RandomGreyPicture(width, height, seed);
    std::vector<CxRgbQuad> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(3 * i), 0};
    image.SetPalette(palette);
    return image;
}

CxImage FlatPicture(int width, int height, std::uint8_t value)
{
    CxImage image;
    image.Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        std::memset(image.GetRow(y), value, std::size_t(width) * 3);
    return image;
}

CxImage FlatColourPicture(
    int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    CxImage image;
    image.Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.GetRow(y) + 3 * x;
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    return image;
}

namespace {

// Reflects an index back into 0..n-1, repeating the edge sample: for n = 4, -1 → 0, -2 → 1, 4 → 3,
// 5 → 2. The loop matters when the 5-pixel reach exceeds the width: for n = 2, -5 → 4 → -1 → 0.
int Mirror(int i, int n)
{
    while (i < 0 || i >= n)
        i = i < 0 ? -i - 1 : 2 * n - 1 - i;
    return i;
}

// The unsharp mask exactly as the steps read: planes with a 5-pixel mirrored border,
// horizontal then vertical pass with every weight, truncating divisions.
void ReferenceSharpen(CxImage& image, int tenths)
{
    const float s = float(tenths) * 0.1f;
    const auto weights = picture::SharpenWeights(s);
    const int w = image.GetWidth(), h = image.GetHeight();
    const int channels = image.GetBpp() == 24 ? 3 : 1;
    for (int c = 0; c < channels; ++c) {
        // Reads the untouched image, because results are written back only after both passes; each
        // channel is done on its own plane, so channels never mix.
        auto at = [&](int x, int y) -> int { return image.GetRow(y)[x * channels + c]; };
        std::vector<int> horizontal(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int i = -5; i <= 5; ++i)
                    sum += weights[std::size_t(i + 5)] * at(Mirror(x + i, w), y);
                // The integer division truncates toward zero, and the horizontal sums are not
                // clamped; clamping comes only after the vertical pass.
                horizontal[std::size_t(y) * std::size_t(w) + std::size_t(x)] = sum / 1000;
            }
        std::vector<std::uint8_t> result(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int i = -5; i <= 5; ++i)
                    sum += weights[std::size_t(i + 5)]
                        * horizontal[std::size_t(Mirror(y + i, h)) * std::size_t(w)
                            + std::size_t(x)];
                const int blur = std::clamp(sum / 1000, 0, 255);
                const int p = at(x, y);
                const int d = p - blur;
                // Adds s times the difference from the blur, truncated toward zero. For example, s
                // = 1.5, p = 100 and blur 90 give 115, while blur 103 gives 95.5 → 95.
                const int v = d == 0 ? p : int(std::trunc(s * float(d) + float(p)));
                result[std::size_t(y) * std::size_t(w) + std::size_t(x)]
                    = std::uint8_t(std::clamp(v, 0, 255));
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.GetRow(y)[x * channels + c]
                    = result[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    }
}

} // namespace

CxImage ReferenceRender(const CxImage& source, const picture::AdjustmentSettings& s)
{
    CxImage image(source);
    // A coloured palette picture is expanded to 24-bit BGR, so the adjustments act on the colours
    // it shows rather than on its indices.
    if (image.GetBpp() == 8 && !image.IsGrayScale()) {
        CxImage colour;
        colour.Create(image.GetWidth(), image.GetHeight(), 24);
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const CxRgbQuad c = image.GetPixelColor(x, y);
                std::uint8_t* p = colour.GetRow(y) + 3 * x;
                p[0] = c.blue;
                p[1] = c.green;
                p[2] = c.red;
            }
        image = colour;
    }
    if (s.brightness != 0)
        image.Light(s.brightness, 0);
    if (s.contrast != 0)
        image.Light(0, s.contrast);
    if (s.gamma != 100)
        image.Gamma(float(s.gamma * 0.01));
    if (s.saturation != 0 && image.GetBpp() == 24)
        image.Saturate(s.saturation, 1);
    // Each index is replaced by the level it shows, then the palette is reset to grey, so
    // sharpening and levels work on levels.
    if (image.GetBpp() == 8) {
        // The kit changes a grey picture's palette; the levels it shows are what count.
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                image.GetRow(y)[x] = image.GetPixelColor(x, y).blue;
        image.SetGrayPalette();
    }
    if (s.sharpen > 0)
        ReferenceSharpen(image, s.sharpen);
    // The same table maps every byte of the row, so each channel of a colour picture goes through
    // it alike.
    if (s.levelsLow != 0 || s.levelsHigh != 255) {
        const auto table
            = picture::MakeLevelsTable(std::uint16_t(s.levelsLow), std::uint16_t(s.levelsHigh));
        for (int y = 0; y < image.GetHeight(); ++y) {
            std::uint8_t* row = image.GetRow(y);
            // Counts pixel bytes only, leaving row padding as it was.
            const int bytes = image.GetWidth() * (image.GetBpp() / 8);
            for (int i = 0; i < bytes; ++i)
                row[i] = table[row[i]];
        }
    }
    return image;
}

bool SamePixels(const CxImage& a, const CxImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp())
        return false;
    // Only pixel bytes per row are compared, so differing padding never makes two pictures
    // unequal.
    const std::size_t bytes = std::size_t(a.GetWidth()) * std::size_t(a.GetBpp() / 8);
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetRow(y), b.GetRow(y), bytes) != 0)
            return false;
    return true;
}

TempFolder::TempFolder()
{
    // The process id plus a counter shared by all threads keeps folder names distinct between
    // tests and between test programs run at the same time; remove_all clears any leftover of the
    // same name.
    static std::atomic<int> counter {0};
    path_ = std::filesystem::temp_directory_path()
        / ("picture_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace picture_test
