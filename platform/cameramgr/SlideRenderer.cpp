// The synthetic specimen and the frame pipeline of the simulated cameras.
#include "platform/cameramgr/SlideRenderer.h"

#include "platform/cameramgr/HistogramSampler.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <utility>

struct SlideRenderer::Bases
{
    // CV_8UC3 with the margin on every side; the frame at rest is the middle.
    cv::Mat flat; // evenly lit
    cv::Mat vignetted; // the same under the optics' fall-off towards the corners
    // Of the middle, the picture at rest.
    std::array<std::array<std::uint64_t, 256>, 3> flatHistogram {};
    std::array<std::array<std::uint64_t, 256>, 3> vignettedHistogram {};
};

namespace {

// Cells (cytoplasm and nucleus) and fibres, drawn in a resolution-independent way so that
// every resolution of one camera shows the same specimen.
void DrawSpecimen(cv::Mat& img, std::uint32_t seed, bool colour)
{
    const int w = img.cols;
    const int h = img.rows;
    const double scale = std::min(w, h) / 1000.0;
    std::mt19937 random(seed);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    // Brightfield for colour sensors (stained cells absorb light), fluorescence for
    // monochrome ones (labelled structures emit on a dark ground).
    const cv::Scalar ground = colour ? cv::Scalar(215, 222, 228) : cv::Scalar(14, 14, 14);
    img.setTo(ground);
    const cv::Scalar fibre = colour ? cv::Scalar(150, 110, 170) : cv::Scalar(120, 120, 120);
    const cv::Scalar cytoplasm = colour ? cv::Scalar(185, 150, 205) : cv::Scalar(70, 70, 70);
    const cv::Scalar nucleus = colour ? cv::Scalar(140, 60, 95) : cv::Scalar(230, 230, 230);

    for (int i = 0; i < 24; ++i) {
        std::vector<cv::Point> path;
        double x = uniform(0, w), y = uniform(0, h);
        double angle = uniform(0, 2 * M_PI);
        for (int step = 0; step < 40; ++step) {
            path.emplace_back(int(x), int(y));
            angle += uniform(-0.25, 0.25);
            x += std::cos(angle) * 25 * scale;
            y += std::sin(angle) * 25 * scale;
        }
        cv::polylines(img, path, false, fibre, std::max(1, int(3 * scale)), cv::LINE_AA);
    }
    for (int i = 0; i < 60; ++i) {
        const cv::Point centre(int(uniform(0, w)), int(uniform(0, h)));
        const cv::Size axes(int(uniform(25, 60) * scale), int(uniform(20, 45) * scale));
        const double angle = uniform(0, 180);
        cv::ellipse(img, centre, axes, angle, 0, 360, cytoplasm, cv::FILLED, cv::LINE_AA);
        cv::ellipse(img, centre, cv::Size(axes.width * 2 / 5 + 1, axes.height * 2 / 5 + 1), angle,
            0, 360, nucleus, cv::FILLED, cv::LINE_AA);
    }
    const int blur = std::max(1, int(2 * scale)) * 2 + 1;
    cv::GaussianBlur(img, img, cv::Size(blur, blur), 0);
}

std::array<std::array<std::uint64_t, 256>, 3> Histogram(const cv::Mat& img)
{
    std::array<std::array<std::uint64_t, 256>, 3> hist {};
    for (int y = 0; y < img.rows; ++y) {
        const std::uint8_t* row = img.ptr<std::uint8_t>(y);
        for (int x = 0; x < img.cols * 3; x += 3) {
            ++hist[0][row[x]];
            ++hist[1][row[x + 1]];
            ++hist[2][row[x + 2]];
        }
    }
    return hist;
}

std::uint8_t Clamp8(double v)
{
    return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// One channel of the pipeline up to a stage, as a function of the specimen level.
struct ChannelCurve
{
    double light = 1.0;
    int darkOffset = 0, blackBalance = 0, blackLevel = 0;
    bool tone = false;
    double gamma = 1.0, contrast = 1.0;
    bool levels = false;
    int low = 0, high = 255;
    double mid = 1.0;

    ChannelCurve(const RenderSettings& s, PipelineStage stage, int c)
        : light(s.exposureUs / 20000.0 * s.gain * s.illuminant[c] * s.channelGain[c])
        , darkOffset(s.darkOffset[c])
        , blackBalance(s.blackBalance[c])
        , blackLevel(s.blackLevel)
        , tone(stage != PipelineStage::Linear)
        , gamma(s.gamma > 0.01 ? s.gamma : 0.01)
        , contrast(1.0 + std::clamp(s.contrast, -50, 50) / 50.0)
    {
        const int levelsIndex = s.showChannel == 3 ? 3 : (s.showChannel == c ? c : -1);
        levels = levelsIndex >= 0 && stage == PipelineStage::Full;
        if (levels) {
            low = std::clamp(s.levelsLow[levelsIndex], 0, 255);
            high = std::clamp(s.levelsHigh[levelsIndex], 0, 255);
            mid = std::pow(
                10.0, std::clamp(s.levelsGamma[levelsIndex] - kLevelsGammaNeutral, -50, 50) / 50.0);
        }
    }

    double At(double v) const
    {
        double x = v * light + darkOffset - blackBalance - blackLevel;
        x = std::clamp(x, 0.0, 255.0);
        if (tone) {
            x = 255.0 * std::pow(x / 255.0, 1.0 / gamma);
            x = std::clamp((x - 128.0) * contrast + 128.0, 0.0, 255.0);
        }
        if (levels) {
            if (high <= low) {
                // A crossed or closed pair is a threshold, not a division by zero.
                x = x >= low ? 255.0 : 0.0;
            } else {
                const double t = std::clamp((x - low) / double(high - low), 0.0, 1.0);
                x = 255.0 * std::pow(t, 1.0 / mid);
            }
        }
        return x;
    }
};

// A smooth wander in [-1, 1] made of two slow waves.
double Wander(double seconds, double phase1, double phase2, double period1, double period2)
{
    return 0.6 * std::sin(2 * M_PI * seconds / period1 + phase1)
        + 0.4 * std::sin(2 * M_PI * seconds / period2 + phase2);
}

} // namespace

double ChannelStats::Mean(int channel) const
{
    if (pixels == 0)
        return 0.0;
    double sum = 0;
    for (int v = 0; v < 256; ++v)
        sum += double(v) * double(histogram[channel][v]);
    return sum / double(pixels);
}

int ChannelStats::Percentile(int channel, double fraction) const
{
    const double wanted = fraction * double(pixels);
    double seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += double(histogram[channel][v]);
        if (seen > wanted)
            return v;
    }
    return 255;
}

