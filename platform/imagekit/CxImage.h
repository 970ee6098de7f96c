// The imaging kit's picture object: an 8-bit indexed or 24-bit BGR bitmap with optional
// alpha and selection planes, its pixel operations and its file formats.
//
// Storage: rows top-down, each padded to a multiple of 4 bytes (GetEffWidth), so the
// pixels can be shown as a cv::Mat or a QImage without copying. 8-bit pictures carry a
// 256-entry palette; files of 1 and 4 bits per pixel are widened to 8 bits on load and
// files of 32 bits are split into 24-bit colour plus an alpha plane; GetFileBpp keeps the
// depth the file recorded. The alpha and selection planes hold one byte per pixel,
// width bytes per row, top-down, no padding.
//
// Selection coordinates count rows from the bottom (y = 0 is the last stored row), as
// the kit's callers expect; everything else (Crop, IsInside, row pointers) is top-down.
//
// Errors are values: a failed call returns false and leaves a readable text in
// GetLastError; nothing throws.
#pragma once

#include "platform/imagekit/ImageFormat.h"

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QImage;
class QPainter;
class QRect;
namespace cv {
class Mat;
}

// A rectangle as the program's drawing code passes it: right and bottom exclusive.
struct CxRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// One palette entry, in the byte order of a BMP palette.
struct CxRgbQuad
{
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    friend bool operator==(const CxRgbQuad&, const CxRgbQuad&) = default;
};
static_assert(sizeof(CxRgbQuad) == 4);

// What one decode may cost. Every loader checks a picture's size against the pixel limit
// before it allocates anything, and every allocation sized by a file is checked: a picture
// the memory cannot hold fails its load with "Not enough memory to open a picture of W x H
// pixels." The decoding libraries that keep working memory of their own (JPEG coefficient
// buffers, a JPEG 2000 tile, the TIFF and MNG libraries' buffers, camera raw developing)
// are held under workBytes. A JPEG 2000 decode also stops once it has used more processor
// time than milliseconds plus millisecondsPerMegabyte for each megabyte of its data.
struct CxDecodeBudget
{
    std::uint64_t pixels = 256ull << 20;
    std::uint64_t workBytes = 1ull << 30;
    std::uint32_t milliseconds = 5000;
    std::uint32_t millisecondsPerMegabyte = 1000;
    friend bool operator==(const CxDecodeBudget&, const CxDecodeBudget&) = default;
};

// Allocates with the nothrow form of new and turns a failure into std::bad_alloc itself, so
// the picture's planes can be grown under a memory limit and the failure caught (an
// address-sanitized build reports a failing throwing new as fatal before any catch).
template <typename T>
struct CxCheckedAllocator
{
    using value_type = T;
    CxCheckedAllocator() = default;
    template <typename U>
    CxCheckedAllocator(const CxCheckedAllocator<U>&) noexcept
    { }
    T* allocate(std::size_t count)
    {
        if (void* p = ::operator new(count * sizeof(T), std::nothrow))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }
    friend bool operator==(const CxCheckedAllocator&, const CxCheckedAllocator&) = default;
};

// What a header-only probe learns about a file (for the thumbnail list).
struct CxImageProbe
{
    ImageFormatId type = ImageFormat::Unknown;
    int width = 0;
    int height = 0;
    int bpp = 0; // bits per pixel as the file records them (e.g. 1, 8, 24, 32, 48)
};

class CxImage
{
public:
    // Pictures larger than this are refused by every decoder and by Create, so a forged
    // header can never ask for a huge allocation.
    static constexpr int kMaxDimension = 65535;
    static constexpr std::uint64_t kMaxPixels = 256ull * 1024 * 1024;

    // Process-wide lower pixel cap (0 restores kMaxPixels); the fuzz targets use it to keep
    // each run small. Thread-safe.
    static void SetPixelLimit(std::uint64_t pixels);
    static std::uint64_t PixelLimit();
    // The whole decode budget (the pixel limit is its first field; larger than kMaxPixels
    // counts as kMaxPixels, 0 as the default). Thread-safe; a decode reads it once.
    static void SetDecodeBudget(const CxDecodeBudget& budget);
    static CxDecodeBudget DecodeBudget();

    enum ResampleMode : int
    {
        kResampleBilinear = 0,
        kResampleNearest = 1,
    };

