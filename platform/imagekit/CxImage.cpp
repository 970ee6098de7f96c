// Pixel storage, planes, copies and geometry of the picture object.
#include "platform/imagekit/CxImage.h"

#include "platform/imagekit/codecs/Codecs.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The budget's fields, each read and written alone; a decode takes one snapshot.
struct BudgetStore
{
    // Starts at kMaxPixels, and the other three fields start at CxDecodeBudget's defaults, so a
    // process that never calls SetDecodeBudget decodes under those defaults.
    std::atomic<std::uint64_t> pixels {CxImage::kMaxPixels};
    std::atomic<std::uint64_t> workBytes {CxDecodeBudget {}.workBytes};
    std::atomic<std::uint32_t> milliseconds {CxDecodeBudget {}.milliseconds};
    std::atomic<std::uint32_t> millisecondsPerMegabyte {CxDecodeBudget {}.millisecondsPerMegabyte};
};
BudgetStore g_budget;

// Bytes per row, rounded up to whole 32-bit words. Width 5 at 24 bpp is 120 bits, (120 + 31) / 32
// = 4 words, 16 bytes; width 3 at 8 bpp gives 4 bytes.
std::uint32_t StrideFor(int width, int bpp)
{
    return ((std::uint32_t(width) * std::uint32_t(bpp) + 31u) / 32u) * 4u;
}

// Turns a plane of width x height bytes (rows top-down) into a cv::Mat view.
template <typename Plane>
cv::Mat PlaneView(Plane& plane, int width, int height)
{
    // No step is passed, so rows are exactly width bytes apart, as in the unpadded alpha and
    // selection planes; the Mat shares the plane's memory, so writes through it change the plane.
    return cv::Mat(height, width, CV_8UC1, plane.data());
}

// For example, 640 and 480 give "640 x 480 pixels".
std::string SizeText(std::int64_t width, std::int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

} // namespace

// ---------------------------------------------------------------- limits and access

void CxImage::SetPixelLimit(std::uint64_t pixels)
{
    // 0 restores the ceiling and larger values are cut down to it, so the limit can be lowered but
    // never raised above kMaxPixels.
    g_budget.pixels = pixels == 0 ? kMaxPixels : std::min(pixels, kMaxPixels);
}

std::uint64_t CxImage::PixelLimit()
{
    return g_budget.pixels;
}

void CxImage::SetDecodeBudget(const CxDecodeBudget& budget)
{
    const CxDecodeBudget defaults;
    SetPixelLimit(budget.pixels);
    // A zero work budget is replaced by the default, while zero milliseconds are stored as given.
    g_budget.workBytes = budget.workBytes ? budget.workBytes : defaults.workBytes;
    g_budget.milliseconds = budget.milliseconds;
    g_budget.millisecondsPerMegabyte = budget.millisecondsPerMegabyte;
}

CxDecodeBudget CxImage::DecodeBudget()
{
    return {g_budget.pixels, g_budget.workBytes, g_budget.milliseconds,
        g_budget.millisecondsPerMegabyte};
}

void CxImage::FreeDeleter::operator()(std::uint8_t* p) const noexcept
{
    // Allocate moved the pixel pointer offset bytes past the start of the malloc block;
    // subtracting the offset gives back the pointer malloc returned, which free needs.
    std::free(p - offset);
}

bool imagekit::CheckDimensions(std::int64_t width, std::int64_t height, std::string& error)
{
    // Zero or negative sizes fail here, before the multiplication below.
    if (width <= 0 || height <= 0) {
        error = "The picture has no pixels (width or height is 0).";
        return false;
    }
    // The product is formed only after both sides are known to be at most 65535, so it cannot
    // overflow 64 bits. For example, 20000 x 20000 = 400,000,000, which exceeds the default limit
    // of 268,435,456.
    if (width > CxImage::kMaxDimension || height > CxImage::kMaxDimension
        || std::uint64_t(width) * std::uint64_t(height) > CxImage::PixelLimit()) {
        error = "The picture is too large (" + SizeText(width, height) + ").";
        return false;
    }
    return true;
}

