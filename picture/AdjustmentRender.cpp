// One-pass rendering of the live adjustments. Brightness, contrast and gamma are per-byte
// tables, so they are composed into one table (taken from the kit's own operations on a
// ramp, so the numbers are the kit's); saturation is the kit's own row kernel, run on each
// row while it is in cache; the unsharp mask needs the rows around each output row, so it
// runs over bands of rows with a ring of blurred rows; levels are one more table at the
// end. Small bands of rows go to the shared band pool, taken by whichever thread is free.
#include "picture/AdjustmentRender.h"

#include "picture/BandPool.h"
#include "picture/Levels.h"
#include "picture/SharpenRows.h"
#include "platform/imagekit/CxImage.h"
#include "platform/imagekit/SaturateRow.h"
#include "platform/imagekit/TableLookup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace picture {

using imagekit::LookUp;
using imagekit::SimdLevel;

bool AdjustmentSettings::IsNeutral() const
{
    return *this == AdjustmentSettings {};
}

std::array<int, 11> SharpenWeights(float strength)
{
    std::array<int, 11> weights {};
    if (!(strength > 0))
        return weights;
    const double n = 1.0 / (2.0 * double(strength) * double(strength));
    for (int i = -5; i <= 5; ++i)
        weights[std::size_t(i + 5)]
            = int(std::trunc(1000.0 * std::sqrt(n / std::numbers::pi) * std::exp(-n * i * i)));
    return weights;
}

namespace {

using Bgr = std::array<std::uint8_t, 3>;

enum class Kind
{
    Grey,
    Palette,
    Colour
};

// Everything a band needs, prepared once per render.
struct Plan
{
    Kind kind = Kind::Colour;
    LevelsTable tone {}; // brightness, contrast and gamma together
    LevelsTable levels {};
    LevelsTable toneAndLevels {};
    bool levelsActive = false;
    int saturation = 0; // 0: no saturation step
    std::array<Bgr, 256> palette {}; // palette pictures: entries after tone and saturation
    std::array<Bgr, 256> paletteAndLevels {};
    float strength = 0;
    std::array<int, 11> weights {};
    int radius = 0;
    SimdLevel level = SimdLevel::Portable;
};

// Row buffers of one thread's bands, kept between bands and renders so a band does not
// fault fresh pages in.
struct Scratch
{
    std::vector<std::uint8_t> pre;
    std::vector<std::uint16_t> horizontal;
    std::vector<std::uint32_t> vertical;
    std::vector<float> blurred;
};

Scratch& ThreadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

template <class T>
T* Sized(std::vector<T>& buffer, std::size_t size)
{
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer.data();
}

LevelsTable ToneTable(const AdjustmentSettings& s)
{
    CxImage ramp;
    ramp.Create(256, 1, 24);
    std::uint8_t* row = ramp.GetRow(0);
    for (int v = 0; v < 256; ++v)
        std::fill_n(row + 3 * v, 3, std::uint8_t(v));
    if (s.brightness != 0)
        ramp.Light(s.brightness, 0);
    if (s.contrast != 0)
        ramp.Light(0, s.contrast);
    if (s.gamma != 100)
        ramp.Gamma(float(s.gamma * 0.01));
    LevelsTable table {};
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = row[3 * v];
    return table;
}

int Reflect(int i, int n)
{
    // The border repeats the edge pixel and mirrors from there; for pictures narrower than
    // the kernel the mirror folds again, so no index leaves the picture.
    if (n == 1)
        return 0;
    while (i < 0 || i >= n)
        i = i < 0 ? -i - 1 : 2 * n - 1 - i;
    return i;
}

// One row before sharpening and levels: tone table and saturation, palette expanded.
void PreRow(const Plan& plan, const std::uint8_t* in, std::uint8_t* out, int width)
{
    switch (plan.kind) {
    case Kind::Grey:
        LookUp(in, out, std::size_t(width), plan.tone.data(), plan.level);
        break;
    case Kind::Palette:
        for (int x = 0; x < width; ++x)
            std::memcpy(out + 3 * x, plan.palette[in[x]].data(), 3);
        break;
    case Kind::Colour:
        LookUp(in, out, std::size_t(width) * 3, plan.tone.data(), plan.level);
        if (plan.saturation != 0)
            imagekit::SaturateRow(out, width, float(plan.saturation), plan.level);
        break;
    }
}

// Rows y0..y1 without the unsharp mask: one table, or the saturation between the tone and
// levels tables.
void RenderRowsDirect(const Plan& plan, const CxImage& src, CxImage& dst, int y0, int y1)
{
    const int width = src.GetWidth();
    if (plan.kind == Kind::Palette) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* in = src.GetRow(y);
            std::uint8_t* out = dst.GetRow(y);
            for (int x = 0; x < width; ++x)
                std::memcpy(out + 3 * x, plan.paletteAndLevels[in[x]].data(), 3);
        }
        return;
    }
    const int bytes = plan.kind == Kind::Grey ? width : 3 * width;
    if (plan.saturation == 0 || plan.kind == Kind::Grey) {
        for (int y = y0; y < y1; ++y)
            LookUp(src.GetRow(y), dst.GetRow(y), std::size_t(bytes), plan.toneAndLevels.data(),
                plan.level);
        return;
    }
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* out = dst.GetRow(y);
        LookUp(src.GetRow(y), out, std::size_t(bytes), plan.tone.data(), plan.level);
        imagekit::SaturateRow(out, width, float(plan.saturation), plan.level);
        if (plan.levelsActive)
            LookUp(out, out, std::size_t(bytes), plan.levels.data(), plan.level);
    }
}