double ChannelStats::SaturatedFraction() const
{
    if (pixels == 0)
        return 0.0;
    std::uint64_t worst = 0;
    for (const auto& h : histogram)
        worst = std::max(worst, h[255]);
    return double(worst) / double(pixels);
}

void SlideRenderer::Prepare(int width, int height, bool colourSensor)
{
    if (bases_ && width == width_ && height == height_ && colourSensor == colour_)
        return;
    // The stage creeps by at most a fortieth of the picture's smaller side. The margin
    // mirrors the specimen, so the middle is exactly the specimen drawn at this size.
    const int margin = std::max(4, std::min(width, height) / 40);
    auto bases = std::make_shared<Bases>();
    cv::Mat specimen(height, width, CV_8UC3);
    DrawSpecimen(specimen, seed_, colourSensor);
    cv::copyMakeBorder(
        specimen, bases->flat, margin, margin, margin, margin, cv::BORDER_REFLECT_101);
    // Fall-off of about a third in the corners of the picture at rest, the kind a flat-field
    // correction removes.
    const int fullWidth = width + 2 * margin, fullHeight = height + 2 * margin;
    cv::Mat falloff(fullHeight, fullWidth, CV_32F);
    const double cx = width / 2.0, cy = height / 2.0;
    const double norm = 1.0 / (cx * cx + cy * cy);
    for (int y = 0; y < fullHeight; ++y) {
        float* row = falloff.ptr<float>(y);
        const int py = y - margin;
        for (int x = 0; x < fullWidth; ++x) {
            const int px = x - margin;
            const double r2 = ((px - cx) * (px - cx) + (py - cy) * (py - cy)) * norm;
            row[x] = float(1.0 - 0.35 * r2);
        }
    }
    cv::Mat falloff3;
    cv::merge(std::vector<cv::Mat> {falloff, falloff, falloff}, falloff3);
    cv::Mat flatF;
    bases->flat.convertTo(flatF, CV_32FC3);
    cv::multiply(flatF, falloff3, flatF);
    flatF.convertTo(bases->vignetted, CV_8UC3);
    const cv::Rect middle(margin, margin, width, height);
    bases->flatHistogram = Histogram(bases->flat(middle));
    bases->vignettedHistogram = Histogram(bases->vignetted(middle));
    bases_ = std::move(bases);
    width_ = width;
    height_ = height;
    margin_ = margin;
    colour_ = colourSensor;
}

cv::Mat SlideRenderer::Base(bool flat, cv::Point drift) const
{
    const cv::Mat& whole = flat ? bases_->flat : bases_->vignetted;
    return whole(cv::Rect(margin_ + drift.x, margin_ + drift.y, width_, height_));
}