    CxImage();
    // Loads a file (see Load); check IsValid afterwards.
    explicit CxImage(std::string_view path, ImageFormatId type = ImageFormat::Unknown);
    CxImage(const CxImage& other);
    CxImage& operator=(const CxImage& other);
    CxImage(CxImage&& other) noexcept;
    CxImage& operator=(CxImage&& other) noexcept;
    ~CxImage();

    // ---- creation and ownership ----
    // A new picture of the given size. bpp 1, 4 and 8 give an 8-bit picture with a grey
    // palette (the requested depth is remembered as the file depth), 24 a black BGR
    // picture, 32 a 24-bit picture with an opaque alpha plane. The pixels are zeroed.
    bool Create(int width, int height, int bpp, ImageFormatId type = ImageFormat::Unknown);
    void Destroy();
    // This picture := src; pixels, selection and alpha as asked (a plane not copied is
    // dropped). Copying an empty picture empties this one. False, with this picture emptied,
    // when the memory cannot hold the copy; a copy constructed or assigned then says so
    // through IsValid and GetLastError.
    bool Copy(const CxImage& src, bool copyPixels = true, bool copySelection = true,
        bool copyAlpha = true);
    // Moves everything out of `from` into this picture; `from` is left empty. Always true.
    bool Transfer(CxImage& from);
    // A picture from a QImage (any format); no palette is kept unless the QImage is 8-bit
    // indexed. Alpha is kept when the QImage has an alpha channel.
    bool CreateFromQImage(const QImage& image);

