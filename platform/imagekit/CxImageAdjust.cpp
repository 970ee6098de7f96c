// The picture object's colour operations: brightness and contrast, gamma, saturation,
// grey conversion and the split into colour planes.
#include "platform/imagekit/CxImage.h"
#include "platform/imagekit/SaturateRow.h"
#include "platform/imagekit/TableLookup.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// With the 0.5 that callers add before calling, truncation rounds non-negative values to the
// nearest level: 127.6 + 0.5 gives 128. Anything below 0 or above 255 is pinned to that end.
std::uint8_t ClampByte(double v)
{
    // trunc first, then clamp, as the formulas are written.
    const double t = std::trunc(v);
    return std::uint8_t(t < 0 ? 0 : (t > 255 ? 255 : t));
}

} // namespace

// A paletted picture changes only its palette entries, so pixel indices stay as they are. A 24-bit
// picture has each blue, green and red byte looked up through the same table.
void CxImage::ApplyTable(const std::uint8_t table[256])
{
    if (bpp_ == 8) {
        for (auto& c : palette_) {
            c.blue = table[c.blue];
            c.green = table[c.green];
            c.red = table[c.red];
        }
        return;
    }
    // For example, width 4 gives 12 bytes, which can equal the stride, so the picture is looked up
    // in one run of GetSize() bytes. Width 5 gives 15 bytes, so each row is done separately and
    // the padding after byte 15 is left alone.
    const std::size_t rowBytes = std::size_t(width_) * 3;
    // Contiguous rows (width * 3 a multiple of 4) are one long run.
    const std::size_t runs = rowBytes == stride_ ? 1 : std::size_t(height_);
    const std::size_t runBytes = rowBytes == stride_ ? GetSize() : rowBytes;
    for (std::size_t r = 0; r < runs; ++r) {
        std::uint8_t* p = pixels_.get() + r * stride_;
        imagekit::LookUp(p, p, runBytes, table);
    }
}

// The table is a line through level 128, which maps to 128 + brightness, with slope (contrast +
// 100) / 100. Brightness 0 and contrast 0 map each v to v. Contrast 100 doubles the slope, so v =
// 200 gives 272.5, which clamps to 255. Contrast -100 makes every level 128 + brightness.
bool CxImage::Light(int brightness, int contrast)
{
    if (!IsValid())
        return Fail("No picture.");
    std::uint8_t table[256];
    const double slope = (contrast + 100) * 0.01;
    for (int v = 0; v < 256; ++v)
        table[v] = ClampByte(brightness + 128 + slope * (v - 128) + 0.5);
    ApplyTable(table);
    return true;
}

bool CxImage::Gamma(float gamma)
{
    if (!IsValid())
        return Fail("No picture.");
    // Zero, negative and NaN gammas return false without recording an error, unlike the no-picture
    // case.
    if (!(gamma > 0))
        return false;
    std::uint8_t table[256];
    const double inverse = 1.0 / double(gamma);
    // Dividing by this scale pins 255 to 255. With gamma 2, v = 64 gives 8 / (15.97 / 255), about
    // 127.7, which becomes 127.
    const double scale = std::pow(255.0, inverse) / 255.0;
    // The quotient is exact in theory for v = 255 but lands just below 255 for some
    // factors; a nudge far below one level keeps white white without changing other levels.
    for (int v = 0; v < 256; ++v)
        table[v] = ClampByte(std::pow(double(v), inverse) / scale + 1e-9);
    ApplyTable(table);
    return true;
}

bool CxImage::Saturate(int saturation, int colorModel)
{
    if (!IsValid())
        return Fail("No picture.");
    if (colorModel != 1)
        return Fail("Only the HSL colour model is supported.");
    const float s = float(saturation);
    // The palette entries are passed in blue, green, red order, the same order as 24-bit pixel
    // bytes.
    if (bpp_ == 8) {
        for (auto& c : palette_) {
            std::uint8_t p[3] = {c.blue, c.green, c.red};
            imagekit::SaturatePixel(p, s);
            c.blue = p[0];
            c.green = p[1];
            c.red = p[2];
        }
        return true;
    }
    // Rows are fetched through GetRow, so only width_ pixels per row are touched and row padding
    // is not.
    for (int y = 0; y < height_; ++y)
        imagekit::SaturateRow(GetRow(y), width_, s);
    return true;
}

bool CxImage::GrayScale()
{
    if (!IsValid())
        return Fail("No picture.");
    // A picture that is already grey is left untouched and counts as success.
    if (IsGrayScale())
        return true;
    // The grey copy is built separately. This picture's alpha and selection are moved into it, and
    // Transfer then replaces this picture, so a failed Create leaves the original whole.
    CxImage grey;
    if (!grey.Create(width_, height_, 8, type_))
        return Fail(grey.GetLastError());
    grey.fileBpp_ = 8;
    if (bpp_ == 24) {
        cv::Mat out = grey.GetMatView();
        cv::cvtColor(GetMatView(), out, cv::COLOR_BGR2GRAY);
    } else {
        // The palette is turned into a level for each of the 256 indices, so each pixel costs one
        // lookup. Pure red 255 gives 76.245, which rounds to 76.
        std::array<std::uint8_t, 256> level {};
        for (int i = 0; i < 256; ++i) {
            const auto& c = palette_[i];
            level[i] = std::uint8_t(std::lround(0.299 * c.red + 0.587 * c.green + 0.114 * c.blue));
        }
        for (int y = 0; y < height_; ++y)
            imagekit::LookUp(GetRow(y), grey.GetRow(y), std::size_t(width_), level.data());
    }
    grey.alpha_ = std::move(alpha_);
    grey.selection_ = std::move(selection_);
    Transfer(grey);
    return true;
}

// Null outputs are skipped. Each requested output gets an 8-bit plane of the same size and type. A
// paletted source gives the chosen channel of each pixel's palette colour. If a later Create
// fails, false is returned and outputs already filled keep their planes.
bool CxImage::SplitRGB(CxImage* red, CxImage* green, CxImage* blue) const
{
    if (!IsValid())
        return false;
    // Index 0 is blue because 24-bit pixels are stored blue, green, red, so channel doubles as the
    // byte offset inside a pixel.
    CxImage* outputs[3] = {blue, green, red}; // storage order
    for (int channel = 0; channel < 3; ++channel) {
        CxImage* out = outputs[channel];
        if (!out)
            continue;
        CxImage plane;
        if (!plane.Create(width_, height_, 8, type_))
            return false;
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* in = GetRow(y);
            std::uint8_t* o = plane.GetRow(y);
            if (bpp_ == 24) {
                for (int x = 0; x < width_; ++x)
                    o[x] = in[3 * x + channel];
            } else {
                for (int x = 0; x < width_; ++x) {
                    const CxRgbQuad& c = palette_[in[x]];
                    o[x] = channel == 0 ? c.blue : (channel == 1 ? c.green : c.red);
                }
            }
        }
        out->Transfer(plane);
    }
    return true;
}