bool imagekit::NotEnoughMemory(std::int64_t width, std::int64_t height, std::string& error)
{
    // Always returns false, so a caller can return this call directly as its own failure.
    error = "Not enough memory to open a picture of " + SizeText(width, height) + ".";
    return false;
}

bool CxImage::Allocate(int width, int height, int bpp, bool zeroed)
{
    // Emptying first means a failed malloc leaves the picture empty, not holding its old pixels.
    Destroy();
    const std::uint32_t stride = StrideFor(width, bpp);
    const std::size_t bytes = std::size_t(stride) * std::size_t(height);
    // One extra page guarantees a page-aligned start with bytes still available after it.
    auto* block = static_cast<std::uint8_t*>(std::malloc(bytes + kPixelAlignment));
    if (!block)
        return false;
    // With r = block address % 4096, the offset is 4096 - r, or 0 when r is 0 (the outer % turns
    // 4096 into 0). For example, r = 100 gives 3996, and 3996 + bytes fits within bytes + 4096.
    const std::size_t offset
        = (kPixelAlignment - reinterpret_cast<std::uintptr_t>(block) % kPixelAlignment)
        % kPixelAlignment;
    std::uint8_t* p = block + offset;
    if (zeroed)
        std::memset(p, 0, bytes);
    // The deleter carries the offset, so the block is freed from its real start.
    pixels_ = PixelStore(p, FreeDeleter(offset));
    width_ = width;
    height_ = height;
    bpp_ = bpp;
    fileBpp_ = bpp;
    stride_ = stride;
    // Every new 8-bit picture gets the grey ramp, so its palette starts with 256 entries.
    if (bpp == 8)
        SetGrayPalette();
    return true;
}

bool CxImageAccess::CreateUninitialized(
    CxImage& image, int width, int height, int bpp, std::string& error)
{
    // The size is checked first, so an oversized request fails with the size in its text and
    // allocates nothing.
    if (!imagekit::CheckDimensions(width, height, error))
        return false;
    if (bpp != 8 && bpp != 24) {
        error = "Unsupported pixel depth.";
        return false;
    }
    // The pixels are left unset, so the caller must write every row.
    if (!image.Allocate(width, height, bpp, false))
        return imagekit::NotEnoughMemory(width, height, error);
    return true;
}

bool CxImageAccess::CreateAlpha(CxImage& image, std::string& error)
{
    // An existing alpha plane is kept as it is; only a failure to allocate a new one is reported
    // as lack of memory.
    if (image.AlphaCreate())
        return true;
    return imagekit::NotEnoughMemory(image.GetWidth(), image.GetHeight(), error);
}

// ---------------------------------------------------------------- construction

CxImage::CxImage() = default;

CxImage::CxImage(std::string_view path, ImageFormatId type)
{
    // Load's result is dropped; a caller learns of a failure through IsValid and GetLastError.
    Load(path, type);
}

CxImage::CxImage(const CxImage& other)
{
    CopyFrom(other, true, true, true);
}

CxImage& CxImage::operator=(const CxImage& other)
{
    if (this != &other)
        CopyFrom(other, true, true, true);
    return *this;
}

CxImage::CxImage(CxImage&& other) noexcept
{
    Transfer(other);
}

CxImage& CxImage::operator=(CxImage&& other) noexcept
{
    if (this != &other)
        Transfer(other);
    return *this;
}

CxImage::~CxImage() = default;

bool CxImage::Fail(std::string text)
{
    lastError_ = std::move(text);
    return false;
}