    // ---- queries ----
    bool IsValid() const { return pixels_ != nullptr; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // Bits per pixel of the storage: 8 (indexed) or 24 (BGR); 0 when empty.
    int GetBpp() const { return bpp_; }
    // Bits per pixel the file recorded (e.g. 1, 4, 16, 32, 48); GetBpp for created pictures.
    int GetFileBpp() const { return fileBpp_; }
    void SetFileBpp(int bpp) { fileBpp_ = bpp; }
    // Format id the picture was loaded from or last saved as.
    ImageFormatId GetType() const { return type_; }
    void SetType(ImageFormatId type) { type_ = type; }
    // Bytes per stored row, a multiple of 4.
    std::uint32_t GetEffWidth() const { return stride_; }
    std::size_t GetSize() const { return std::size_t(stride_) * std::size_t(height_); }
    bool IsInside(int x, int y) const;
    // The last error text (empty after a success); a save that changed the picture's
    // colours to fit the format leaves a note here too (see GetLastWarning).
    const std::string& GetLastError() const { return lastError_; }
    // A note from the last save that succeeded with a loss, such as a GIF quantised to
    // 256 colours; empty otherwise.
    const std::string& GetLastWarning() const { return lastWarning_; }

    // ---- pixels and palette ----
    std::uint8_t* GetBits() { return pixels_.get(); }
    const std::uint8_t* GetBits() const { return pixels_.get(); }
    // Row y counted from the top; null outside the picture.
    std::uint8_t* GetRow(int y);
    const std::uint8_t* GetRow(int y) const;
    // 256 entries for 8-bit pictures, none for 24-bit ones.
    std::span<const CxRgbQuad> GetPalette() const { return palette_; }
    // Copies up to 256 entries; the rest become black. Only for 8-bit pictures.
    bool SetPalette(std::span<const CxRgbQuad> colors);
    void SetGrayPalette();
    // True for an 8-bit picture whose palette is the grey ramp 0..255.
    bool IsGrayScale() const;
    // Colour of a pixel (top-down coordinates); black outside the picture.
    CxRgbQuad GetPixelColor(int x, int y) const;

    // ---- alpha plane ----
    bool AlphaCreate(); // opaque (255)
    void AlphaDelete();
    bool AlphaIsValid() const { return !alpha_.empty(); }
    std::uint8_t* AlphaGetPointer() { return alpha_.empty() ? nullptr : alpha_.data(); }
    const std::uint8_t* AlphaGetPointer() const { return alpha_.empty() ? nullptr : alpha_.data(); }

    // ---- selection plane (bottom-up rows, see the file comment) ----
    bool SelectionCreate(); // all 0
    void SelectionDelete();
    // Sets every selection byte to level (creating the plane when needed).
    bool SelectionClear(std::uint8_t level = 0);
    // Sets the rectangle to level. Columns left <= x < right; bottom-up rows
    // bottom < y <= top, which is the top-down half-open rectangle mirrored by
    // y' = height - 1 - y. Swapped edges are put in order; the rectangle is clipped.
    bool SelectionAddRect(CxRect rect, std::uint8_t level = 255);
    // True when the plane exists and selects at least one pixel.
    bool SelectionIsValid() const;
    // Bounding box of the selected pixels in the convention of SelectionAddRect.
    bool SelectionGetBox(CxRect& box) const;
    std::uint8_t* SelectionGetPointer() { return selection_.empty() ? nullptr : selection_.data(); }

    // ---- geometry ----
    // Upside down. The selection plane follows only when asked; the alpha plane by default.
    bool Flip(bool flipSelection = false, bool flipAlpha = true);
    // Left to right, with the same plane options as Flip.
    bool Mirror(bool mirrorSelection = false, bool mirrorAlpha = true);
    // A quarter turn counter-clockwise / clockwise, in place or into out; all planes turn.
    bool RotateLeft(CxImage* out = nullptr);
    bool RotateRight(CxImage* out = nullptr);
    // Keeps columns left <= x < right and top-down rows top <= y < bottom (clipped to the
    // picture, edges put in order); in place or into out. An empty result fails.
    bool Crop(int left, int top, int right, int bottom, CxImage* out = nullptr);
    bool Crop(const CxRect& rect, CxImage* out = nullptr);
    // New size, in place or into out. Nearest keeps 8-bit palette pictures indexed;
    // bilinear turns colour palettes into 24-bit (a grey ramp stays 8-bit). The alpha plane
    // is resampled alike, the selection dropped.
    bool Resample(
        int newWidth, int newHeight, int mode = kResampleBilinear, CxImage* out = nullptr);

    // ---- colour operations ----
    // Light and Gamma build one 256-entry table (in double precision) and apply it to every
    // colour byte, or to the palette of an 8-bit picture; results are clamped to 0..255.
    //
    // Light(b, c): v' = trunc(b + 128 + (c + 100) * 0.01 * (v - 128) + 0.5).
    // c = 0 adds b; b = 0 scales the distance from 128 by (c + 100) %.
    bool Light(int brightness, int contrast = 0);
    // Gamma(x), x > 0: v' = trunc(v^(1/x) / (255^(1/x) / 255)), i.e. 255 * (v/255)^(1/x)
    // truncated (a 1e-9 nudge before truncating keeps 255 at 255 despite rounding in the
    // quotient). x <= 0 changes nothing and returns false.
    bool Gamma(float gamma);
    // Saturate(s, 1): HSL on a 0..255 scale (the standard double-hexcone model:
    // L = (max + min) / 2, S = 255 (max - min) / (max + min) for L <= 127.5, else
    // 255 (max - min) / (510 - max - min)). S' = clamp(S + s, 0, 255); hue and lightness are
    // kept exactly, so each channel becomes v' = L + (v - L) S' / S, computed in single
    // precision and rounded once (s = 0 changes nothing). Grey pixels (S = 0) have no hue
    // and stay grey. Palette pictures change their palette. Only model 1 (HSL) exists;
    // other values return false.
    bool Saturate(int saturation, int colorModel = 1);
    // An 8-bit grey picture: Y = 0.299 R + 0.587 G + 0.114 B, rounded (BT.601 weights).
    bool GrayScale();
    // Each non-null output becomes an 8-bit grey picture of one channel.
    bool SplitRGB(CxImage* red, CxImage* green, CxImage* blue) const;

    // ---- views (zero copy; valid while the picture keeps its size and depth) ----
    // CV_8UC1 (palette indices) or CV_8UC3 (BGR); writes go to the picture.
    cv::Mat GetMatView();
    // Format_Indexed8 with the palette, or Format_BGR888; alpha is not part of the view.
    // The QImage shares the pixels read-only: Qt copies them if the QImage is painted on.
    QImage GetQImageView() const;
    // A deep copy: ARGB32 when an alpha plane exists, else the view's format.
    QImage ToQImage() const;

    // ---- drawing ----
    // Draws the picture stretched into (x, y, cx, cy); cx or cy < 0 means the natural size.
    // An optional clip rectangle limits the painting; smooth selects bilinear filtering.
    bool Draw(QPainter* painter, int x, int y, int cx = -1, int cy = -1,
        const QRect* clip = nullptr, bool smooth = false) const;
    bool Draw(QPainter* painter, const QRect& target, const QRect* clip = nullptr,
        bool smooth = false) const;

    // ---- files and memory buffers ----
    // Loads a file by format id; when the id is 0 or the content does not fit it, the
    // format is recognised from the content. False with GetLastError on failure; the
    // picture is then empty. A file larger than any picture within the pixel limit can
    // make in those formats (imagekit::MaxPictureFileBytes) fails as damaged without
    // being read.
    bool Load(std::string_view path, ImageFormatId type = ImageFormat::Unknown);
    // Like Load, but a large picture comes reduced where its format allows it, by the
    // largest factor that still leaves it at least as large as the cell of
    // cellWidth x cellHeight in the direction that limits fitting into it: JPEG by 2, 4 or
    // 8 (its own scaled decoding), JPEG 2000 by a power of two (its resolution levels), PNG
    // (not interlaced) and TIFF strips by any whole factor, each block of pixels averaged
    // as the rows are decoded (a colour palette keeps the block's first pixel), so the
    // full-size picture is never held in memory. Other formats load at full size.
    bool LoadForCell(std::string_view path, ImageFormatId type, int cellWidth, int cellHeight);
    // Writes the picture in the given format (0: the format of the path's extension) to a
    // temporary file next to path and renames it into place.
    bool Save(std::string_view path, ImageFormatId type = ImageFormat::Unknown);
    // A complete file image in memory. BMP (id 1) is the exchange format of the program's
    // pixel tools: 14-byte file header, 40-byte information header, 256-entry palette for
    // 8-bit pictures, rows bottom-up padded to 4 bytes, 24-bit pixels blue, green, red;
    // the alpha plane is never written into it.
    bool Encode(std::vector<std::uint8_t>& out, ImageFormatId type);
    bool Decode(std::span<const std::uint8_t> data, ImageFormatId type);

    // The kit's extension look-up (same as GetFormatIdFromExtension).
    static ImageFormatId GetTypeIdFromName(std::string_view extension);
    // Reads the start of the file to learn its size and depth, and the whole file only when
    // the start does not tell and the file is no larger than a picture's (as Load).
    static bool Probe(
        std::string_view path, CxImageProbe& out, ImageFormatId type = ImageFormat::Unknown);
    static bool Probe(std::span<const std::uint8_t> data, CxImageProbe& out,
        ImageFormatId type = ImageFormat::Unknown);
    // Which format the content looks like; 0 when none.
    static ImageFormatId DetectFormat(std::span<const std::uint8_t> data);
    // Formats this build can read and write.
    static bool CanRead(ImageFormatId type);
    static bool CanWrite(ImageFormatId type);

private:
    friend struct CxImageAccess;
    bool DecodeWith(
        std::span<const std::uint8_t> data, ImageFormatId type, int cellWidth, int cellHeight);
    bool LoadImpl(std::string_view path, ImageFormatId type, int cellWidth, int cellHeight);
    bool Fail(std::string text);
    bool CopyFrom(const CxImage& src, bool copyPixels, bool copySelection, bool copyAlpha);
    // Sets the size and allocates the pixels (zeroed or left unset) without throwing; false
    // leaves the picture empty.
    bool Allocate(int width, int height, int bpp, bool zeroed);
    void ApplyTable(const std::uint8_t table[256]);

    // Frees the block the pixels were carved from: they start `offset` bytes into it.
    struct FreeDeleter
    {
        FreeDeleter() noexcept
            : offset(0)
        { }
        explicit FreeDeleter(std::size_t blockOffset) noexcept
            : offset(blockOffset)
        { }
        void operator()(std::uint8_t* p) const noexcept;
        std::size_t offset;
    };
    // Pixels start on a page boundary, so the rows of two pictures of one size lie at the
    // same offsets within their pages: a kernel streaming from one into the other then never
    // loads from an address 4 KB away from one it has just stored to, which the processor
    // takes for a conflict and stalls on (a fifth of the table look-up's time when it
    // struck). The boundary is found inside a plain malloc block a page larger, because the C
    // library maps every aligned allocation of this size afresh (each page of it then faults
    // on its first write, ten times a load's own work), while a plain block of the size just
    // freed is reused. A failed allocation is a null pointer, not an exception.
    static constexpr std::size_t kPixelAlignment = 4096;
    using PixelStore = std::unique_ptr<std::uint8_t[], FreeDeleter>;
    using Plane = std::vector<std::uint8_t, CxCheckedAllocator<std::uint8_t>>;

    int width_ = 0;
    int height_ = 0;
    int bpp_ = 0;
    int fileBpp_ = 0;
    std::uint32_t stride_ = 0;
    ImageFormatId type_ = ImageFormat::Unknown;
    PixelStore pixels_;
    std::vector<CxRgbQuad> palette_;
    Plane alpha_;
    Plane selection_;
    std::string lastError_;
    std::string lastWarning_;
};
