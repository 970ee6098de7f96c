// The picture object's colour operations: brightness and contrast, gamma, saturation,
// grey conversion and the split into colour planes.
#include "platform/imagekit/CxImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

std::uint8_t ClampByte(double v)
{
    // trunc first, then clamp, as the formulas are written.
    const double t = std::trunc(v);
    return std::uint8_t(t < 0 ? 0 : (t > 255 ? 255 : t));
}

// Per (max - min, denominator) pair: the factor S'/S in 16.16 fixed point, where S is the
// HSL saturation on a 0..255 scale. The denominator is max + min for light <= 127.5 and
// 510 - max - min above, so it lies in 1..255 whenever max > min.
struct SaturationTable
{
    std::vector<std::int32_t> factor; // index d * 256 + den

    explicit SaturationTable(int s)
        : factor(256 * 256, 1 << 16)
    {
        for (int d = 1; d < 256; ++d) {
            for (int den = d; den < 256; ++den) {
                const double sat = 255.0 * d / den;
                const double target = std::clamp(sat + s, 0.0, 255.0);
                factor[d * 256 + den] = std::int32_t(std::lround(target / sat * 65536.0));
            }
        }
    }
};

} // namespace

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
    const std::size_t rowBytes = std::size_t(width_) * 3;
    // Contiguous rows (width * 3 a multiple of 4) are one long run.
    const std::size_t runs = rowBytes == stride_ ? 1 : std::size_t(height_);
    const std::size_t runBytes = rowBytes == stride_ ? GetSize() : rowBytes;
    for (std::size_t r = 0; r < runs; ++r) {
        std::uint8_t* p = pixels_.get() + r * stride_;
        std::size_t i = 0;
        for (; i + 4 <= runBytes; i += 4) {
            const std::uint8_t a = table[p[i]], b = table[p[i + 1]], c = table[p[i + 2]],
                               d = table[p[i + 3]];
            p[i] = a;
            p[i + 1] = b;
            p[i + 2] = c;
            p[i + 3] = d;
        }
        for (; i < runBytes; ++i)
            p[i] = table[p[i]];
    }
}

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
    if (!(gamma > 0))
        return false;
    std::uint8_t table[256];
    const double inverse = 1.0 / double(gamma);
    const double scale = std::pow(255.0, inverse) / 255.0;
    for (int v = 0; v < 256; ++v)
        table[v] = ClampByte(std::pow(double(v), inverse) / scale);
    ApplyTable(table);
    return true;
}

bool CxImage::Saturate(int saturation, int colorModel)
{
    if (!IsValid())
        return Fail("No picture.");
    if (colorModel != 1)
        return Fail("Only the HSL colour model is supported.");
    const SaturationTable table(saturation);
    const std::int32_t* factor = table.factor.data();

    auto adjust = [factor](std::uint8_t* p) {
        const int b = p[0], g = p[1], r = p[2];
        const int hi = std::max(std::max(b, g), r);
        const int lo = std::min(std::min(b, g), r);
        const int d = hi - lo;
        if (d == 0)
            return;
        const int sum = hi + lo;
        const int den = sum <= 255 ? sum : 510 - sum;
        const std::int32_t f = factor[d * 256 + den];
        // v' = L + f (v - L) with L = sum / 2, rounded once: (sum + f (2v - sum)) / 2.
        const std::int32_t base = sum * 65536 + 65536;
        auto channel = [&](int v) {
            const std::int32_t x = (base + f * (2 * v - sum)) >> 17;
            return std::uint8_t(x < 0 ? 0 : (x > 255 ? 255 : x));
        };
        p[0] = channel(b);
        p[1] = channel(g);
        p[2] = channel(r);
    };

    if (bpp_ == 8) {
        for (auto& c : palette_) {
            std::uint8_t p[3] = {c.blue, c.green, c.red};
            adjust(p);
            c.blue = p[0];
            c.green = p[1];
            c.red = p[2];
        }
        return true;
    }
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* p = GetRow(y);
        for (int x = 0; x < width_; ++x, p += 3)
            adjust(p);
    }
    return true;
}

bool CxImage::GrayScale()
{
    if (!IsValid())
        return Fail("No picture.");
    if (IsGrayScale())
        return true;
    CxImage grey;
    if (!grey.Create(width_, height_, 8, type_))
        return Fail(grey.GetLastError());
    grey.fileBpp_ = 8;
    if (bpp_ == 24) {
        cv::Mat out = grey.GetMatView();
        cv::cvtColor(GetMatView(), out, cv::COLOR_BGR2GRAY);
    } else {
        std::array<std::uint8_t, 256> level {};
        for (int i = 0; i < 256; ++i) {
            const auto& c = palette_[i];
            level[i] = std::uint8_t(std::lround(0.299 * c.red + 0.587 * c.green + 0.114 * c.blue));
        }
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* in = GetRow(y);
            std::uint8_t* out = grey.GetRow(y);
            for (int x = 0; x < width_; ++x)
                out[x] = level[in[x]];
        }
    }
    grey.alpha_ = std::move(alpha_);
    grey.selection_ = std::move(selection_);
    Transfer(grey);
    return true;
}

bool CxImage::SplitRGB(CxImage* red, CxImage* green, CxImage* blue) const
{
    if (!IsValid())
        return false;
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
