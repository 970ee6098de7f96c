// The picture object's colour operations: brightness and contrast, gamma, saturation,
// grey conversion and the split into colour planes.
#include "platform/imagekit/CxImage.h"
#include "platform/imagekit/TableLookup.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>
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

// The saturation change of one pixel, in float. With hi, lo the largest and smallest
// channel, sum = hi + lo and d = hi - lo, the HSL saturation on a 0..255 scale is
// S = 255 d / den with den = sum for L <= 127.5 and 510 - sum above. Keeping hue and
// lightness, every channel moves along its line through L = sum / 2:
//   v' = L + (v - L) * S' / S,  S' = clamp(S + s, 0, 255),
// and S' / S = clamp(255 d + s den, 0, 255 den) / (255 d). Grey pixels (d = 0) have v = L
// and stay as they are. The result is rounded once: floor((sum + f (2v - sum)) / 2 + 0.5).
inline void SaturatePixel(std::uint8_t* p, float s)
{
    const float b = p[0], g = p[1], r = p[2];
    const float hi = std::max(std::max(b, g), r), lo = std::min(std::min(b, g), r);
    const float sum = hi + lo, d = hi - lo, den = std::min(sum, 510.0f - sum);
    const float f = std::min(std::max(255.0f * d + s * den, 0.0f), 255.0f * den)
        / (255.0f * std::max(d, 1.0f));
    auto channel = [&](float v) {
        const float x = std::floor((sum + f * (2.0f * v - sum)) * 0.5f + 0.5f);
        return std::uint8_t(x < 0 ? 0 : (x > 255 ? 255 : x));
    };
    p[0] = channel(b);
    p[1] = channel(g);
    p[2] = channel(r);
}

// A row of BGR pixels, 16 at a time through OpenCV's portable SIMD, with the same float
// arithmetic as SaturatePixel.
void SaturateRow(std::uint8_t* p, int count, float s)
{
    int x = 0;
#if CV_SIMD128
    const cv::v_float32x4 vs = cv::v_setall_f32(s), v255 = cv::v_setall_f32(255.0f),
                          v510 = cv::v_setall_f32(510.0f), zero = cv::v_setzero_f32(),
                          one = cv::v_setall_f32(1.0f), two = cv::v_setall_f32(2.0f),
                          half = cv::v_setall_f32(0.5f);
    auto quarters = [](const cv::v_uint8x16& v, cv::v_float32x4 out[4]) {
        cv::v_uint16x8 low, high;
        cv::v_expand(v, low, high);
        cv::v_uint32x4 a, b, c, d;
        cv::v_expand(low, a, b);
        cv::v_expand(high, c, d);
        out[0] = cv::v_cvt_f32(cv::v_reinterpret_as_s32(a));
        out[1] = cv::v_cvt_f32(cv::v_reinterpret_as_s32(b));
        out[2] = cv::v_cvt_f32(cv::v_reinterpret_as_s32(c));
        out[3] = cv::v_cvt_f32(cv::v_reinterpret_as_s32(d));
    };
    auto pack = [](const cv::v_int32x4 q[4]) {
        return cv::v_pack_u(cv::v_pack(q[0], q[1]), cv::v_pack(q[2], q[3]));
    };
    for (; x + 16 <= count; x += 16) {
        cv::v_uint8x16 b, g, r;
        cv::v_load_deinterleave(p + 3 * x, b, g, r);
        const cv::v_uint8x16 hi = cv::v_max(b, cv::v_max(g, r)), lo = cv::v_min(b, cv::v_min(g, r));
        cv::v_float32x4 fb[4], fg[4], fr[4], fh[4], fl[4];
        quarters(b, fb);
        quarters(g, fg);
        quarters(r, fr);
        quarters(hi, fh);
        quarters(lo, fl);
        cv::v_int32x4 ob[4], og[4], orr[4];
        for (int q = 0; q < 4; ++q) {
            const cv::v_float32x4 sum = fh[q] + fl[q], d = fh[q] - fl[q];
            const cv::v_float32x4 den = cv::v_min(sum, v510 - sum);
            const cv::v_float32x4 f = cv::v_min(cv::v_max(v255 * d + vs * den, zero), v255 * den)
                / (v255 * cv::v_max(d, one));
            ob[q] = cv::v_floor((sum + f * (two * fb[q] - sum)) * half + half);
            og[q] = cv::v_floor((sum + f * (two * fg[q] - sum)) * half + half);
            orr[q] = cv::v_floor((sum + f * (two * fr[q] - sum)) * half + half);
        }
        cv::v_store_interleave(p + 3 * x, pack(ob), pack(og), pack(orr));
    }
#endif
    for (; x < count; ++x)
        SaturatePixel(p + 3 * x, s);
}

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
        imagekit::LookUp(p, p, runBytes, table);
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
    if (bpp_ == 8) {
        for (auto& c : palette_) {
            std::uint8_t p[3] = {c.blue, c.green, c.red};
            SaturatePixel(p, s);
            c.blue = p[0];
            c.green = p[1];
            c.red = p[2];
        }
        return true;
    }
    for (int y = 0; y < height_; ++y)
        SaturateRow(GetRow(y), width_, s);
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
        for (int y = 0; y < height_; ++y)
            imagekit::LookUp(GetRow(y), grey.GetRow(y), std::size_t(width_), level.data());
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