cv::Point SlideRenderer::DriftAt(std::uint64_t timeMs) const
{
    // Phases from the seed; periods of minutes, so the view creeps a pixel or two a second.
    std::mt19937 random(seed_ ^ 0x5EED5747u);
    std::uniform_real_distribution<double> phase(0.0, 2 * M_PI);
    const double px1 = phase(random), px2 = phase(random);
    const double py1 = phase(random), py2 = phase(random);
    const double seconds = double(timeMs) / 1000.0;
    const double x = Wander(seconds, px1, px2, 170.0, 67.0);
    const double y = Wander(seconds, py1, py2, 131.0, 53.0);
    return {int(std::lround(x * margin_)), int(std::lround(y * margin_))};
}

void SlideRenderer::BuildTables(
    const RenderSettings& s, PipelineStage stage, std::uint8_t table[3][256])
{
    for (int c = 0; c < 3; ++c) {
        const ChannelCurve curve(s, stage, c);
        for (int v = 0; v < 256; ++v)
            table[c][v] = Clamp8(curve.At(v));
    }
}

NoiseSigmas SlideRenderer::NoiseSigmasFor(const RenderSettings& s)
{
    // Green stands for all channels: the eye judges noise by brightness, and green carries
    // most of it.
    const ChannelCurve curve(s, PipelineStage::Full, 1);
    NoiseSigmas sigmas {};
    for (int k = 0; k < 16; ++k) {
        const double level = 16 * k + 8;
        const double slope = std::abs(curve.At(level + 0.5) - curve.At(level - 0.5));
        const double sigma = slope * SensorNoise::SigmaAt(level, s.exposureUs);
        sigmas[std::size_t(k)] = std::uint8_t(std::clamp(std::lround(sigma * 4.0), 0L, 255L));
    }
    return sigmas;
}

bool SlideRenderer::Render(const RenderSettings& s, CxImage& out, HistogramSampler* sampledRows)
{
    static_assert(std::endian::native == std::endian::little, "pair tables index low byte first");
    Prepare(s.width, s.height, s.colourSensor);
    if (!out.IsValid() || out.GetWidth() != s.width || out.GetHeight() != s.height
        || out.GetBpp() != 24)
        out.Create(s.width, s.height, 24);
    cv::Mat dst = out.GetMatView();

    // Saturation, monochrome and dye tint are one 3x3 matrix on (B, G, R), applied last
    // with the flips.
    const bool grey = s.monochrome || !s.colourSensor;
    const double sat = grey ? 0.0 : (s.colourEnhance ? s.saturation / 64.0 : 1.0);
    const bool tint = s.dyeApply && !s.colourSensor;
    const bool transform = sat != 1.0 || tint;
    const bool flip = s.flipH || s.flipV;

    std::uint8_t tables[3][256];
    BuildTables(s, PipelineStage::Full, tables);
    const NoiseSigmas sigmas = s.sensorNoise ? NoiseSigmasFor(s) : NoiseSigmas {};
    const cv::Point drift = s.stageDrift ? DriftAt(s.timeMs) : cv::Point();
    const cv::Mat base = Base(s.flatField, drift);
    bool sampled = false;
    if (const cv::Mat* mapped = SettledBase(s.flatField, tables)) {
        // The same tables as the frame before: rows of the specimen already mapped, seen at
        // the drift, copied with the frame's own noise added on the way. A row that is final
        // as written is sampled for the histogram while it is still in the cache.
        sampled = sampledRows && !transform && !flip;
        const cv::Mat view
            = (*mapped)(cv::Rect(margin_ + drift.x, margin_ + drift.y, width_, height_));
        const std::size_t rowBytes = std::size_t(width_) * 3;
        for (int y = 0; y < height_; ++y) {
            std::uint8_t* d = dst.ptr<std::uint8_t>(y);
            if (s.sensorNoise)
                noise_.CopyRowWithNoise(
                    view.ptr<std::uint8_t>(y), d, base.ptr<std::uint8_t>(y), rowBytes, sigmas);
            else
                std::memcpy(d, view.ptr<std::uint8_t>(y), rowBytes);
            if (sampled && y % 4 == 0)
                sampledRows->AddRow(d, width_);
        }
    } else {
        ApplyTables(base, dst, tables, s.sensorNoise ? &sigmas : nullptr);
    }

    if (transform) {
        const double wy[3] = {0.114, 0.587, 0.299};
        cv::Matx33f m;
        for (int r = 0; r < 3; ++r) {
            const double tintFactor = tint ? s.dyeColour[r] / 255.0 : 1.0;
            for (int c = 0; c < 3; ++c)
                m(r, c) = float(tintFactor * (wy[c] * (1.0 - sat) + (r == c ? sat : 0.0)));
        }
        cv::transform(dst, dst, m);
    }
    if (flip)
        cv::flip(dst, dst, s.flipH && s.flipV ? -1 : (s.flipH ? 1 : 0));
    return sampled;
}

