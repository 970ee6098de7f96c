// PNG through libpng: palette files stay indexed (their transparency becomes the alpha
// plane), grey files become grey-palette pictures, 16-bit samples are reduced to 8.
#include "platform/imagekit/TableLookup.h"
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"
#include "platform/imagekit/codecs/RowReducer.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace imagekit {
namespace {

// This is the input for ReadCallback: the file bytes, the read position, and the buffer that
// ErrorCallback fills, sized 200 to match its snprintf.
struct ReadState
{
    Bytes data;
    std::size_t pos = 0;
    char message[200] = {};
};

void ReadCallback(png_structp png, png_bytep out, png_size_t length)
{
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // A request past the end raises a libpng error, which goes through ErrorCallback and jumps
    // back to the active setjmp.
    if (length > state->data.size() - state->pos)
        png_error(png, "The PNG file is truncated");
    std::memcpy(out, state->data.data() + state->pos, length);
    state->pos += length;
}

// The error pointer is the buffer registered when the struct was created: state.message for reads
// and WriteAll's message for writes. The text is stored, and control leaves through the jump
// buffer instead of returning to libpng.
void ErrorCallback(png_structp png, png_const_charp message)
{
    auto* text = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(text, 200, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped, so they neither stop decoding nor reach the caller.
void WarningCallback(png_structp, png_const_charp) { }

// The chunk cap below does not reach every chunk in the libpng we ship with (a tEXt chunk
// that claims 1.7 GB is allocated whole before its truncation is noticed), so every
// allocation libpng makes for a read goes through this gate. Nothing legitimate comes
// close: rows are at most 65535 x 8 bytes and ancillary chunks stay under the cap.
constexpr png_alloc_size_t kMaxReadAllocation = 64 * 1024 * 1024;

// The only difference from plain malloc is that a request above the cap is refused with nullptr.
png_voidp CappedMalloc(png_structp, png_alloc_size_t size)
{
    return size > kMaxReadAllocation ? nullptr : std::malloc(size);
}

void PlainFree(png_structp, png_voidp block)
{
    std::free(block);
}

// This is the destination for WriteCallback, which appends each encoded block to out.
struct WriteState
{
    std::vector<std::uint8_t>* out;
};

void WriteCallback(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + length);
}

void FlushCallback(png_structp) { }

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// libpng reports errors by longjmp, so every call into it sits in one of these small
// functions that own no C++ objects; the C++ work happens between them.
struct PngReader
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0, fileChannels = 0, channels = 0;
    bool greyKeyed = false;
    png_colorp palette = nullptr;
    int paletteCount = 0;
    png_bytep trans = nullptr;
    int transCount = 0;
    bool hasTrns = false;

    // Releases whatever ReadHeader created, including after an early return or a longjmp.
    ~PngReader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Creates the read structs and registers every transform before png_read_update_info, so that
// channels afterwards describes the delivered rows. Those rows have 8-bit samples, one byte per
// palette index, grey expanded to 8 bits, and colour in blue, green, red order. It returns false
// if creation fails or libpng reports an error.
bool ReadHeader(PngReader& r, ReadState& state)
{
    r.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, state.message, ErrorCallback,
        WarningCallback, nullptr, CappedMalloc, PlainFree);
    if (!r.png)
        return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info)
        return false;
    // setjmp must precede every call that can fail, and any later png_error lands here with a
    // false return.
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_read_fn(r.png, &state, ReadCallback);
    // Widths or heights above kMaxDimension are rejected inside png_read_info.
    png_set_user_limits(r.png, CxImage::kMaxDimension, CxImage::kMaxDimension);
    png_set_chunk_malloc_max(r.png, kMaxReadAllocation);
    png_read_info(r.png, r.info);
    png_get_IHDR(r.png, r.info, &r.width, &r.height, &r.bitDepth, &r.colorType, &r.interlace,
        nullptr, nullptr);
    r.fileChannels = png_get_channels(r.png, r.info);
    const bool palette = r.colorType == PNG_COLOR_TYPE_PALETTE;
    const bool grey
        = r.colorType == PNG_COLOR_TYPE_GRAY || r.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    r.hasTrns = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    if (r.bitDepth == 16)
        png_set_scale_16(r.png);
    // Palette indices of 1, 2 or 4 bits are unpacked to one byte each.
    if (palette && r.bitDepth < 8)
        png_set_packing(r.png);
    if (grey && r.bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(r.png);
    // A colour key in a grey or RGB file becomes a real alpha channel, while palette transparency
    // is applied after decoding instead.
    if (!palette && r.hasTrns) {
        png_set_tRNS_to_alpha(r.png);
        r.greyKeyed = grey;
    }
    // Colour rows arrive in blue, green, red order to match the picture's row layout.
    if (!grey && !palette)
        png_set_bgr(r.png);
    // This makes png_read_image combine the interlace passes into whole rows.
    if (r.interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    // fileChannels is the count before the transforms and channels the count delivered. For
    // example, grey with a colour key goes from 1 to 2.
    r.channels = png_get_channels(r.png, r.info);
    if (palette) {
        // The palette and transparency pointers refer to memory held by info, which lives until
        // the reader is destroyed.
        png_get_PLTE(r.png, r.info, &r.palette, &r.paletteCount);
        if (r.hasTrns)
            png_get_tRNS(r.png, r.info, &r.trans, &r.transCount, nullptr);
    }
    return true;
}

bool ReadPixels(PngReader& r, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_image(r.png, rows);
    png_read_end(r.png, nullptr);
    return true;
}

// One row at a time, for pictures that are not interlaced.
bool ReadRow(PngReader& r, png_bytep row)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_row(r.png, row, nullptr);
    return true;
}

// Reads the chunks after the image data, so a damaged trailing chunk fails the decode.
bool ReadEnd(PngReader& r)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_end(r.png, nullptr);
    return true;
}

