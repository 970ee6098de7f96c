// GIF through giflib: the first frame on its logical screen, transparency as alpha; written
// as one 8-bit frame, true-colour pictures reduced to 256 colours first.
#include "platform/imagekit/codecs/Codecs.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace imagekit {
namespace {

// The whole file and how far giflib has consumed it, handed to giflib as UserData by DGifOpen.
struct ReadState
{
    Bytes data;
    std::size_t pos = 0;
};

// Copies at most what is left after pos, so pos never passes the end; a negative length counts as
// 0. Near the end it returns fewer bytes than asked, which giflib sees as a short read.
int ReadFunc(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* s = static_cast<ReadState*>(gif->UserData);
    const std::size_t n
        = std::min<std::size_t>(std::size_t(std::max(length, 0)), s->data.size() - s->pos);
    std::memcpy(buffer, s->data.data() + s->pos, n);
    s->pos += n;
    return int(n);
}

// Appends every byte and always reports the full length, so the encoder never sees a short write.
int WriteFunc(GifFileType* gif, const GifByteType* buffer, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), buffer, buffer + length);
    return length;
}

// Lets unique_ptr close the decoder on every early return in DecodeGif; the close's own error code
// is ignored.
struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// "The GIF data is damaged: " plus giflib's text, or the sentence ends with a period when giflib
// has no text for the code.
std::string GifText(int code)
{
    const char* text = GifErrorString(code);
    return std::string("The GIF data is damaged") + (text ? std::string(": ") + text : ".");
}

// 13 bytes cover the 6-byte signature and the 7-byte screen descriptor. The width and height are
// little-endian at bytes 6..9 and may be 0. Only "GIF" is checked here; SniffGif checks the
// version.
bool ReadScreen(Bytes data, int& width, int& height, std::string& error)
{
    if (data.size() < 13 || std::memcmp(data.data(), "GIF", 3) != 0) {
        error = "Not a GIF file.";
        return false;
    }
    width = data[6] | (data[7] << 8);
    height = data[8] | (data[9] << 8);
    return true;
}

} // namespace

bool SniffGif(Bytes data)
{
    return data.size() >= 6
        && (std::memcmp(data.data(), "GIF87a", 6) == 0
            || std::memcmp(data.data(), "GIF89a", 6) == 0);
}

bool ProbeGif(Bytes data, CxImageProbe& probe, std::string& error)
{
    if (!ReadScreen(data, probe.width, probe.height, error))
        return false;
    probe.bpp = 8;
    return true;
}