// The unsharp mask's two row steps in plain loops, which the compiler vectorises for the
// build they are inlined into. C channels per pixel, R the kernel's reach (the weights
// beyond it are 0). The horizontal blur is kept as whole numbers; the vertical one goes
// through a row of 32-bit sums.
template <int C, int R>
struct PlainSharpenRows
{
    using Blurred = std::uint16_t;
    int w[R + 1];
    float strength;
    std::uint32_t* vertical;

    [[gnu::always_inline]] inline PlainSharpenRows(const Plan& plan, int columns)
        : strength(plan.strength)
        , vertical(Sized(ThreadScratch().vertical, std::size_t(columns) * C))
    {
        for (int i = 0; i <= R; ++i)
            w[i] = plan.weights[std::size_t(5 + i)];
    }

    [[gnu::always_inline]] inline void Blur(
        const std::uint8_t* centre, std::uint16_t* h, int count) const
    {
        // Locals, so that stores through byte pointers cannot be taken to change them and
        // the loops stay vectorised.
        int w[R + 1];
        std::copy_n(this->w, R + 1, w);
        for (int j = 0; j < count; ++j) {
            std::uint32_t sum = std::uint32_t(w[0]) * centre[j];
            for (int i = 1; i <= R; ++i)
                sum += std::uint32_t(w[i]) * (std::uint32_t(centre[j - i * C]) + centre[j + i * C]);
            h[j] = std::uint16_t(sum / 1000u);
        }
    }

    [[gnu::always_inline]] inline void Sharpen(const std::uint16_t* const* rows,
        const std::uint8_t* before, std::uint8_t* out, int count) const
    {
        int w[R + 1];
        std::copy_n(this->w, R + 1, w);
        std::uint32_t* const vertical = this->vertical;
        for (int j = 0; j < count; ++j) {
            std::uint32_t sum = std::uint32_t(w[0]) * rows[R][j];
            for (int i = 1; i <= R; ++i)
                sum += std::uint32_t(w[i]) * (std::uint32_t(rows[R - i][j]) + rows[R + i][j]);
            vertical[j] = sum / 1000u;
        }
        const float s = strength;
        for (int j = 0; j < count; ++j) {
            const int blur = int(std::min<std::uint32_t>(vertical[j], 255u));
            const int value = before[j];
            const int d = value - blur;
            // trunc(s d + p) in single precision; d = 0 gives p exactly.
            const int sharpened = int(s * float(d) + float(value));
            out[j] = std::uint8_t(std::clamp(sharpened, 0, 255));
        }
    }
};