// Splits rows of colour (or grey) samples followed by alpha into the picture's row and its
// alpha plane.
void SplitAlpha(
    const std::uint8_t* in, int width, int colourBytes, std::uint8_t* out, std::uint8_t* alpha)
{
    // Each input pixel is colourBytes colour bytes plus one alpha byte. With colourBytes 3, a BGRA
    // pixel puts 3 bytes in out and 1 in alpha.
    for (int x = 0; x < width; ++x, in += colourBytes + 1) {
        std::memcpy(out + x * colourBytes, in, std::size_t(colourBytes));
        alpha[x] = in[colourBytes];
    }
}

// Decodes state into image at full size or reduced for a thumbnail. On false the picture may be
// half built, and DecodePng then destroys it.
bool DecodeInto(ReadState& state, CxImage& image, const DecodeRequest& request, std::string& error)
{
    PngReader r;
    if (!ReadHeader(r, state)) {
        error = std::string("The PNG data is damaged: ") + state.message;
        return false;
    }
    const int width = int(r.width), height = int(r.height);
    // The dimensions are checked against the picture's own limits before any buffer is sized from
    // them.
    if (!CheckDimensions(width, height, error))
        return false;
    auto damaged = [&] {
        error = std::string("The PNG data is damaged: ") + state.message;
        return false;
    };
    const bool palette = r.colorType == PNG_COLOR_TYPE_PALETTE;
    const bool grey
        = r.colorType == PNG_COLOR_TYPE_GRAY || r.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    // Grey-alpha and RGBA output carry alpha, including colour keys turned into alpha; palette
    // transparency is added at the end.
    const bool alpha = (!palette && (r.channels == 2 || r.channels == 4)) || r.greyKeyed;
    const int bpp = palette || grey ? 8 : 24;
    const int colourBytes = bpp / 8;
    std::vector<CxRgbQuad> colors;
    if (palette) {
        // The count is clamped to 0..256, and each entry is stored blue first.
        colors.resize(std::size_t(std::clamp(r.paletteCount, 0, 256)));
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i] = {r.palette[i].blue, r.palette[i].green, r.palette[i].red, 0};
    }
    // The library's row of channels samples; the picture takes it apart.
    Buffer<std::uint8_t> line;
    if (!line.Allocate(std::size_t(width) * r.channels))
        return NotEnoughMemory(width, height, error);

    // Interlaced files are never reduced, because their rows are incomplete until the last pass.
    const int factor = r.interlace == PNG_INTERLACE_NONE
        ? CellReduction(width, height, request, std::max(width, height))
        : 1;
    if (factor > 1) {
        // A thumbnail: each block of rows is averaged as it arrives; palette indices cannot
        // be averaged, so a block keeps its first one.
        RowReducer reducer;
        if (!reducer.Begin(image, width, height, factor, bpp, alpha, palette, error))
            return false;
        Buffer<std::uint8_t> colour, opacity;
        if (alpha
            && (!colour.Allocate(std::size_t(width) * colourBytes)
                || !opacity.Allocate(std::size_t(width))))
            return NotEnoughMemory(width, height, error);
        // Each row is handed to the reducer as soon as it is read, so only one source row is held
        // at a time.
        for (int y = 0; y < height; ++y) {
            if (!ReadRow(r, line.data()))
                return damaged();
            if (alpha) {
                SplitAlpha(line.data(), width, colourBytes, colour.data(), opacity.data());
                reducer.AddRow(colour.data(), opacity.data());
            } else {
                reducer.AddRow(line.data(), nullptr);
            }
        }
        reducer.Finish();
    } else {
        if (!CxImageAccess::CreateUninitialized(image, width, height, bpp, error))
            return false;
        if (alpha && !CxImageAccess::CreateAlpha(image, error))
            return false;
        if (r.interlace != PNG_INTERLACE_NONE) {
            // Every pass touches every row: the rows must stay whole until the last one.
            std::vector<png_bytep> rows(static_cast<std::size_t>(height));
            Buffer<std::uint8_t> work;
            // With alpha, the library's interleaved rows for the whole picture are gathered in
            // work and split afterwards. Without alpha, the library writes straight into the
            // picture's rows.
            if (alpha && !work.Allocate(std::size_t(width) * r.channels * height))
                return NotEnoughMemory(width, height, error);
            for (int y = 0; y < height; ++y)
                rows[std::size_t(y)]
                    = alpha ? work.data() + std::size_t(y) * width * r.channels : image.GetRow(y);
            if (!ReadPixels(r, rows.data()))
                return damaged();
            for (int y = 0; alpha && y < height; ++y)
                SplitAlpha(rows[std::size_t(y)], width, colourBytes, image.GetRow(y),
                    image.AlphaGetPointer() + std::size_t(y) * width);
        } else {
            // Rows without alpha go straight into the picture, while rows with alpha pass through
            // line and are split.
            for (int y = 0; y < height; ++y) {
                std::uint8_t* out = image.GetRow(y);
                if (!ReadRow(r, alpha ? line.data() : out))
                    return damaged();
                if (alpha)
                    SplitAlpha(line.data(), width, colourBytes, out,
                        image.AlphaGetPointer() + std::size_t(y) * width);
            }
            if (!ReadEnd(r))
                return damaged();
        }
    }
    // This records the file's original depth, for example 16-bit RGB gives 48.
    image.SetFileBpp(r.bitDepth * r.fileChannels);
    if (palette)
        image.SetPalette(colors);
    // Indices past the tRNS entries stay opaque at 255, so one entry of 0 makes only index 0
    // transparent. The loop uses the picture's own size, which is smaller than the file's after a
    // thumbnail reduction.
    if (palette && r.trans && r.transCount > 0) {
        std::uint8_t table[256];
        std::memset(table, 255, sizeof table);
        for (int i = 0; i < std::min(r.transCount, 256); ++i)
            table[i] = r.trans[i];
        if (!CxImageAccess::CreateAlpha(image, error))
            return false;
        const std::size_t width = std::size_t(image.GetWidth());
        for (int y = 0; y < image.GetHeight(); ++y)
            LookUp(image.GetRow(y), image.AlphaGetPointer() + y * width, width, table);
    }
    return true;
}

