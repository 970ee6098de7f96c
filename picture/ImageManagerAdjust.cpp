// The image manager's live adjustments, histogram and levels.
#include "picture/ImageManager.h"

#include "picture/Levels.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRect>

#include <cmath>

// Copies each field into a plain AdjustmentSettings, so a whole set can be compared with == or
// handed to rendering as one value; Store does the reverse.
picture::AdjustmentSettings CImageManager::AdjustmentValues::Load() const
{
    picture::AdjustmentSettings s;
    s.brightness = brightness;
    s.contrast = contrast;
    s.gamma = gamma;
    s.saturation = saturation;
    s.sharpen = sharpen;
    s.levelsLow = levelsLow;
    s.levelsHigh = levelsHigh;
    return s;
}

// ResetAdjustmentsLocked calls this with a default-constructed settings object to put every field
// back to neutral.
void CImageManager::AdjustmentValues::Store(const picture::AdjustmentSettings& s)
{
    brightness = s.brightness;
    contrast = s.contrast;
    gamma = s.gamma;
    saturation = s.saturation;
    sharpen = s.sharpen;
    levelsLow = s.levelsLow;
    levelsHigh = s.levelsHigh;
}

// While no image is loaded the request is dropped, so requested and applied stay equal and nothing
// reads as pending. The value is only recorded here; a later ApplyPendingAdjustments renders it.
void CImageManager::Request(std::atomic<int>& field, int value)
{
    if (!HasImage())
        return;
    field = value;
}

// The setters never render; each stores its value in requested_, in the unit its parameter name
// gives.
void CImageManager::SetBrightness(int value)
{
    Request(requested_.brightness, value);
}
void CImageManager::SetGamma(int percent)
{
    Request(requested_.gamma, percent);
}
void CImageManager::SetContrast(int value)
{
    Request(requested_.contrast, value);
}
void CImageManager::SetSaturation(int value)
{
    Request(requested_.saturation, value);
}
void CImageManager::SetSharpen(int tenths)
{
    Request(requested_.sharpen, tenths);
}

// A control is pending while its requested value differs from the one the last render stored in
// applied_. For example, SetBrightness(20) with 0 applied makes this true until a render takes 20.
BOOL CImageManager::IsBrightnessPending() const
{
    return requested_.brightness != applied_.brightness;
}

BOOL CImageManager::IsGammaPending() const
{
    return requested_.gamma != applied_.gamma;
}

BOOL CImageManager::IsContrastPending() const
{
    return requested_.contrast != applied_.contrast;
}

BOOL CImageManager::IsSaturationPending() const
{
    return requested_.saturation != applied_.saturation;
}

BOOL CImageManager::IsSharpenPending() const
{
    return requested_.sharpen != applied_.sharpen;
}

// Levels count as pending when either end differs.
BOOL CImageManager::IsLevelsPending() const
{
    return requested_.levelsLow != applied_.levelsLow
        || requested_.levelsHigh != applied_.levelsHigh;
}

// The caller must already hold pictureMutex_. Requested and applied sets are both reset to the
// same neutral values, so afterwards no Is...Pending method reports a change.
void CImageManager::ResetAdjustmentsLocked()
{
    requested_.Store({});
    applied_.Store({});
}

void CImageManager::ResetAdjustments()
{
    // Holding the lock means a render that is taking its inputs never sees half of the reset.
    std::lock_guard lock(pictureMutex_);
    ResetAdjustmentsLocked();
    // Neutral adjustments applied means the display shows the source as it is.
    if (display_ && source_)
        display_->Copy(*source_);
}

BOOL CImageManager::IsSaved() const
{
    // With no image there is nothing to lose. Otherwise both the committed-change count and the
    // requested adjustment set must equal what SetSaved recorded, so moving a slider away and back
    // again counts as saved.
    if (!HasImage())
        return 1;
    return savedChanges_ == committedChanges_ && requested_.Load() == savedAdjustments_ ? 1 : 0;
}

void CImageManager::SetSaved()
{
    // Records requested values rather than applied ones, so a save made while a render is still
    // pending already matches IsSaved.
    savedChanges_ = committedChanges_;
    savedAdjustments_ = requested_.Load();
}