#if defined(__x86_64__)
// The same two steps through the 512-bit row kernels, in float lanes.
template <int C, int R>
struct WideSharpenRows
{
    using Blurred = float;
    SharpenTaps taps;
    float strength;

    WideSharpenRows(const Plan& plan, int)
        : strength(plan.strength)
    {
        taps.radius = R;
        for (int i = 0; i <= R; ++i)
            taps.weights[std::size_t(i)] = plan.weights[std::size_t(5 + i)];
    }

    void Blur(const std::uint8_t* centre, float* h, int count) const
    {
        BlurRowWide(centre, h, count, C, taps);
    }
    void Sharpen(
        const float* const* rows, const std::uint8_t* before, std::uint8_t* out, int count) const
    {
        SharpenRowWide(rows, before, out, count, strength, taps);
    }
};
#endif

std::vector<std::uint16_t>& BlurredRing(Scratch& scratch, std::uint16_t*)
{
    return scratch.horizontal;
}

std::vector<float>& BlurredRing(Scratch& scratch, float*)
{
    return scratch.blurred;
}

// Rows y0..y1 with the unsharp mask. The rows before sharpening, with R mirrored pixels
// either side, and their horizontal blurs are kept in rings of 2R + 1 rows, so each source
// row is prepared and blurred once per band.
template <int C, int R, template <int, int> class Rows>
[[gnu::always_inline]] inline void RenderRowsSharpened(
    const Plan& plan, const CxImage& src, CxImage& dst, int y0, int y1)
{
    using Blurred = typename Rows<C, R>::Blurred;
    const int width = src.GetWidth();
    const int height = src.GetHeight();
    if (width <= 0 || height <= 0)
        return;
    const Rows<C, R> kernel(plan, width);
    const int rowLen = width * C;
    const int padded = (width + 2 * R) * C;
    constexpr int kRing = 2 * R + 1;
    Scratch& scratch = ThreadScratch();
    std::uint8_t* pre = Sized(scratch.pre, std::size_t(kRing) * std::size_t(padded));
    Blurred* blurred = Sized(BlurredRing(scratch, static_cast<Blurred*>(nullptr)),
        std::size_t(kRing) * std::size_t(rowLen));
    int leftSource[R + 1] = {}, rightSource[R + 1] = {};
    for (int k = 1; k <= R; ++k) {
        leftSource[k] = Reflect(-k, width);
        rightSource[k] = Reflect(width - 1 + k, width);
    }
    auto slot = [&](int row) { return std::size_t((row - (y0 - R)) % kRing); };

    for (int r = y0 - R; r < y1 + R; ++r) {
        std::uint8_t* centre = pre + slot(r) * std::size_t(padded) + R * C;
        PreRow(plan, src.GetRow(Reflect(r, height)), centre, width);
        for (int k = 1; k <= R; ++k) {
            std::memcpy(centre - k * C, centre + leftSource[k] * C, C);
            std::memcpy(centre + (width - 1 + k) * C, centre + rightSource[k] * C, C);
        }
        kernel.Blur(centre, blurred + slot(r) * std::size_t(rowLen), rowLen);
        const int y = r - R;
        if (y < y0)
            continue;

        const Blurred* rows[kRing];
        for (int i = -R; i <= R; ++i)
            rows[i + R] = blurred + slot(y + i) * std::size_t(rowLen);
        std::uint8_t* out = dst.GetRow(y);
        kernel.Sharpen(rows, pre + slot(y) * std::size_t(padded) + R * C, out, rowLen);
        if (plan.levelsActive)
            LookUp(out, out, std::size_t(rowLen), plan.levels.data(), plan.level);
    }
}