struct PngWriter
{
    png_structp png = nullptr;
    png_infop info = nullptr;

    // Releases the write structs that WriteAll created, including after a longjmp.
    ~PngWriter()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// Performs the whole libpng write under one setjmp, always at 8 bits per sample and without
// interlacing. On a libpng error it returns false with message filled.
bool WriteAll(PngWriter& w, WriteState& state, char* message, png_uint_32 width, png_uint_32 height,
    int colorType, png_colorp plte, png_bytepp rows)
{
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, ErrorCallback, WarningCallback);
    if (!w.png)
        return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info)
        return false;
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_set_write_fn(w.png, &state, WriteCallback, FlushCallback);
    png_set_IHDR(w.png, w.info, width, height, 8, colorType, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A palette file always declares 256 entries.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(w.png, w.info, plte, 256);
    png_set_compression_level(w.png, 6);
    png_write_info(w.png, w.info);
    // The rows are in blue, green, red order, so libpng swaps them while writing.
    if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        png_set_bgr(w.png);
    png_write_image(w.png, rows);
    png_write_end(w.png, nullptr);
    return true;
}

// Picks a colour type from the picture, points rows straight at the picture where its layout
// already matches, and builds interleaved rows in work otherwise.
bool EncodeInto(const CxImage& image, WriteState& state, std::string& error)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const bool grey = image.IsGrayScale();
    const bool alpha = image.AlphaIsValid();
    // An 8-bit picture that is not grey is written with its palette.
    const bool indexed = image.GetBpp() == 8 && !grey;

    int colorType = PNG_COLOR_TYPE_RGB;
    if (grey)
        colorType = alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
    else if (indexed)
        colorType = PNG_COLOR_TYPE_PALETTE;
    else if (alpha)
        colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // An indexed picture with an alpha plane is written as RGBA, since its alpha may vary
    // between pixels of the same index.
    if (indexed && alpha)
        colorType = PNG_COLOR_TYPE_RGB_ALPHA;

    png_color plte[256];
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        const auto pal = image.GetPalette();
        for (int i = 0; i < 256; ++i)
            plte[i] = {pal[i].red, pal[i].green, pal[i].blue};
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    std::vector<std::uint8_t> work;
    const std::uint8_t* a = image.AlphaGetPointer();
    // Grey, palette and 24-bit colour rows are passed without copying, and the const_cast only
    // fits the library's signature.
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_PALETTE
        || (colorType == PNG_COLOR_TYPE_RGB && image.GetBpp() == 24)) {
        for (int y = 0; y < height; ++y)
            rows[std::size_t(y)] = const_cast<png_bytep>(image.GetRow(y));
    } else {
        // Grey with alpha, colour not stored at 24 bits, and RGBA are all built in work, at width
        // × channels bytes per row.
        const int channels = colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
            : colorType == PNG_COLOR_TYPE_RGB                       ? 3
                                                                    : 4;
        work.resize(std::size_t(width) * channels * height);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* out = work.data() + std::size_t(y) * width * channels;
            rows[std::size_t(y)] = out;
            if (channels == 2) {
                const std::uint8_t* in = image.GetRow(y);
                for (int x = 0; x < width; ++x) {
                    out[2 * x] = in[x];
                    // The alpha plane is indexed at y * width + x.
                    out[2 * x + 1] = a[std::size_t(y) * width + x];
                }
            } else if (channels == 3) {
                ComposeBgr(image, y, out);
            } else {
                ComposeBgra(image, y, out);
            }
        }
    }
    char message[200] = {};
    PngWriter w;
    if (!WriteAll(w, state, message, png_uint_32(width), png_uint_32(height), colorType, plte,
            rows.data())) {
        error = std::string("PNG encoding failed: ") + message;
        return false;
    }
    return true;
}

} // namespace