bool CxImage::Create(int width, int height, int bpp, ImageFormatId type)
{
    // Depths 1, 4 and 8 are stored as one index byte per pixel, and 24 and 32 as BGR; the alpha
    // plane created below holds a 32-bit picture's fourth byte.
    int storedBpp = 0;
    if (bpp == 1 || bpp == 4 || bpp == 8)
        storedBpp = 8;
    else if (bpp == 24 || bpp == 32)
        storedBpp = 24;
    else
        return Fail("Unsupported pixel depth " + std::to_string(bpp) + ".");
    std::string error;
    if (!imagekit::CheckDimensions(width, height, error))
        return Fail(error);
    if (!Allocate(width, height, storedBpp, true))
        return Fail("Not enough memory for a picture of " + SizeText(width, height) + ".");
    // Replaces the storage depth that Allocate recorded with the requested one, for example 4 for
    // a 4-bit request.
    fileBpp_ = bpp;
    type_ = type;
    // A 32-bit picture is not kept without its alpha plane: on failure the pixels are freed and
    // the picture is left empty.
    if (bpp == 32 && !AlphaCreate()) {
        Destroy();
        return Fail("Not enough memory for a picture of " + SizeText(width, height) + ".");
    }
    lastError_.clear();
    return true;
}

void CxImage::Destroy()
{
    // type_, lastError_ and lastWarning_ are not touched, so a failing call can still set its
    // error text after emptying the picture.
    width_ = height_ = bpp_ = fileBpp_ = 0;
    stride_ = 0;
    pixels_.reset();
    palette_.clear();
    alpha_.clear();
    selection_.clear();
}

bool CxImage::CopyFrom(const CxImage& src, bool copyPixels, bool copySelection, bool copyAlpha)
{
    // An empty source empties this picture but still passes on its format id, and counts as
    // success.
    if (!src.IsValid()) {
        Destroy();
        type_ = src.type_;
        return true;
    }
    const std::string noMemory
        = "Not enough memory for a picture of " + SizeText(src.width_, src.height_) + ".";
    // The existing buffer is reused when size and depth match. The stride follows from width and
    // bpp, so GetSize is then equal for both pictures and the memcpy below fits.
    if ((width_ != src.width_ || height_ != src.height_ || bpp_ != src.bpp_ || !pixels_)
        && !Allocate(src.width_, src.height_, src.bpp_, false))
        return Fail(noMemory);
    fileBpp_ = src.fileBpp_;
    type_ = src.type_;
    palette_ = src.palette_;
    // Pixels that are not copied are zeroed, not left from the earlier content.
    if (copyPixels)
        std::memcpy(pixels_.get(), src.pixels_.get(), src.GetSize());
    else
        std::memset(pixels_.get(), 0, GetSize());
    // Both planes use CxCheckedAllocator, so running out of memory while copying them arrives here
    // as bad_alloc. The whole picture is then emptied instead of being left as a partial copy.
    try {
        if (copyAlpha)
            alpha_ = src.alpha_;
        else
            alpha_.clear();
        if (copySelection)
            selection_ = src.selection_;
        else
            selection_.clear();
    } catch (const std::bad_alloc&) {
        Destroy();
        return Fail(noMemory);
    }
    return true;
}

bool CxImage::Copy(const CxImage& src, bool copyPixels, bool copySelection, bool copyAlpha)
{
    // Copying a picture onto itself returns at once, so its planes survive even when a flag asks
    // not to copy them.
    if (this == &src)
        return true;
    if (!CopyFrom(src, copyPixels, copySelection, copyAlpha))
        return false;
    // Only a successful Copy clears an earlier error; CopyFrom leaves lastError_ alone on success.
    lastError_.clear();
    return true;
}

bool CxImage::Transfer(CxImage& from)
{
    if (this == &from)
        return true;
    // std::exchange hands over each value and zeroes the source's, so afterwards `from` reports
    // IsValid false and a size of 0.
    width_ = std::exchange(from.width_, 0);
    height_ = std::exchange(from.height_, 0);
    bpp_ = std::exchange(from.bpp_, 0);
    fileBpp_ = std::exchange(from.fileBpp_, 0);
    stride_ = std::exchange(from.stride_, 0);
    type_ = std::exchange(from.type_, ImageFormat::Unknown);
    pixels_ = std::move(from.pixels_);
    palette_ = std::move(from.palette_);
    alpha_ = std::move(from.alpha_);
    selection_ = std::move(from.selection_);
    lastError_ = std::move(from.lastError_);
    lastWarning_ = std::move(from.lastWarning_);
    // Moved-from standard containers are only valid but unspecified; clearing them makes `from`
    // reliably empty.
    from.palette_.clear();
    from.alpha_.clear();
    from.selection_.clear();
    from.lastError_.clear();
    from.lastWarning_.clear();
    return true;
}