void SlideRenderer::ApplyTables(
    const cv::Mat& src, cv::Mat& dst, const std::uint8_t table[3][256], const NoiseSigmas* sigmas)
{
    if (pairTables_.empty() || std::memcmp(pairSource_, table, sizeof pairSource_) != 0) {
        pairTables_.resize(3 * 65536);
        std::memcpy(pairSource_, table, sizeof pairSource_);
        for (int phase = 0; phase < 3; ++phase) {
            const std::uint8_t* first = table[(2 * phase) % 3];
            const std::uint8_t* second = table[(2 * phase + 1) % 3];
            std::uint16_t* out = pairTables_.data() + phase * 65536;
            for (int b = 0; b < 256; ++b)
                for (int a = 0; a < 256; ++a)
                    out[a | b << 8] = std::uint16_t(first[a] | second[b] << 8);
        }
    }
    const std::uint16_t* p0 = pairTables_.data();
    const std::uint16_t* p1 = p0 + 65536;
    const std::uint16_t* p2 = p1 + 65536;
    const std::size_t rowBytes = std::size_t(src.cols) * 3;
    for (int y = 0; y < src.rows; ++y) {
        const std::uint8_t* s = src.ptr<std::uint8_t>(y);
        std::uint8_t* d = dst.ptr<std::uint8_t>(y);
        std::size_t i = 0;
        // Little-endian pairs: byte i is the low half of the index.
        for (; i + 6 <= rowBytes; i += 6) {
            std::uint16_t a, b, c;
            std::memcpy(&a, s + i, 2);
            std::memcpy(&b, s + i + 2, 2);
            std::memcpy(&c, s + i + 4, 2);
            a = p0[a];
            b = p1[b];
            c = p2[c];
            std::memcpy(d + i, &a, 2);
            std::memcpy(d + i + 2, &b, 2);
            std::memcpy(d + i + 4, &c, 2);
        }
        for (; i < rowBytes; ++i)
            d[i] = table[i % 3][s[i]];
        if (sigmas)
            noise_.AddToRow(d, s, rowBytes, *sigmas);
    }
}

const cv::Mat* SlideRenderer::SettledBase(bool flat, const std::uint8_t table[3][256])
{
    Settled& settled = settled_;
    const bool same = settled.bases == bases_ && settled.flat == flat
        && std::memcmp(settled.tables, table, sizeof settled.tables) == 0;
    if (same && settled.mapped)
        return &settled.base;
    if (!same) {
        // A change (the automatics converging, a slider dragged): map this frame's view
        // alone, and wait to see whether the tables stay.
        settled.bases = bases_;
        settled.flat = flat;
        std::memcpy(settled.tables, table, sizeof settled.tables);
        settled.mapped = false;
        return nullptr;
    }
    // Twice in a row: map the whole specimen, margin included, once for the frames to come.
    const cv::Mat& whole = flat ? bases_->flat : bases_->vignetted;
    settled.base.create(whole.size(), CV_8UC3);
    ApplyTables(whole, settled.base, table, nullptr);
    settled.mapped = true;
    return &settled.base;
}

std::array<std::array<std::uint64_t, 256>, 3> SlideRenderer::BaseHistogram(
    const RenderSettings& s, const RECT* region)
{
    if (!region)
        return s.flatField ? bases_->flatHistogram : bases_->vignettedHistogram;
    int left = std::clamp(region->left, 0, width_);
    int right = std::clamp(region->right, 0, width_);
    int top = std::clamp(region->top, 0, height_);
    int bottom = std::clamp(region->bottom, 0, height_);
    if (right <= left || bottom <= top)
        return {};
    // The region is an area of the frame as shown, which Render flips last; the specimen
    // is unflipped. Column x of a mirrored frame is column width - 1 - x of the specimen,
    // so the half-open span [left, right) comes from [width - right, width - left).
    if (s.flipH)
        std::tie(left, right) = std::pair(width_ - right, width_ - left);
    if (s.flipV)
        std::tie(top, bottom) = std::pair(height_ - bottom, height_ - top);
    const cv::Point drift = s.stageDrift ? DriftAt(s.timeMs) : cv::Point();
    return Histogram(Base(s.flatField, drift)(cv::Rect(left, top, right - left, bottom - top)));
}

ChannelStats SlideRenderer::Stats(const RenderSettings& s, PipelineStage stage, const RECT* region)
{
    Prepare(s.width, s.height, s.colourSensor);
    const auto base = BaseHistogram(s, region);
    std::uint8_t tables[3][256];
    BuildTables(s, stage, tables);
    ChannelStats stats;
    for (int v = 0; v < 256; ++v)
        stats.pixels += base[0][v];
    const bool grey = s.monochrome || !s.colourSensor;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            stats.histogram[c][tables[c][v]] += base[c][v];
    if (grey) {
        // Grey pictures report the same histogram in every channel.
        stats.histogram[0] = stats.histogram[2] = stats.histogram[1];
    }
    return stats;
}