template <int C, template <int, int> class Rows>
[[gnu::always_inline]] inline void RenderSharpenedFor(
    const Plan& plan, const CxImage& src, CxImage& dst, int y0, int y1)
{
    switch (plan.radius) {
    case 0:
        return RenderRowsSharpened<C, 0, Rows>(plan, src, dst, y0, y1);
    case 1:
        return RenderRowsSharpened<C, 1, Rows>(plan, src, dst, y0, y1);
    case 2:
        return RenderRowsSharpened<C, 2, Rows>(plan, src, dst, y0, y1);
    case 3:
        return RenderRowsSharpened<C, 3, Rows>(plan, src, dst, y0, y1);
    case 4:
        return RenderRowsSharpened<C, 4, Rows>(plan, src, dst, y0, y1);
    default:
        return RenderRowsSharpened<C, 5, Rows>(plan, src, dst, y0, y1);
    }
}

template <template <int, int> class Rows>
[[gnu::always_inline]] inline void RenderSharpenedBandWith(
    const Plan& plan, const CxImage& src, CxImage& dst, int y0, int y1)
{
    if (plan.kind == Kind::Grey)
        RenderSharpenedFor<1, Rows>(plan, src, dst, y0, y1);
    else
        RenderSharpenedFor<3, Rows>(plan, src, dst, y0, y1);
}

// The plain loops are built once more for 256-bit registers. The level is picked at the call
// rather than by load-time resolvers, which run before a sanitizer's runtime is ready.
#if defined(__x86_64__)
__attribute__((target("avx2,bmi2"))) void RenderSharpenedBandAvx2(
    const Plan& plan, const CxImage& src, CxImage& dst, int y0, int y1)
{
    RenderSharpenedBandWith<PlainSharpenRows>(plan, src, dst, y0, y1);
}
#endif

void RenderSharpenedBand(const Plan& plan, const CxImage& src, CxImage& dst, int y0, int y1)
{
#if defined(__x86_64__)
    if (plan.level == SimdLevel::Wide)
        return RenderSharpenedBandWith<WideSharpenRows>(plan, src, dst, y0, y1);
    if (plan.level == SimdLevel::Avx2)
        return RenderSharpenedBandAvx2(plan, src, dst, y0, y1);
#endif
    RenderSharpenedBandWith<PlainSharpenRows>(plan, src, dst, y0, y1);
}

// Bands of rowsPerBand rows (the last one shorter) on the shared pool.
template <class Band>
void ForEachBand(int height, int threads, int rowsPerBand, const Band& band)
{
    const int rows = std::max(1, rowsPerBand);
    const int bands = (height + rows - 1) / rows;
    if (threads <= 1 || bands <= 1) {
        band(0, height);
        return;
    }
    BandPool::Shared().Run(
        bands, threads, [&](int b) { band(b * rows, std::min(height, (b + 1) * rows)); });
}

// Makes `target` a picture of the source's size at `bpp` bits with the source's planes,
// reusing its buffer when the size and depth already match.
bool PrepareTarget(const CxImage& source, CxImage& target, int bpp)
{
    const int width = source.GetWidth(), height = source.GetHeight();
    if (!target.IsValid() || target.GetWidth() != width || target.GetHeight() != height
        || target.GetBpp() != bpp) {
        if (!target.Create(width, height, bpp))
            return false;
    }
    target.SetType(source.GetType());
    target.SetFileBpp(source.GetBpp() == bpp ? source.GetFileBpp() : bpp);
    if (bpp == 8)
        target.SetGrayPalette();
    const std::size_t plane = std::size_t(width) * std::size_t(height);
    if (const std::uint8_t* alpha = source.AlphaGetPointer()) {
        if (!target.AlphaIsValid())
            target.AlphaCreate();
        std::memcpy(target.AlphaGetPointer(), alpha, plane);
    } else {
        target.AlphaDelete();
    }
    // Reading only; the kit offers no const access to the selection plane.
    if (const std::uint8_t* selection = const_cast<CxImage&>(source).SelectionGetPointer()) {
        if (!target.SelectionGetPointer())
            target.SelectionCreate();
        std::memcpy(target.SelectionGetPointer(), selection, plane);
    } else {
        target.SelectionDelete();
    }
    return true;
}

} // namespace