bool SniffPng(Bytes data)
{
    return data.size() >= 8 && std::memcmp(data.data(), kSignature, 8) == 0;
}

bool ProbePng(Bytes data, CxImageProbe& probe, std::string& error)
{
    ByteReader r(data);
    // The first chunk must be 13 bytes long and be the header chunk, whose fields are read
    // directly without libpng.
    if (!SniffPng(data) || !r.skip(8) || r.be32() != 13 || r.be32() != 0x49484452) {
        error = "Not a PNG file.";
        return false;
    }
    // Values above 0x7FFFFFFF are clamped so that they fit an int.
    probe.width = int(std::min<std::uint32_t>(r.be32(), 0x7FFFFFFF));
    probe.height = int(std::min<std::uint32_t>(r.be32(), 0x7FFFFFFF));
    const int depth = r.u8();
    const int colorType = r.u8();
    if (!r.ok()) {
        error = "The PNG header is truncated.";
        return false;
    }
    // Colour types 2 (RGB), 4 (grey with alpha) and 6 (RGBA) carry 3, 2 and 4 channels, and grey
    // and palette carry 1. For example, depth 8 with type 6 gives a bpp of 32.
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    probe.bpp = depth * channels;
    return true;
}

bool DecodePng(Bytes data, CxImage& image, const DecodeRequest& request, std::string& error)
{
    if (!SniffPng(data)) {
        error = "Not a PNG file.";
        return false;
    }
    ReadState state {data};
    if (!DecodeInto(state, image, request, error)) {
        // A failed decode leaves no half-filled picture behind.
        image.Destroy();
        return false;
    }
    return true;
}

bool EncodePng(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string&)
{
    // WriteCallback only appends, so out is cleared first.
    out.clear();
    WriteState state {&out};
    return EncodeInto(image, state, error);
}

} // namespace imagekit