void CImageManager::SetRenderThreads(int threads)
{
    // Clamped so that 0 or -4 become 1.
    renderThreads_ = std::max(1, threads);
}

void CImageManager::SetInterleaveHookForTest(std::function<void(InterleavePoint)> hook)
{
    // The hook is called at named points inside rendering. A test can use it to change state
    // between steps, for example replacing the source after RenderInputsTaken so the render
    // becomes stale.
    interleaveHook_ = std::move(hook);
}

void CImageManager::Interleave(InterleavePoint point) const
{
    if (interleaveHook_)
        interleaveHook_(point);
}

// Returns 1 only when a fresh render has replaced the display. renderMutex_ makes renders run one
// at a time, so spare_ has a single user. pictureMutex_ is held only while taking inputs and while
// publishing, not during the render itself.
int CImageManager::ApplyPendingAdjustments()
{
    std::lock_guard render(renderMutex_);
    std::shared_ptr<const CxImage> source;
    std::uint64_t generation = 0;
    picture::AdjustmentSettings settings;
    {
        // The requests are read with the source they apply to: a Default or Apply resets
        // them in the same step as it replaces the source, so this render holds either the
        // old source (and is dropped below) or the new one with the new requests. Requests
        // that change from here on are seen as pending at the next poll.
        std::lock_guard lock(pictureMutex_);
        if (!display_ || !source_)
            return 0;
        source = source_;
        generation = sourceGeneration_;
        settings = requested_.Load();
    }
    Interleave(InterleavePoint::RenderInputsTaken);
    // spare_ is allocated once and reused as the render target; after a swap it holds the previous
    // display image.
    if (!spare_)
        spare_ = std::make_unique<CxImage>();
    const bool rendered = picture::RenderAdjustments(*source, *spare_, settings, renderThreads_);
    std::lock_guard lock(pictureMutex_);
    if (generation != sourceGeneration_ || !display_)
        return 0; // a new picture, an Apply or a Default came in meanwhile; this render is stale
    // Out of memory: the request counts as handled rather than retried every poll.
    applied_.Store(settings);
    if (!rendered)
        return 0;
    // Swapping rather than copying publishes the result under the lock and keeps the old display
    // as the next render's target.
    std::swap(display_, spare_);
    return 1;
}

// Renders from the current display, not from the source, so repeated calls sharpen again on top of
// earlier results. Only the sharpen request is used; the other settings keep their
// default-constructed values. If rendering fails, the display is left unchanged.
BOOL CImageManager::UnsharpMask()
{
    std::lock_guard render(renderMutex_);
    std::lock_guard lock(pictureMutex_);
    if (!display_)
        return 0;
    picture::AdjustmentSettings settings;
    settings.sharpen = requested_.sharpen;
    auto sharpened = std::make_unique<CxImage>();
    if (!picture::RenderAdjustments(*display_, *sharpened, settings, renderThreads_))
        return 0;
    display_ = std::move(sharpened);
    return 1;
}

// ---------------------------------------------------------------- histogram and levels

int CImageManager::GetRgbBuffer(std::uint8_t* dst, const CxImage* picture)
{
    // dst must hold width*height*3 bytes; rows are written packed, with no padding between them.
    // 24-bit rows are copied as they are. Other depths are looked up in the palette and written
    // blue, green, red.
    if (!dst || !picture || !picture->IsValid())
        return 0;
    const int width = picture->GetWidth();
    const auto palette = picture->GetPalette();
    for (int y = 0; y < picture->GetHeight(); ++y) {
        const std::uint8_t* in = picture->GetRow(y);
        if (picture->GetBpp() == 24) {
            std::copy_n(in, std::size_t(width) * 3, dst);
            dst += std::size_t(width) * 3;
            continue;
        }
        // Palette indexes mean nothing as levels; their colours do.
        for (int x = 0; x < width; ++x, dst += 3) {
            const CxRgbQuad c = palette[in[x]];
            dst[0] = c.blue;
            dst[1] = c.green;
            dst[2] = c.red;
        }
    }
    return 1;
}