// ---------------------------------------------------------------- queries and pixels

bool CxImage::IsInside(int x, int y) const
{
    return IsValid() && x >= 0 && y >= 0 && x < width_ && y < height_;
}

std::uint8_t* CxImage::GetRow(int y)
{
    if (!IsValid() || y < 0 || y >= height_)
        return nullptr;
    // The product is taken in size_t: 65535 rows times a stride of 196608 bytes would overflow
    // int.
    return pixels_.get() + std::size_t(y) * stride_;
}

const std::uint8_t* CxImage::GetRow(int y) const
{
    // Casting away const only reuses the bounds check; the non-const overload writes nothing.
    return const_cast<CxImage*>(this)->GetRow(y);
}

bool CxImage::SetPalette(std::span<const CxRgbQuad> colors)
{
    if (bpp_ != 8)
        return false;
    // The palette always ends with 256 entries: a shorter input leaves the rest black, and a
    // longer one is cut at 256.
    palette_.assign(256, CxRgbQuad {});
    std::copy_n(colors.begin(), std::min<std::size_t>(colors.size(), 256), palette_.begin());
    return true;
}

void CxImage::SetGrayPalette()
{
    palette_.resize(256);
    for (int i = 0; i < 256; ++i) {
        const auto v = std::uint8_t(i);
        palette_[i] = {v, v, v, 0};
    }
}

bool CxImage::IsGrayScale() const
{
    if (bpp_ != 8 || palette_.size() != 256)
        return false;
    for (int i = 0; i < 256; ++i) {
        const auto& p = palette_[i];
        // The reserved byte is not compared, so a grey ramp with any reserved values still counts.
        if (p.red != i || p.green != i || p.blue != i)
            return false;
    }
    return true;
}

CxRgbQuad CxImage::GetPixelColor(int x, int y) const
{
    if (!IsInside(x, y))
        return {};
    const std::uint8_t* row = GetRow(y);
    if (bpp_ == 8)
        return palette_[row[x]];
    // The stored bytes are blue, green, red, the same order as CxRgbQuad's first three fields.
    const std::uint8_t* p = row + 3 * std::size_t(x);
    return {p[0], p[1], p[2], 0};
}

// ---------------------------------------------------------------- alpha and selection

