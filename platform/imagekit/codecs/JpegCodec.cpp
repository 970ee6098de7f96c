// JPEG through libjpeg-turbo: decoded straight into the picture's BGR or grey rows,
// optionally at 1/2, 1/4 or 1/8 size for thumbnails.
#include "platform/imagekit/codecs/Codecs.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace imagekit {
namespace {

constexpr int kQuality = 90;

struct TjDeleter
{
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

std::string TjError(tjhandle handle, const char* what)
{
    return std::string(what) + ": " + tjGetErrorStr2(handle);
}

// Reduction k (1, 2, 4 or 8) that still covers the fitted cell: k <= the fit's scale.
int ChooseReduction(int width, int height, const DecodeRequest& request)
{
    if (request.cellWidth <= 0 || request.cellHeight <= 0)
        return 1;
    const double scale
        = std::max(double(width) / request.cellWidth, double(height) / request.cellHeight);
    for (int k : {8, 4, 2}) {
        if (k <= scale)
            return k;
    }
    return 1;
}

} // namespace

bool SniffJpeg(Bytes data)
{
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool ProbeJpeg(Bytes data, CxImageProbe& probe, std::string& error)
{
    TjHandle handle(tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (!handle
        || tjDecompressHeader3(handle.get(), data.data(), static_cast<unsigned long>(data.size()),
               &width, &height, &subsampling, &colorspace)
            != 0) {
        error = handle ? TjError(handle.get(), "Not a readable JPEG file")
                       : "JPEG decoder unavailable.";
        return false;
    }
    if (width <= 0 || height <= 0) {
        error = "The JPEG file has no frame header.";
        return false;
    }
    probe.width = width;
    probe.height = height;
    probe.bpp = colorspace == TJCS_GRAY
        ? 8
        : (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK ? 32 : 24);
    return true;
}

bool DecodeJpeg(Bytes data, CxImage& image, const DecodeRequest& request, std::string& error)
{
    // One decompressor per thread: setting one up costs about as much as decoding a
    // thumbnail.
    thread_local const TjHandle handle(tjInitDecompress());
    if (!handle) {
        error = "JPEG decoder unavailable.";
        return false;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    const auto size = static_cast<unsigned long>(data.size());
    if (tjDecompressHeader3(
            handle.get(), data.data(), size, &width, &height, &subsampling, &colorspace)
        != 0) {
        error = TjError(handle.get(), "Not a readable JPEG file");
        return false;
    }
    if (width <= 0 || height <= 0) {
        error = "The JPEG file has no frame header.";
        return false;
    }
    // Progressive end-of-band runs compress empty areas very far, hence the wide ratio.
    if (!CheckDataFor(width, height, data.size(), 1 << 16, error))
        return false;
    const int k = ChooseReduction(width, height, request);
    const int outWidth = (width + k - 1) / k;
    const int outHeight = (height + k - 1) / k;

    const bool grey = colorspace == TJCS_GRAY;
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    if (!CxImageAccess::CreateUninitialized(image, outWidth, outHeight, grey ? 8 : 24, error))
        return false;
    image.SetFileBpp(grey ? 8 : (cmyk ? 32 : 24));
    // Corrupt data is reported as a warning after a complete (grey-filled) decode, which
    // other viewers show too; only real errors fail. Progressive scans are limited so a
    // forged file cannot make decoding take minutes.
    const int flags = TJFLAG_LIMITSCANS;
    auto decodeInto = [&](std::uint8_t* dst, int pitch, int format) {
        if (tjDecompress2(
                handle.get(), data.data(), size, dst, outWidth, pitch, outHeight, format, flags)
            == 0)
            return true;
        return tjGetErrorCode(handle.get()) == TJERR_WARNING;
    };
    if (!cmyk) {
        if (!decodeInto(image.GetBits(), int(image.GetEffWidth()), grey ? TJPF_GRAY : TJPF_BGR)) {
            error = TjError(handle.get(), "The JPEG data is damaged");
            return false;
        }
        return true;
    }
    // Adobe writes CMYK inverted; the usual conversion is then r = c * k / 255.
    std::vector<std::uint8_t> cmykRows(std::size_t(outWidth) * 4 * outHeight);
    if (!decodeInto(cmykRows.data(), outWidth * 4, TJPF_CMYK)) {
        error = TjError(handle.get(), "The JPEG data is damaged");
        return false;
    }
    for (int y = 0; y < outHeight; ++y) {
        const std::uint8_t* in = cmykRows.data() + std::size_t(y) * outWidth * 4;
        std::uint8_t* out = image.GetRow(y);
        for (int x = 0; x < outWidth; ++x, in += 4) {
            out[3 * x] = std::uint8_t(in[2] * in[3] / 255);
            out[3 * x + 1] = std::uint8_t(in[1] * in[3] / 255);
            out[3 * x + 2] = std::uint8_t(in[0] * in[3] / 255);
        }
    }
    return true;
}

bool EncodeJpeg(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string&)
{
    TjHandle handle(tjInitCompress());
    if (!handle) {
        error = "JPEG encoder unavailable.";
        return false;
    }
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const bool grey = image.IsGrayScale();
    std::vector<std::uint8_t> expanded;
    const std::uint8_t* src = image.GetBits();
    int pitch = int(image.GetEffWidth());
    if (image.GetBpp() == 8 && !grey) {
        expanded.resize(std::size_t(width) * 3 * height);
        for (int y = 0; y < height; ++y)
            ComposeBgr(image, y, expanded.data() + std::size_t(y) * width * 3);
        src = expanded.data();
        pitch = width * 3;
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle.get(), src, width, pitch, height, grey ? TJPF_GRAY : TJPF_BGR,
        &buffer, &size, grey ? TJSAMP_GRAY : TJSAMP_420, kQuality, 0);
    if (rc != 0) {
        error = TjError(handle.get(), "JPEG encoding failed");
        tjFree(buffer);
        return false;
    }
    out.assign(buffer, buffer + size);
    tjFree(buffer);
    return true;
}

} // namespace imagekit