// Each byte of the packed buffer is counted, so every pixel is counted three times, once per
// channel; dividing by three gives a per-pixel count. For example, 4 pixels of (10,10,10) give
// histogram_[10] = 12/3 = 4. The counts are added to histogram_ as it stands, without clearing it
// first.
int CImageManager::AutoLevelsFromHistogram(const std::uint8_t* rgb, int width, int height)
{
    if (!rgb || width < 0 || height < 0)
        return 0;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3;
    for (std::size_t i = 0; i < bytes; ++i)
        ++histogram_[rgb[i]];
    for (int& count : histogram_)
        count /= 3;
    // AutoLevels chooses low and high using a threshold that depends on the image size.
    // ApplyAutoLevels later uses the stored pair.
    const picture::LevelRange range
        = picture::AutoLevels(histogram_, picture::AutoLevelThreshold(width, height));
    autoLow_ = range.low;
    autoHigh_ = range.high;
    return 1;
}

void CImageManager::ComputeHistogram()
{
    // Cleared first, so an empty or invalid source leaves an all-zero histogram while autoLow_ and
    // autoHigh_ keep their earlier values.
    histogram_.fill(0);
    std::shared_ptr<const CxImage> source;
    {
        std::lock_guard lock(pictureMutex_);
        source = source_;
    }
    if (!source || !source->IsValid())
        return;
    // Counted straight from the rows: the same counts as a packed copy, without
    // allocating one of three bytes per pixel.
    std::array<std::uint64_t, 256> counts {};
    const int width = source->GetWidth(), height = source->GetHeight();
    const auto palette = source->GetPalette();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = source->GetRow(y);
        if (source->GetBpp() == 24) {
            for (int i = 0; i < 3 * width; ++i)
                ++counts[in[i]];
        } else {
            for (int x = 0; x < width; ++x) {
                const CxRgbQuad c = palette[in[x]];
                ++counts[c.blue];
                ++counts[c.green];
                ++counts[c.red];
            }
        }
    }
    // Divided by three as in AutoLevelsFromHistogram, so both paths give the same histogram for
    // the same pixels.
    for (std::size_t i = 0; i < 256; ++i)
        histogram_[i] = int(counts[i] / 3);
    const picture::LevelRange range
        = picture::AutoLevels(histogram_, picture::AutoLevelThreshold(width, height));
    autoLow_ = range.low;
    autoHigh_ = range.high;
}

void CImageManager::GetLevels(short* low, short* high) const
{
    // Either pointer may be null to skip that end. These are the requested values, which may not
    // be rendered yet.
    if (low)
        *low = short(requested_.levelsLow);
    if (high)
        *high = short(requested_.levelsHigh);
}

void CImageManager::SetLevels(int low, int high)
{
    // Only records the range; the display changes at the next ApplyPendingAdjustments.
    if (!HasImage())
        return;
    requested_.levelsLow = low;
    requested_.levelsHigh = high;
}

int CImageManager::ApplyLevels(int low, int high)
{
    {
        std::lock_guard lock(pictureMutex_);
        if (!display_ || !source_)
            return 0;
        picture::AdjustmentSettings settings;
        settings.levelsLow = std::uint16_t(low);
        settings.levelsHigh = std::uint16_t(high);
        if (!picture::RenderAdjustments(*source_, *display_, settings, renderThreads_))
            return 0;
    }
    requested_.levelsLow = std::uint16_t(low);
    requested_.levelsHigh = std::uint16_t(high);
    return 1;
}

int CImageManager::ApplyAutoLevels()
{
    // Uses the range found by the most recent ComputeHistogram or AutoLevelsFromHistogram.
    return ApplyLevels(autoLow_, autoHigh_);
}

int CImageManager::MakeLevelsLut8(int low, int high, std::uint8_t* data, int width, int height)
{
    if (!data)
        return 0;
    // Builds a table from the low..high range and applies it to data as 8-bit pixels;
    // MakeLevelsLut24 does the same with 24 bits per pixel.
    picture::ApplyTable(
        picture::MakeLevelsTable(std::uint16_t(low), std::uint16_t(high)), data, width, height, 8);
    return 1;
}

