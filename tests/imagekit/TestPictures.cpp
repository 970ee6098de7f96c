// Small pictures and helpers shared by the imaging kit's tests.
#include "TestPictures.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace imagekit_test {

// Byte values wrap at 256 through the casts. For example, pixel (3, 2) holds 23, 10 and 1 in its
// three bytes.
CxImage MakeColourPicture(int width, int height)
{
    CxImage image;
    image.Create(width, height, 24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.GetRow(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = std::uint8_t(x * 7 + y);
            row[3 * x + 1] = std::uint8_t(y * 5);
            row[3 * x + 2] = std::uint8_t(x ^ y);
        }
    }
    return image;
}

CxImage MakePalettePicture(int width, int height)
{
    CxImage image;
    image.Create(width, height, 8);
    // Entry i gets i * 3, 255 - i and i in the quad's field order; i * 3 wraps at 256 from i = 86
    // on.
    std::vector<CxRgbQuad> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = {std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i), 0};
    image.SetPalette(palette);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.GetRow(y);
        for (int x = 0; x < width; ++x)
            row[x] = std::uint8_t((x * 13 + y * 29) & 0xFF);
    }
    return image;
}

int MaxDifference(const CxImage& a, const CxImage& b)
{
    // 1000 is above any byte difference, so pictures of different size never count as equal.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return 1000;
    int worst = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            const CxRgbQuad p = a.GetPixelColor(x, y);
            const CxRgbQuad q = b.GetPixelColor(x, y);
            // Only the three colour bytes count; alpha and the reserved byte are not compared.
            worst = std::max({worst, std::abs(p.red - q.red), std::abs(p.green - q.green),
                std::abs(p.blue - q.blue)});
        }
    }
    return worst;
}

bool SamePixels(const CxImage& a, const CxImage& b)
{
    // An invalid picture never matches, even another invalid one of the same size.
    return a.IsValid() && b.IsValid() && MaxDifference(a, b) == 0;
}

TempFolder::TempFolder()
{
    std::random_device random;
    // Two random numbers in the name make a clash with another run unlikely.
    path_ = std::filesystem::temp_directory_path()
        / ("imagekit_test_" + std::to_string(random()) + "_" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    // Errors go into ignored, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string Fixture(const std::string& name)
{
    // QM_TEST_SOURCE_DIR must be defined by the build as the source root.
    return std::string(QM_TEST_SOURCE_DIR) + "/tests/fixtures/imagekit/" + name;
}

} // namespace imagekit_test