bool DecodeGif(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    int screenWidth = 0, screenHeight = 0;
    if (!ReadScreen(data, screenWidth, screenHeight, error))
        return false;
    ReadState state {data};
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&state, ReadFunc, &code));
    if (!gif) {
        error = GifText(code);
        return false;
    }
    // Each graphics control extension overwrites this, so the last one before the image descriptor
    // decides.
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            error = GifText(gif->Error);
            return false;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            error = "The GIF file holds no picture.";
            return false;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int function = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &function, &block) == GIF_ERROR) {
                error = GifText(gif->Error);
                return false;
            }
            // block[0] is the sub-block length; the control block needs its 4 bytes.
            if (function == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                DGifExtensionToGCB(block[0], block + 1, &gcb);
                transparent = gcb.TransparentColor;
            }
            // The remaining sub-blocks are drained so the reader stands at the next record.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
                    error = GifText(gif->Error);
                    return false;
                }
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            error = GifText(gif->Error);
            return false;
        }
        break;
    }

    const GifImageDesc& desc = gif->Image;
    // A screen of 0 x 0 (some writers) takes the frame's size.
    if (screenWidth == 0 || screenHeight == 0) {
        // A frame at left 10 and width 100 on a 0-wide screen gives a screen 110 wide.
        screenWidth = desc.Left + desc.Width;
        screenHeight = desc.Top + desc.Height;
    }
    // The frame is checked too because the line buffer is desc.Width long, whatever the screen's
    // size.
    if (!CheckDimensions(screenWidth, screenHeight, error)
        || !CheckDimensions(desc.Width, desc.Height, error))
        return false;
    // The frame's local map wins over the global one. With neither, all 256 entries keep their
    // default value.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!CxImageAccess::CreateUninitialized(image, screenWidth, screenHeight, 8, error))
        return false;
    image.SetFileBpp(map ? map->BitsPerPixel : 8);
    std::vector<CxRgbQuad> colors(256);
    if (map) {
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
            colors[std::size_t(i)]
                = {map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0};
    }
    image.SetPalette(colors);
    // Around the frame: the transparent index when there is one, else the background. A
    // row is filled when the frame's line for it arrives, and the rows beyond the frame
    // after its last line, so a frame cut short leaves nothing filled in vain.
    const std::uint8_t fill = std::uint8_t(transparent >= 0 ? transparent : gif->SBackGroundColor);
    // The frame is clipped to the screen. Left 200 and width 100 on a 256-wide screen give columns
    // 200..256, and putLine copies from offset 0 of the line.
    const int frameTop = std::clamp(desc.Top, 0, screenHeight);
    const int frameBottom = std::clamp(desc.Top + desc.Height, frameTop, screenHeight);
    const int frameLeft = std::clamp(desc.Left, 0, screenWidth);
    const int frameRight = std::clamp(desc.Left + desc.Width, frameLeft, screenWidth);

    Buffer<GifPixelType> line;
    if (!line.Allocate(std::size_t(desc.Width)))
        return NotEnoughMemory(screenWidth, screenHeight, error);
    // The row padding up to GetEffWidth also gets the fill. Lines that fall outside the screen are
    // read but dropped.
    auto putLine = [&](int frameY) {
        const int y = desc.Top + frameY;
        if (y < 0 || y >= screenHeight)
            return;
        std::uint8_t* out = image.GetRow(y);
        std::memset(out, fill, std::size_t(frameLeft));
        std::memset(out + frameRight, fill, image.GetEffWidth() - std::size_t(frameRight));
        if (frameRight > frameLeft)
            std::memcpy(out + frameLeft, line.data() + (frameLeft - desc.Left),
                std::size_t(frameRight - frameLeft));
    };
    // The passes start at 0, 4, 2, 1 with steps 8, 8, 4, 2. For height 10 that gives rows 0,8,
    // then 4, then 2,6, then 1,3,5,7,9.
    if (desc.Interlace) {
        static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
                if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) {
                    error = GifText(gif->Error);
                    return false;
                }
                putLine(y);
            }
        }
    } else {
        for (int y = 0; y < desc.Height; ++y) {
            if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) {
                error = GifText(gif->Error);
                return false;
            }
            putLine(y);
        }
    }
    // This runs only after every line was read, so an error return above skips this work.
    for (int y = 0; y < screenHeight; ++y) {
        if (y < frameTop || y >= frameBottom)
            std::memset(image.GetRow(y), fill, image.GetEffWidth());
    }
    // Alpha is 0 wherever the index equals the transparent one, whether it came from the frame or
    // from the fill. The alpha rows are packed width-wide with no padding.
    if (transparent >= 0) {
        if (!CxImageAccess::CreateAlpha(image, error))
            return false;
        std::uint8_t* a = image.AlphaGetPointer();
        for (int y = 0; y < screenHeight; ++y) {
            const std::uint8_t* row = image.GetRow(y);
            for (int x = 0; x < screenWidth; ++x)
                *a++ = row[x] == transparent ? 0 : 255;
        }
    }
    return true;
}

bool EncodeGif(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string& warning)
{
    CxImage indexed;
    if (!IndexedForSave(image, "GIF", indexed, error, warning))
        return false;
    const int width = indexed.GetWidth(), height = indexed.GetHeight();

    // Transparency needs a palette index no visible pixel uses.
    int transparent = -1;
    // Only pixels with alpha of at least 128 mark their index as used. The highest unused index is
    // chosen, and only when some pixel is clear; if all 256 are used, clear pixels keep their
    // colour and no transparency is written.
    if (indexed.AlphaIsValid()) {
        bool used[256] = {};
        bool anyClear = false;
        const std::uint8_t* a = indexed.AlphaGetPointer();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (a[std::size_t(y) * width + x] >= 128)
                    used[indexed.GetRow(y)[x]] = true;
                else
                    anyClear = true;
            }
        for (int i = 255; i >= 0 && anyClear; --i)
            if (!used[i]) {
                transparent = i;
                break;
            }
        if (transparent >= 0)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (a[std::size_t(y) * width + x] < 128)
                        indexed.GetRow(y)[x] = std::uint8_t(transparent);
    }

    out.clear();
    int code = 0;
    GifFileType* gif = EGifOpen(&out, WriteFunc, &code);
    if (!gif) {
        error = "GIF encoder unavailable.";
        return false;
    }
    GifColorType colors[256];
    const auto palette = indexed.GetPalette();
    // giflib's colour entries are ordered red, green, blue; the loop reads 256 palette entries.
    for (int i = 0; i < 256; ++i)
        colors[i] = {palette[i].red, palette[i].green, palette[i].blue};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    // An 8-bit colour resolution, background index 0 and the 256-entry map as the global table.
    bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_ERROR;
    if (ok && transparent >= 0) {
        GraphicsControlBlock gcb {};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = transparent;
        GifByteType block[4];
        EGifGCBToExtension(&gcb, block);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) != GIF_ERROR;
    }
    // One frame covering the whole screen, not interlaced, with no local map.
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, indexed.GetRow(y), width) != GIF_ERROR;
    GifFreeMapObject(map);
    int closeError = 0;
    // The close runs even after a failed step, and a failure while closing also fails the encode.
    if (EGifCloseFile(gif, &closeError) == GIF_ERROR)
        ok = false;
    if (!ok) {
        error = "GIF encoding failed.";
        return false;
    }
    return true;
}

} // namespace imagekit