bool RenderAdjustments(
    const CxImage& source, CxImage& target, const AdjustmentSettings& settings, int threads)
{
    return RenderAdjustments(source, target, settings, threads, imagekit::BestSimdLevel());
}

bool RenderAdjustments(const CxImage& source, CxImage& target, const AdjustmentSettings& settings,
    int threads, SimdLevel level)
{
    if (!source.IsValid())
        return false;
    if (settings.IsNeutral())
        return target.Copy(source);

    Plan plan;
    plan.level = imagekit::UsableSimdLevel(level);
    plan.kind = source.GetBpp() == 24 ? Kind::Colour
        : source.IsGrayScale()        ? Kind::Grey
                                      : Kind::Palette;
    plan.tone = ToneTable(settings);
    plan.levelsActive = settings.levelsLow != 0 || settings.levelsHigh != 255;
    plan.levels
        = MakeLevelsTable(std::uint16_t(settings.levelsLow), std::uint16_t(settings.levelsHigh));
    for (int v = 0; v < 256; ++v)
        plan.toneAndLevels[std::size_t(v)] = plan.levels[plan.tone[std::size_t(v)]];
    // Grey pixels have no saturation to change.
    plan.saturation = plan.kind == Kind::Grey ? 0 : settings.saturation;
    if (plan.kind == Kind::Palette) {
        // The 256 colours through tone and saturation once, as a 256 x 1 picture.
        const auto palette = source.GetPalette();
        CxImage colours;
        colours.Create(256, 1, 24);
        std::uint8_t* row = colours.GetRow(0);
        for (std::size_t i = 0; i < 256; ++i) {
            const CxRgbQuad c = i < palette.size() ? palette[i] : CxRgbQuad {};
            row[3 * i] = plan.tone[c.blue];
            row[3 * i + 1] = plan.tone[c.green];
            row[3 * i + 2] = plan.tone[c.red];
        }
        if (plan.saturation != 0)
            colours.Saturate(plan.saturation, 1);
        for (std::size_t i = 0; i < 256; ++i) {
            const Bgr bgr = {row[3 * i], row[3 * i + 1], row[3 * i + 2]};
            plan.palette[i] = bgr;
            plan.paletteAndLevels[i]
                = {plan.levels[bgr[0]], plan.levels[bgr[1]], plan.levels[bgr[2]]};
        }
    }
    plan.strength = float(settings.sharpen) * 0.1f;
    plan.weights = SharpenWeights(plan.strength);
    for (int i = 5; i >= 1; --i) {
        if (plan.weights[std::size_t(5 + i)] != 0) {
            plan.radius = i;
            break;
        }
    }
    const bool sharpen = plan.strength > 0;

    if (!PrepareTarget(source, target, plan.kind == Kind::Grey ? 8 : 24))
        return false;
    // A band must carry enough work to repay handing it out: the table-only render runs at
    // memory speed, so it splits only over many megabytes. The per-pixel steps split into a
    // few bands per thread, so a thread that loses its core holds up one small band; never
    // below a few dozen rows, as the blur of a band reaches five rows beyond it.
    const bool tableOnly = !sharpen && (plan.saturation == 0 || plan.kind != Kind::Colour);
    const int height = source.GetHeight();
    const std::size_t rowBytes = std::size_t(source.GetWidth()) * (plan.kind == Kind::Grey ? 1 : 3);
    const int minRows = tableOnly
        ? int(std::max<std::size_t>(32, (16u << 20) / std::max<std::size_t>(rowBytes, 1)))
        : 32;
    constexpr int kBandsPerThread = 4;
    const int threadCount = std::max(1, threads);
    const int rowsPerBand = threadCount == 1
        ? height
        : std::max(minRows,
            (height + threadCount * kBandsPerThread - 1) / (threadCount * kBandsPerThread));
    ForEachBand(height, threadCount, rowsPerBand, [&](int y0, int y1) {
        if (!sharpen)
            RenderRowsDirect(plan, source, target, y0, y1);
        else
            RenderSharpenedBand(plan, source, target, y0, y1);
    });
    return true;
}

} // namespace picture