bool CxImage::AlphaCreate()
{
    if (!IsValid())
        return false;
    try {
        // An existing plane is kept, not reset to opaque.
        if (alpha_.empty())
            alpha_.assign(std::size_t(width_) * height_, 255);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CxImage::AlphaDelete()
{
    alpha_.clear();
    // clear keeps the capacity; shrink_to_fit asks for the memory back.
    alpha_.shrink_to_fit();
}

bool CxImage::SelectionCreate()
{
    if (!IsValid())
        return false;
    try {
        if (selection_.empty())
            selection_.assign(std::size_t(width_) * height_, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CxImage::SelectionDelete()
{
    selection_.clear();
    selection_.shrink_to_fit();
}

bool CxImage::SelectionClear(std::uint8_t level)
{
    if (!SelectionCreate())
        return false;
    std::fill(selection_.begin(), selection_.end(), level);
    return true;
}

bool CxImage::SelectionAddRect(CxRect rect, std::uint8_t level)
{
    if (!SelectionCreate())
        return false;
    // The edges are sorted and clipped: left = -3 and right = 5 on a width of 10 give columns
    // 0..4.
    const int left = std::max(0, std::min(rect.left, rect.right));
    const int right = std::min(width_, std::max(rect.left, rect.right));
    // Bottom-up rows bottom < y <= top become top-down rows H-1-top .. H-1-bottom-1.
    const int topBu = std::max(rect.top, rect.bottom);
    const int bottomBu = std::min(rect.top, rect.bottom);
    // Example with height 10, top 7 and bottom 3: firstRow = 10 - 1 - 7 = 2 and endRow = 10 - 1 -
    // 3 = 6. That selects stored rows 2..5, which are bottom-up rows 7, 6, 5 and 4.
    const int firstRow = std::max(0, height_ - 1 - topBu);
    // A bottom of -1 gives endRow 10, which reaches the last stored row; min keeps any larger
    // value inside the plane.
    const int endRow = std::min(height_, height_ - 1 - bottomBu);
    for (int y = firstRow; y < endRow; ++y) {
        if (left < right)
            std::fill_n(
                selection_.begin() + std::ptrdiff_t(y) * width_ + left, right - left, level);
    }
    return true;
}

bool CxImage::SelectionIsValid() const
{
    CxRect box;
    // Scans the whole plane on every call.
    return SelectionGetBox(box);
}

bool CxImage::SelectionGetBox(CxRect& box) const
{
    if (selection_.empty())
        return false;
    // Starting the minima at the size and the maxima at -1 lets the first selected row set all
    // four; maxY stays -1 when nothing is selected.
    int minX = width_, maxX = -1, minY = height_, maxY = -1;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = selection_.data() + std::size_t(y) * width_;
        const std::uint8_t* first = std::find_if(row, row + width_, [](auto v) { return v; });
        if (first == row + width_)
            continue;
        // The backward scan always stops, because first already found a nonzero byte in this row.
        const std::uint8_t* last = row + width_ - 1;
        while (*last == 0)
            --last;
        minX = std::min(minX, int(first - row));
        maxX = std::max(maxX, int(last - row));
        minY = std::min(minY, y);
        // Rows are visited in increasing order, so the latest selected row is the largest.
        maxY = y;
    }
    if (maxY < 0)
        return false;
    box.left = minX;
    box.right = maxX + 1;
    // Converts back to bottom-up rows: stored rows 2..5 of a 10-row plane give top 7 and bottom 3,
    // the same rectangle SelectionAddRect takes to select them.
    box.top = height_ - 1 - minY;
    box.bottom = height_ - 1 - (maxY + 1);
    return true;
}

// ---------------------------------------------------------------- geometry

bool CxImage::Flip(bool flipSelection, bool flipAlpha)
{
    if (!IsValid())
        return Fail("No picture.");
    cv::Mat view = GetMatView();
    // Code 0 turns the view upside down. The view's step is the stride, so the padding bytes of
    // each row do not move.
    cv::flip(view, view, 0);
    if (flipAlpha && !alpha_.empty()) {
        cv::Mat a = PlaneView(alpha_, width_, height_);
        cv::flip(a, a, 0);
    }
    if (flipSelection && !selection_.empty()) {
        cv::Mat s = PlaneView(selection_, width_, height_);
        cv::flip(s, s, 0);
    }
    return true;
}

bool CxImage::Mirror(bool mirrorSelection, bool mirrorAlpha)
{
    if (!IsValid())
        return Fail("No picture.");
    cv::Mat view = GetMatView();
    // Code 1 reverses each row.
    cv::flip(view, view, 1);
    if (mirrorAlpha && !alpha_.empty()) {
        cv::Mat a = PlaneView(alpha_, width_, height_);
        cv::flip(a, a, 1);
    }
    if (mirrorSelection && !selection_.empty()) {
        cv::Mat s = PlaneView(selection_, width_, height_);
        cv::flip(s, s, 1);
    }
    return true;
}

namespace {

// Turns every plane of src by rotateCode into a fresh picture.
bool RotateInto(CxImage& src, CxImage& dst, int rotateCode)
{
    // The turned picture is built apart from src, so turning in place (dst is src) reads all of
    // src before Transfer replaces it.
    CxImage result;
    if (!result.Create(src.GetHeight(), src.GetWidth(), src.GetBpp(), src.GetType()))
        return false;
    result.SetFileBpp(src.GetFileBpp());
    // Create gave an 8-bit result the grey ramp; the source's own palette replaces it.
    if (src.GetBpp() == 8)
        result.SetPalette(src.GetPalette());
    cv::Mat out = result.GetMatView();
    // `out` already has the turned size and type, so cv::rotate writes into the result's own
    // pixels instead of allocating new ones.
    cv::rotate(src.GetMatView(), out, rotateCode);
    if (src.AlphaIsValid()) {
        result.AlphaCreate();
        cv::Mat a(src.GetHeight(), src.GetWidth(), CV_8UC1, src.AlphaGetPointer());
        cv::Mat b(result.GetHeight(), result.GetWidth(), CV_8UC1, result.AlphaGetPointer());
        cv::rotate(a, b, rotateCode);
    }
    if (src.SelectionGetPointer()) {
        result.SelectionCreate();
        cv::Mat a(src.GetHeight(), src.GetWidth(), CV_8UC1, src.SelectionGetPointer());
        cv::Mat b(result.GetHeight(), result.GetWidth(), CV_8UC1, result.SelectionGetPointer());
        cv::rotate(a, b, rotateCode);
    }
    dst.Transfer(result);
    return true;
}

} // namespace

bool CxImage::RotateLeft(CxImage* out)
{
    if (!IsValid())
        return Fail("No picture.");
    return RotateInto(*this, out ? *out : *this, cv::ROTATE_90_COUNTERCLOCKWISE);
}

bool CxImage::RotateRight(CxImage* out)
{
    if (!IsValid())
        return Fail("No picture.");
    return RotateInto(*this, out ? *out : *this, cv::ROTATE_90_CLOCKWISE);
}

bool CxImage::Crop(const CxRect& rect, CxImage* out)
{
    return Crop(rect.left, rect.top, rect.right, rect.bottom, out);
}

bool CxImage::Crop(int left, int top, int right, int bottom, CxImage* out)
{
    if (!IsValid())
        return Fail("No picture.");
    // Each edge is put in order and clamped into 0..width or 0..height: left = -5 and right = 20
    // on a width of 10 keep columns 0..9.
    const int x0 = std::clamp(std::min(left, right), 0, width_);
    const int x1 = std::clamp(std::max(left, right), 0, width_);
    const int y0 = std::clamp(std::min(top, bottom), 0, height_);
    const int y1 = std::clamp(std::max(top, bottom), 0, height_);
    if (x1 <= x0 || y1 <= y0)
        return Fail("The crop rectangle lies outside the picture.");
    CxImage result;
    // Create gives the result zeroed pixels, and for 8 bits the grey ramp; the rows and the
    // palette are replaced just below.
    if (!result.Create(x1 - x0, y1 - y0, bpp_, type_))
        return Fail(result.GetLastError());
    result.fileBpp_ = fileBpp_;
    result.palette_ = palette_;
    const std::size_t pixelBytes = bpp_ / 8;
    for (int y = y0; y < y1; ++y)
        std::memcpy(
            result.GetRow(y - y0), GetRow(y) + x0 * pixelBytes, std::size_t(x1 - x0) * pixelBytes);
    // The alpha and selection planes are unpadded, with width bytes per row, so each copied row
    // starts at y * width + x0.
    auto cropPlane = [&](const Plane& plane, Plane& to) {
        to.resize(std::size_t(x1 - x0) * (y1 - y0));
        for (int y = y0; y < y1; ++y)
            std::memcpy(to.data() + std::size_t(y - y0) * (x1 - x0),
                plane.data() + std::size_t(y) * width_ + x0, std::size_t(x1 - x0));
    };
    if (!alpha_.empty())
        cropPlane(alpha_, result.alpha_);
    if (!selection_.empty())
        cropPlane(selection_, result.selection_);
    (out ? *out : *this).Transfer(result);
    return true;
}

bool CxImage::Resample(int newWidth, int newHeight, int mode, CxImage* out)
{
    if (!IsValid())
        return Fail("No picture.");
    std::string error;
    // The new size must pass the same limits as a decoded picture.
    if (!imagekit::CheckDimensions(newWidth, newHeight, error))
        return Fail(error);
    if (mode != kResampleBilinear && mode != kResampleNearest)
        return Fail("Unknown resampling mode.");
    const int interpolation = mode == kResampleNearest ? cv::INTER_NEAREST : cv::INTER_LINEAR;

    // Interpolating palette indices only makes sense for the grey ramp.
    CxImage expanded;
    const CxImage* src = this;
    // Only a colour palette is expanded, because blending two indices gives an unrelated third
    // colour. The grey ramp's indices equal their levels, so they blend correctly, and nearest
    // never blends.
    if (bpp_ == 8 && mode == kResampleBilinear && !IsGrayScale()) {
        if (!expanded.Create(width_, height_, 24, type_))
            return Fail(expanded.GetLastError());
        for (int y = 0; y < height_; ++y)
            imagekit::ComposeBgr(*this, y, expanded.GetRow(y));
        // The alpha plane goes along, so it is resampled below from the same source.
        expanded.alpha_ = alpha_;
        src = &expanded;
    }
    CxImage result;
    // The result gets no selection plane, so the selection is dropped.
    if (!result.Create(newWidth, newHeight, src->bpp_, type_))
        return Fail(result.GetLastError());
    result.fileBpp_ = fileBpp_;
    result.palette_ = src->palette_;
    cv::Mat dst = result.GetMatView();
    // GetMatView is not const; the const_cast only gets a view of the source, which cv::resize
    // reads.
    cv::resize(const_cast<CxImage*>(src)->GetMatView(), dst, dst.size(), 0, 0, interpolation);
    if (!src->alpha_.empty()) {
        result.AlphaCreate();
        // The source alpha keeps the original size, because expansion keeps width_ and height_.
        cv::Mat a(height_, width_, CV_8UC1, const_cast<std::uint8_t*>(src->alpha_.data()));
        cv::Mat b = PlaneView(result.alpha_, newWidth, newHeight);
        cv::resize(a, b, b.size(), 0, 0, interpolation);
    }
    (out ? *out : *this).Transfer(result);
    return true;
}

cv::Mat CxImage::GetMatView()
{
    if (!IsValid())
        return {};
    // Using the stride as the step makes the view skip each row's padding.
    return cv::Mat(height_, width_, bpp_ == 8 ? CV_8UC1 : CV_8UC3, pixels_.get(), stride_);
}

// ---------------------------------------------------------------- row helpers for codecs

void imagekit::ComposeBgr(const CxImage& image, int y, std::uint8_t* bgr)
{
    // y must be a row of the picture, and bgr must hold width * 3 bytes.
    const std::uint8_t* row = image.GetRow(y);
    const int width = image.GetWidth();
    if (image.GetBpp() == 24) {
        // 24-bit rows are already in BGR order, so the row is copied without its padding.
        std::memcpy(bgr, row, std::size_t(width) * 3);
        return;
    }
    const auto palette = image.GetPalette();
    for (int x = 0; x < width; ++x) {
        const CxRgbQuad& c = palette[row[x]];
        bgr[3 * x] = c.blue;
        bgr[3 * x + 1] = c.green;
        bgr[3 * x + 2] = c.red;
    }
}

void imagekit::ComposeBgra(const CxImage& image, int y, std::uint8_t* bgra)
{
    const std::uint8_t* row = image.GetRow(y);
    const int width = image.GetWidth();
    const std::uint8_t* alpha
        = image.AlphaIsValid() ? image.AlphaGetPointer() + std::size_t(y) * width : nullptr;
    const auto palette = image.GetPalette();
    for (int x = 0; x < width; ++x) {
        if (image.GetBpp() == 24) {
            bgra[4 * x] = row[3 * x];
            bgra[4 * x + 1] = row[3 * x + 1];
            bgra[4 * x + 2] = row[3 * x + 2];
        } else {
            const CxRgbQuad& c = palette[row[x]];
            bgra[4 * x] = c.blue;
            bgra[4 * x + 1] = c.green;
            bgra[4 * x + 2] = c.red;
        }
        // Without an alpha plane, every pixel is written as opaque.
        bgra[4 * x + 3] = alpha ? alpha[x] : 255;
    }
}
