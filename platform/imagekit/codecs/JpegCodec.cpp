// JPEG: decoded through libjpeg's own interface, row by row straight into the picture's
// BGR or grey rows, optionally at 1/2, 1/4 or 1/8 size for thumbnails; written through
// libjpeg-turbo's compressor.
#include "platform/imagekit/codecs/Codecs.h"

#include <turbojpeg.h>

// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <memory>

namespace imagekit {
namespace {

constexpr int kQuality = 90;
// More scans than any encoder writes; a forged progressive file of thousands of scans would
// otherwise take minutes.
constexpr int kMaxScans = 500;

struct TjDeleter
{
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

std::string TjError(tjhandle handle, const char* what)
{
    return std::string(what) + ": " + tjGetErrorStr2(handle);
}

// libjpeg reports errors by longjmp, so every call into it sits in one of the small functions
// below that own no C++ objects; the C++ work happens between them.
struct Decoder
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    jpeg_progress_mgr progress {};
    std::jmp_buf jump {};
    // The data ran out: the library then goes on with a made-up end marker.
    bool sawEnd = false;
    bool truncated = false;
    bool tooManyScans = false;
    char message[JMSG_LENGTH_MAX] = {};
    bool created = false;

    ~Decoder()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

Decoder& Owner(j_common_ptr cinfo)
{
    return *static_cast<Decoder*>(cinfo->client_data);
}

void ErrorExit(j_common_ptr cinfo)
{
    Decoder& d = Owner(cinfo);
    cinfo->err->format_message(cinfo, d.message);
    std::longjmp(d.jump, 1);
}

// Corrupt data that still fills the picture is shown, as other viewers show it; only a scan
// whose data runs out (at the end of the file or at the next marker, not at a restart
// marker after a damaged stretch) ends the decode, so nothing is made up past what the
// file holds. A missing end marker alone is no loss.
void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    Decoder& d = Owner(cinfo);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
        d.sawEnd = true;
    } else if (cinfo->err->msg_code == JWRN_HIT_MARKER) {
        const int marker = reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker;
        if (d.sawEnd || marker < JPEG_RST0 || marker > JPEG_RST0 + 7) {
            d.truncated = true;
            std::longjmp(d.jump, 1);
        }
    }
}

void Progress(j_common_ptr cinfo)
{
    Decoder& d = Owner(cinfo);
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        d.tooManyScans = true;
        std::longjmp(d.jump, 1);
    }
}

bool ReadHeader(Decoder& d, Bytes data, std::uint64_t workBytes)
{
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = ErrorExit;
    d.errors.emit_message = EmitMessage;
    d.info.client_data = &d;
    if (setjmp(d.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    // Progressive files keep every coefficient of the picture while the scans arrive; the
    // memory manager refuses arrays beyond this instead of growing without end.
    d.info.mem->max_memory_to_use = long(std::min<std::uint64_t>(workBytes, 1ull << 62));
    d.progress.progress_monitor = Progress;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.info, TRUE);
    return true;
}

bool Start(Decoder& d, int reduction, J_COLOR_SPACE colorSpace)
{
    if (setjmp(d.jump))
        return false;
    d.info.scale_num = 1;
    d.info.scale_denom = unsigned(reduction);
    d.info.out_color_space = colorSpace;
    jpeg_start_decompress(&d.info);
    return true;
}

bool ReadRows(Decoder& d, JSAMPARRAY rows, JDIMENSION count)
{
    if (setjmp(d.jump))
        return false;
    JDIMENSION done = 0;
    while (done < count) {
        const JDIMENSION read = jpeg_read_scanlines(&d.info, rows + done, count - done);
        if (read == 0)
            return false;
        done += read;
    }
    return true;
}

bool Finish(Decoder& d)
{
    if (setjmp(d.jump))
        return false;
    jpeg_finish_decompress(&d.info);
    return true;
}

bool Failed(const Decoder& d, int width, int height, std::string& error)
{
    if (d.errors.msg_code == JERR_NO_BACKING_STORE || d.errors.msg_code == JERR_OUT_OF_MEMORY)
        return NotEnoughMemory(width, height, error);
    if (d.truncated)
        error = "The JPEG data is truncated.";
    else if (d.tooManyScans)
        error = "The JPEG file has too many scans.";
    else
        error = std::string("The JPEG data is damaged: ") + d.message;
    return false;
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
    Decoder d;
    if (!ReadHeader(d, data, request.budget.workBytes)) {
        error = std::string("Not a readable JPEG file: ") + d.message;
        return false;
    }
    const int width = int(d.info.image_width), height = int(d.info.image_height);
    if (!CheckDimensions(width, height, error))
        return false;
    // The scaled decoder reduces by powers of two up to 8.
    int reduction = 1;
    while (reduction * 2 <= CellReduction(width, height, request, 8))
        reduction *= 2;
    const bool grey = d.info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    if (!Start(d, reduction, grey ? JCS_GRAYSCALE : (cmyk ? JCS_CMYK : JCS_EXT_BGR)))
        return Failed(d, width, height, error);
    const int outWidth = int(d.info.output_width), outHeight = int(d.info.output_height);
    if (!CxImageAccess::CreateUninitialized(image, outWidth, outHeight, grey ? 8 : 24, error))
        return false;
    image.SetFileBpp(grey ? 8 : (cmyk ? 32 : 24));
    if (!cmyk) {
        std::vector<JSAMPROW> rows(static_cast<std::size_t>(outHeight));
        for (int y = 0; y < outHeight; ++y)
            rows[std::size_t(y)] = image.GetRow(y);
        if (!ReadRows(d, rows.data(), JDIMENSION(outHeight)) || !Finish(d))
            return Failed(d, width, height, error);
        return true;
    }
    // Adobe writes CMYK inverted; the usual conversion is then r = c * k / 255.
    Buffer<std::uint8_t> line;
    if (!line.Allocate(std::size_t(outWidth) * 4))
        return NotEnoughMemory(width, height, error);
    for (int y = 0; y < outHeight; ++y) {
        JSAMPROW row = line.data();
        if (!ReadRows(d, &row, 1))
            return Failed(d, width, height, error);
        const std::uint8_t* in = line.data();
        std::uint8_t* out = image.GetRow(y);
        for (int x = 0; x < outWidth; ++x, in += 4) {
            out[3 * x] = std::uint8_t(in[2] * in[3] / 255);
            out[3 * x + 1] = std::uint8_t(in[1] * in[3] / 255);
            out[3 * x + 2] = std::uint8_t(in[0] * in[3] / 255);
        }
    }
    if (!Finish(d))
        return Failed(d, width, height, error);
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
