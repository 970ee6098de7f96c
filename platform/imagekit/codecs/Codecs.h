// The internal interface between the picture object and its file-format codecs.
#pragma once

#include "platform/imagekit/CxImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

// Gives the codecs the few internals they need to fill a picture fast.
struct CxImageAccess
{
    // Like Create, but the pixels are left unset: the decoder writes every row. Fails with
    // the loader's texts: too large for the budget, or not enough memory.
    static bool CreateUninitialized(
        CxImage& image, int width, int height, int bpp, std::string& error);
    // AlphaCreate, failing with the loader's text when the memory cannot hold the plane.
    static bool CreateAlpha(CxImage& image, std::string& error);
};

namespace imagekit {

struct DecodeRequest
{
    // Thumbnail cell the caller will fit the picture into; 0 = full size wanted.
    int cellWidth = 0;
    int cellHeight = 0;
    // A snapshot of the process's budget, taken when the decode starts.
    CxDecodeBudget budget = CxImage::DecodeBudget();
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

// "Not enough memory to open a picture of W x H pixels." into error; returns false.
bool NotEnoughMemory(std::int64_t width, std::int64_t height, std::string& error);

// A working buffer of plain values sized by a file: allocated without throwing, left unset
// or zeroed (which costs nothing until it is written). A decoder checks Allocate and answers
// NotEnoughMemory when it fails.
template <typename T>
class Buffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    bool Allocate(std::size_t count, bool zeroed = false)
    {
        data_.reset();
        size_ = 0;
        if (count > SIZE_MAX / sizeof(T))
            return false;
        const std::size_t n = std::max<std::size_t>(count, 1);
        void* p = zeroed ? std::calloc(n, sizeof(T)) : std::malloc(n * sizeof(T));
        data_.reset(static_cast<T*>(p));
        size_ = data_ ? count : 0;
        return data_ != nullptr;
    }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_.get()[i]; }
    const T& operator[](std::size_t i) const { return data_.get()[i]; }

private:
    struct Free
    {
        void operator()(T* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<T, Free> data_;
    std::size_t size_ = 0;
};

// A 16-bit sample as 8 bits, rounded to the nearest level (v * 255 / 65535): the one rule
// every format with deep samples follows.
inline std::uint8_t Scale16(std::uint32_t v)
{
    return std::uint8_t((v * 255u + 32895u) >> 16);
}

// A sample of 0..maxValue as 8 bits, rounded to the nearest level; Scale16 for 65535.
inline std::uint8_t ScaleToByte(std::uint32_t v, std::uint32_t maxValue)
{
    return std::uint8_t((std::uint64_t(std::min(v, maxValue)) * 255u + maxValue / 2) / maxValue);
}

// The whole factor a picture of width x height may be reduced by for the request's cell:
// the largest that keeps it at least as large as the cell in the direction that limits
// fitting into it (1 without a cell, and never more than maxFactor).
int CellReduction(int width, int height, const DecodeRequest& request, int maxFactor);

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
