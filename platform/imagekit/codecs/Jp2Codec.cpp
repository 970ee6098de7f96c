// JPEG 2000 through openjpeg: JP2 files (id 11) and raw code streams (id 12), read whichever
// the content is; written losslessly (reversible 5/3 wavelet).
#include "platform/imagekit/codecs/Codecs.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace imagekit {
namespace {

constexpr std::uint8_t kJp2Signature[12]
    = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::uint8_t kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};

struct Stream
{
    const std::uint8_t* data = nullptr;
    std::vector<std::uint8_t>* out = nullptr;
    std::uint64_t size = 0;
    std::uint64_t pos = 0;
    std::string message;
};

OPJ_SIZE_T ReadProc(void* buffer, OPJ_SIZE_T length, void* user)
{
    auto* s = static_cast<Stream*>(user);
    if (s->pos >= s->size)
        return OPJ_SIZE_T(-1);
    const std::uint64_t n = std::min<std::uint64_t>(length, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return OPJ_SIZE_T(n);
}

OPJ_SIZE_T WriteProc(void* buffer, OPJ_SIZE_T length, void* user)
{
    auto* s = static_cast<Stream*>(user);
    const std::uint64_t end = s->pos + length;
    if (end > s->out->size())
        s->out->resize(end);
    std::memcpy(s->out->data() + s->pos, buffer, length);
    s->pos = end;
    return length;
}

OPJ_OFF_T SkipProc(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<Stream*>(user);
    const std::uint64_t size = s->out ? std::numeric_limits<std::uint64_t>::max() / 2 : s->size;
    if (count < 0 && std::uint64_t(-count) > s->pos)
        return -1;
    if (count > 0 && !s->out && s->pos + std::uint64_t(count) > size) {
        const OPJ_OFF_T moved = OPJ_OFF_T(size - s->pos);
        s->pos = size;
        return moved;
    }
    s->pos += std::uint64_t(count);
    if (s->out && s->pos > s->out->size())
        s->out->resize(s->pos);
    return count;
}

OPJ_BOOL SeekProc(OPJ_OFF_T position, void* user)
{
    auto* s = static_cast<Stream*>(user);
    if (position < 0 || (!s->out && std::uint64_t(position) > s->size))
        return OPJ_FALSE;
    s->pos = std::uint64_t(position);
    if (s->out && s->pos > s->out->size())
        s->out->resize(s->pos);
    return OPJ_TRUE;
}

void ErrorProc(const char* message, void* user)
{
    auto* s = static_cast<Stream*>(user);
    if (s->message.empty() && message) {
        s->message = message;
        while (!s->message.empty() && s->message.back() == '\n')
            s->message.pop_back();
    }
}

void QuietProc(const char*, void*) { }

struct CodecDeleter
{
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter
{
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter
{
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

std::unique_ptr<opj_stream_t, StreamDeleter> MakeStream(Stream& s, bool input)
{
    opj_stream_t* stream = opj_stream_create(1 << 16, input ? OPJ_TRUE : OPJ_FALSE);
    if (!stream)
        return nullptr;
    opj_stream_set_user_data(stream, &s, nullptr);
    if (input) {
        opj_stream_set_user_data_length(stream, s.size);
        opj_stream_set_read_function(stream, ReadProc);
    } else {
        opj_stream_set_write_function(stream, WriteProc);
    }
    opj_stream_set_skip_function(stream, SkipProc);
    opj_stream_set_seek_function(stream, SeekProc);
    return std::unique_ptr<opj_stream_t, StreamDeleter>(stream);
}

bool IsJp2(Bytes data)
{
    return data.size() >= 12 && std::memcmp(data.data(), kJp2Signature, 12) == 0;
}

bool IsCodestream(Bytes data)
{
    return data.size() >= 4 && std::memcmp(data.data(), kCodestreamStart, 4) == 0;
}

// Opens the data and reads the main header; the image holds the size and components.
bool ReadHeader(Bytes data, Stream& s, std::unique_ptr<opj_codec_t, CodecDeleter>& codec,
    std::unique_ptr<opj_stream_t, StreamDeleter>& stream, opj_image_t*& image, std::string& error)
{
    if (!IsJp2(data) && !IsCodestream(data)) {
        error = "Not a JPEG 2000 file.";
        return false;
    }
    codec.reset(opj_create_decompress(IsJp2(data) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    s.data = data.data();
    s.size = data.size();
    stream = MakeStream(s, true);
    if (!codec || !stream) {
        error = "JPEG 2000 decoder unavailable.";
        return false;
    }
    opj_set_error_handler(codec.get(), ErrorProc, &s);
    opj_set_warning_handler(codec.get(), QuietProc, &s);
    opj_set_info_handler(codec.get(), QuietProc, &s);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)
        || !opj_read_header(stream.get(), codec.get(), &image)) {
        error = "The JPEG 2000 data is damaged"
            + (s.message.empty() ? std::string(".") : ": " + s.message);
        return false;
    }
    return true;
}

bool ProbeAny(Bytes data, CxImageProbe& probe, std::string& error)
{
    Stream s;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec;
    std::unique_ptr<opj_stream_t, StreamDeleter> stream;
    opj_image_t* raw = nullptr;
    const bool ok = ReadHeader(data, s, codec, stream, raw, error);
    std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
    if (!ok)
        return false;
    probe.width = int(std::min<OPJ_UINT32>(image->x1 - image->x0, 0x7FFFFFFF));
    probe.height = int(std::min<OPJ_UINT32>(image->y1 - image->y0, 0x7FFFFFFF));
    probe.bpp = 0;
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c)
        probe.bpp += int(image->comps[c].prec);
    return true;
}

bool DecodeAny(Bytes data, CxImage& out, std::string& error)
{
    Stream s;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec;
    std::unique_ptr<opj_stream_t, StreamDeleter> stream;
    opj_image_t* raw = nullptr;
    const bool ok = ReadHeader(data, s, codec, stream, raw, error);
    std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
    if (!ok)
        return false;
    if (image->x1 <= image->x0 || image->y1 <= image->y0 || image->numcomps == 0) {
        error = "The JPEG 2000 picture is empty.";
        return false;
    }
    const std::int64_t width = std::int64_t(image->x1) - image->x0;
    const std::int64_t height = std::int64_t(image->y1) - image->y0;
    if (!CheckDimensions(width, height, error))
        return false;
    if (!opj_decode(codec.get(), stream.get(), image.get())
        || !opj_end_decompress(codec.get(), stream.get())) {
        error = "The JPEG 2000 data is damaged"
            + (s.message.empty() ? std::string(".") : ": " + s.message);
        return false;
    }
    const int components = int(std::min<OPJ_UINT32>(image->numcomps, 4));
    for (int c = 0; c < components; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        if (!comp.data || comp.dx == 0 || comp.dy == 0 || comp.w == 0 || comp.h == 0
            || comp.prec == 0 || comp.prec > 31) {
            error = "The JPEG 2000 picture has an unusable component.";
            return false;
        }
    }
    const bool colour = components >= 3;
    const bool alpha = components == 2 || components == 4;
    if (!CxImageAccess::CreateUninitialized(out, int(width), int(height), colour ? 24 : 8, error))
        return false;
    int fileBpp = 0;
    for (int c = 0; c < components; ++c)
        fileBpp += int(image->comps[c].prec);
    out.SetFileBpp(fileBpp);
    if (alpha)
        out.AlphaCreate();

    // Sample (x, y) of a component, scaled to 8 bits; subsampled components repeat.
    auto sample = [&](int c, int x, int y) {
        const opj_image_comp_t& comp = image->comps[c];
        const OPJ_UINT32 cx = std::min<OPJ_UINT32>(OPJ_UINT32(x) / comp.dx, comp.w - 1);
        const OPJ_UINT32 cy = std::min<OPJ_UINT32>(OPJ_UINT32(y) / comp.dy, comp.h - 1);
        std::int64_t v = comp.data[std::size_t(cy) * comp.w + cx];
        if (comp.sgnd)
            v += std::int64_t(1) << (comp.prec - 1);
        const std::int64_t max = (std::int64_t(1) << comp.prec) - 1;
        v = std::clamp<std::int64_t>(v, 0, max);
        return std::uint8_t(comp.prec >= 8 ? v >> (comp.prec - 8) : (v * 255 + max / 2) / max);
    };
    for (int y = 0; y < int(height); ++y) {
        std::uint8_t* row = out.GetRow(y);
        std::uint8_t* a = alpha ? out.AlphaGetPointer() + std::size_t(y) * width : nullptr;
        for (int x = 0; x < int(width); ++x) {
            if (colour) {
                row[3 * x] = sample(2, x, y);
                row[3 * x + 1] = sample(1, x, y);
                row[3 * x + 2] = sample(0, x, y);
            } else {
                row[x] = sample(0, x, y);
            }
            if (a)
                a[x] = sample(components - 1, x, y);
        }
    }
    return true;
}

bool EncodeAny(const CxImage& picture, std::vector<std::uint8_t>& out, OPJ_CODEC_FORMAT format,
    std::string& error)
{
    const int width = picture.GetWidth(), height = picture.GetHeight();
    const bool grey = picture.IsGrayScale();
    const bool alpha = picture.AlphaIsValid();
    const int components = (grey ? 1 : 3) + (alpha ? 1 : 0);
    opj_image_cmptparm_t parameters[4];
    std::memset(parameters, 0, sizeof parameters);
    for (int c = 0; c < components; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = OPJ_UINT32(width);
        parameters[c].h = OPJ_UINT32(height);
        parameters[c].prec = 8;
        parameters[c].sgnd = 0;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> image(opj_image_create(
        OPJ_UINT32(components), parameters, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image) {
        error = "JPEG 2000 encoder unavailable.";
        return false;
    }
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    if (alpha)
        image->comps[components - 1].alpha = 1;
    std::vector<std::uint8_t> bgr(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        ComposeBgr(picture, y, bgr.data());
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * width + x;
            if (grey) {
                image->comps[0].data[i] = picture.GetRow(y)[x];
            } else {
                image->comps[0].data[i] = bgr[3 * std::size_t(x) + 2];
                image->comps[1].data[i] = bgr[3 * std::size_t(x) + 1];
                image->comps[2].data[i] = bgr[3 * std::size_t(x)];
            }
            if (alpha)
                image->comps[components - 1].data[i] = picture.AlphaGetPointer()[i];
        }
    }
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.tcp_numlayers = 1;
    cp.tcp_rates[0] = 0; // lossless
    cp.cp_disto_alloc = 1;
    cp.irreversible = 0;
    int resolutions = 1;
    while (resolutions < 6 && (std::min(width, height) >> resolutions) >= 1)
        ++resolutions;
    cp.numresolution = resolutions;

    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(format));
    Stream s;
    out.clear();
    s.out = &out;
    auto stream = MakeStream(s, false);
    if (!codec || !stream) {
        error = "JPEG 2000 encoder unavailable.";
        return false;
    }
    opj_set_error_handler(codec.get(), ErrorProc, &s);
    opj_set_warning_handler(codec.get(), QuietProc, &s);
    opj_set_info_handler(codec.get(), QuietProc, &s);
    if (!opj_setup_encoder(codec.get(), &cp, image.get())
        || !opj_start_compress(codec.get(), image.get(), stream.get())
        || !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get())) {
        error = "JPEG 2000 encoding failed"
            + (s.message.empty() ? std::string(".") : ": " + s.message);
        return false;
    }
    stream.reset(); // flushes the last bytes
    return true;
}

} // namespace

bool SniffJp2(Bytes data)
{
    return IsJp2(data);
}
bool SniffJpc(Bytes data)
{
    return IsCodestream(data);
}
bool ProbeJp2(Bytes data, CxImageProbe& probe, std::string& error)
{
    return ProbeAny(data, probe, error);
}
bool ProbeJpc(Bytes data, CxImageProbe& probe, std::string& error)
{
    return ProbeAny(data, probe, error);
}
bool DecodeJp2(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    return DecodeAny(data, image, error);
}
bool DecodeJpc(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    return DecodeAny(data, image, error);
}
bool EncodeJp2(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string&)
{
    return EncodeAny(image, out, OPJ_CODEC_JP2, error);
}
bool EncodeJpc(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string&)
{
    return EncodeAny(image, out, OPJ_CODEC_J2K, error);
}

} // namespace imagekit
