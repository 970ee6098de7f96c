// The internal interface between the picture object and its file-format codecs.
#pragma once

#include "platform/imagekit/CxImage.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Gives the codecs the few internals they need to fill a picture fast.
struct CxImageAccess
{
    // Like Create, but the pixels are left unset: the decoder writes every row.
    static bool CreateUninitialized(
        CxImage& image, int width, int height, int bpp, std::string& error);
};

namespace imagekit {

struct DecodeRequest
{
    // Thumbnail cell the caller will fit the picture into; 0 = full size wanted.
    int cellWidth = 0;
    int cellHeight = 0;
};

using Bytes = std::span<const std::uint8_t>;
using DecodeFn
    = bool (*)(Bytes data, CxImage& image, const DecodeRequest& request, std::string& error);
using EncodeFn = bool (*)(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string& warning);
using ProbeFn = bool (*)(Bytes data, CxImageProbe& probe, std::string& error);
using SniffFn = bool (*)(Bytes data);

struct Codec
{
    ImageFormatId id;
    DecodeFn decode; // null: cannot read
    EncodeFn encode; // null: cannot write
    ProbeFn probe;
    SniffFn sniff;
};

// Codecs in the order content sniffing tries them.
std::span<const Codec> AllCodecs();
const Codec* FindCodec(ImageFormatId id);

// Fails with a readable text unless width x height is a picture the kit may allocate.
bool CheckDimensions(std::int64_t width, std::int64_t height, std::string& error);

// Compressed data can describe a picture far larger than itself, but only up to the best
// ratio its compression reaches. Above 16 megapixels, a picture must come with at least
// one byte of data per maxPixelsPerByte pixels, so a tiny forged file cannot make the kit
// allocate and clear hundreds of megabytes.
bool CheckDataFor(std::int64_t width, std::int64_t height, std::size_t dataSize,
    std::uint64_t maxPixelsPerByte, std::string& error);

// Rows of a picture that has an alpha plane, expanded to BGRA (for encoders).
void ComposeBgra(const CxImage& image, int y, std::uint8_t* bgra);
// Row y as BGR bytes whatever the depth (palette expanded).
void ComposeBgr(const CxImage& image, int y, std::uint8_t* bgr);

#define IMAGEKIT_DECLARE_CODEC(name)                                                               \
    bool Decode##name(Bytes, CxImage&, const DecodeRequest&, std::string&);                        \
    bool Encode##name(const CxImage&, std::vector<std::uint8_t>&, std::string&, std::string&);     \
    bool Probe##name(Bytes, CxImageProbe&, std::string&);                                          \
    bool Sniff##name(Bytes);

IMAGEKIT_DECLARE_CODEC(Bmp)
IMAGEKIT_DECLARE_CODEC(Jpeg)
IMAGEKIT_DECLARE_CODEC(Png)
IMAGEKIT_DECLARE_CODEC(Tiff)
IMAGEKIT_DECLARE_CODEC(Tga)
IMAGEKIT_DECLARE_CODEC(Pcx)
IMAGEKIT_DECLARE_CODEC(Wbmp)
IMAGEKIT_DECLARE_CODEC(Pnm)
IMAGEKIT_DECLARE_CODEC(Ras)
IMAGEKIT_DECLARE_CODEC(Pgx)
IMAGEKIT_DECLARE_CODEC(Ska)
IMAGEKIT_DECLARE_CODEC(Psd)
IMAGEKIT_DECLARE_CODEC(Ico)
IMAGEKIT_DECLARE_CODEC(Gif)
IMAGEKIT_DECLARE_CODEC(Jp2)
IMAGEKIT_DECLARE_CODEC(Jpc)
IMAGEKIT_DECLARE_CODEC(Mng)
IMAGEKIT_DECLARE_CODEC(Raw)

#undef IMAGEKIT_DECLARE_CODEC

// An 8-bit copy of the picture: exact when it has at most 256 colours, otherwise reduced by
// median cut (reduced is then set).
bool ToIndexed(const CxImage& source, CxImage& indexed, bool& reduced, std::string& error);

// The 8-bit copy a palette-only format writes: refused above 65,535 pixels a side (the
// formats' 16-bit sizes), with a warning for the caller when colours had to be reduced.
bool IndexedForSave(const CxImage& source, const char* formatName, CxImage& indexed,
    std::string& error, std::string& warning);

} // namespace imagekit