int CImageManager::MakeLevelsLut24(int low, int high, std::uint8_t* data, int width, int height)
{
    if (!data)
        return 0;
    picture::ApplyTable(
        picture::MakeLevelsTable(std::uint16_t(low), std::uint16_t(high)), data, width, height, 24);
    return 1;
}

int CImageManager::ApplyChannelLevels24(
    const std::uint16_t* ranges, std::uint8_t* data, int width, int height)
{
    if (!data || !ranges)
        return 0;
    // ranges holds three lows and then three highs, so channel c pairs ranges[c] with ranges[3+c].
    // FindChannelRanges writes the same layout.
    const picture::LevelsTable tables[3] = {
        picture::MakeLevelsTable(ranges[0], ranges[3]),
        picture::MakeLevelsTable(ranges[1], ranges[4]),
        picture::MakeLevelsTable(ranges[2], ranges[5]),
    };
    picture::ApplyChannelTables(tables, data, width, height);
    return 1;
}

int CImageManager::FindLevelRange8(
    const std::uint8_t* data, int width, int height, std::uint16_t* low, std::uint16_t* high)
{
    if (!data)
        return 0;
    // Returns 0 only for null data; a null low or high pointer just skips that end.
    const picture::LevelRange range = picture::FindLevelRange(data, width, height);
    if (low)
        *low = range.low;
    if (high)
        *high = range.high;
    return 1;
}

int CImageManager::FindChannelRanges(
    const std::uint8_t* data, int width, int height, std::uint16_t* ranges)
{
    if (!data || !ranges)
        return 0;
    const auto found = picture::FindChannelLevelRanges(data, width, height);
    for (int c = 0; c < 3; ++c) {
        ranges[c] = found[std::size_t(c)].low;
        ranges[3 + c] = found[std::size_t(c)].high;
    }
    return 1;
}

void CImageManager::DrawHistogram(QPainter* painter, const QRect& area) const
{
    if (!painter || !HasImage())
        return;
    // GDI rectangles: right and bottom exclusive.
    const int left = area.left();
    const int bottom = area.top() + area.height();
    long long total = 0;
    for (int count : histogram_)
        total += count;
    // For example, 256,000 counted pixels give a mean of 1000, so top is 4000 and scale is 0.0275.
    // A count of 2000 draws 55 pixels, and a count of 5000 or more is capped at 110.
    const long long top = (total / 256) * 4; // four times the mean count reaches the top
    const float scale = top > 0 ? 110.0f / float(top) : 0.0f;
    painter->save();
    QPen pen(QColor(0, 0, 222));
    // A cosmetic pen draws lines one pixel wide whatever transform the painter has.
    pen.setCosmetic(true);
    painter->setPen(pen);
    // One column per grey value, starting one pixel inside the left edge and growing up from the
    // last row.
    for (int i = 0; i < 256; ++i) {
        const int count = histogram_[std::size_t(i)];
        const int height = count < top ? int(std::trunc(float(count) * scale)) : 110;
        if (height > 0)
            painter->drawLine(left + 1 + i, bottom - 1, left + 1 + i, bottom - height);
    }
    painter->restore();
}

void CImageManager::DrawLevelMarkers(QPainter* painter, const QRect& area) const
{
    if (!painter || !HasImage())
        return;
    const int left = area.left();
    const int right = area.left() + area.width();
    const int top = area.top();
    const int bottom = area.top() + area.height();
    // Maps 0..255 onto the inner width. For example, an area 258 wide gives a scale of 257/256, so
    // level 128 lands at left+1+128.
    const float scale = float(right - left - 1) / 256.0f;
    painter->save();
    auto marker = [&](int level, const QColor& colour) {
        QPen pen(colour);
        pen.setCosmetic(true);
        painter->setPen(pen);
        const int x = left + 1 + int(std::trunc(float(level) * scale));
        // Skipped when the area is too short to fit a line between the inset top and bottom.
        if (bottom - 2 >= top + 1)
            painter->drawLine(x, top + 1, x, bottom - 2);
    };
    // Drawn from the requested values, so the markers move as soon as SetLevels is called, before
    // any render.
    marker(requested_.levelsLow, Qt::black);
    marker(requested_.levelsHigh, Qt::white);
    painter->restore();
}
