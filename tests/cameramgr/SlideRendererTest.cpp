// The specimen and its pixel pipeline: determinism, the effect of each setting, and the
// histogram shortcuts checked against the rendered pixels.
#include "platform/cameramgr/SlideRenderer.h"

#include "platform/cameramgr/HistogramSampler.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstring>
#include <functional>

namespace {

RenderSettings Small(bool colour = true)
{
    RenderSettings s;
    s.width = 320;
    s.height = 240;
    s.colourSensor = colour;
    return s;
}

cv::Mat View(CxImage& image)
{
    return image.GetMatView();
}

bool SamePixels(CxImage& a, CxImage& b)
{
    return cv::norm(View(a), View(b), cv::NORM_INF) == 0;
}

} // namespace

TEST(SlideRenderer, SameSeedSameSpecimenOtherSeedOther)
{
    SlideRenderer first(7), second(7), other(8);
    CxImage a, b, c;
    first.Render(Small(), a);
    second.Render(Small(), b);
    other.Render(Small(), c);
    EXPECT_TRUE(SamePixels(a, b));
    EXPECT_FALSE(SamePixels(a, c));
}

TEST(SlideRenderer, ExposureAndGainScaleTheLinearSignalUntilItClips)
{
    RenderSettings base = Small();
    base.illuminant[0] = base.illuminant[1] = base.illuminant[2] = 1.0;
    struct Case
    {
        double exposureUs;
        double gain;
        int input;
        int expected;
    } cases[] = {
        {20000, 1.0, 100, 100}, {40000, 1.0, 100, 200}, {20000, 2.0, 100, 200},
        {10000, 1.0, 100, 50}, {80000, 1.0, 100, 255}, // clipped
    };
    for (const Case& c : cases) {
        RenderSettings s = base;
        s.exposureUs = c.exposureUs;
        s.gain = c.gain;
        std::uint8_t table[3][256];
        SlideRenderer::BuildTables(s, PipelineStage::Linear, table);
        EXPECT_EQ(table[1][c.input], c.expected) << c.exposureUs << " us x" << c.gain;
    }
}

TEST(SlideRenderer, DarkOffsetBlackBalanceAndBlackLevelShiftTheSignal)
{
    RenderSettings s = Small();
    s.illuminant[1] = 1.0;
    s.darkOffset[1] = 6;
    std::uint8_t table[3][256];
    SlideRenderer::BuildTables(s, PipelineStage::Linear, table);
    EXPECT_EQ(table[1][0], 6);
    s.blackBalance[1] = 6;
    SlideRenderer::BuildTables(s, PipelineStage::Linear, table);
    EXPECT_EQ(table[1][0], 0);
    s.blackLevel = 20;
    SlideRenderer::BuildTables(s, PipelineStage::Linear, table);
    EXPECT_EQ(table[1][100], 80);
}

TEST(SlideRenderer, CrossedOrClosedLevelsThresholdInsteadOfDividing)
{
    const std::pair<int, int> pairs[] = {{100, 100}, {200, 50}, {0, 0}, {255, 255}};
    for (const auto& [low, high] : pairs) {
        RenderSettings s = Small();
        s.levelsLow[3] = low;
        s.levelsHigh[3] = high;
        std::uint8_t table[3][256];
        SlideRenderer::BuildTables(s, PipelineStage::Full, table);
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                ASSERT_TRUE(table[c][v] == 0 || table[c][v] == 255) << low << ".." << high;
        CxImage frame;
        SlideRenderer renderer;
        renderer.Render(s, frame); // must not trap (UBSan) or crash
        EXPECT_TRUE(frame.IsValid());
    }
}

TEST(SlideRenderer, LevelsOfOneChannelLeaveTheOthersAlone)
{
    RenderSettings s = Small();
    s.showChannel = 2; // red
    s.levelsLow[2] = 50;
    s.levelsHigh[2] = 150;
    std::uint8_t withLevels[3][256], tone[3][256];
    SlideRenderer::BuildTables(s, PipelineStage::Full, withLevels);
    SlideRenderer::BuildTables(s, PipelineStage::Tone, tone);
    EXPECT_EQ(std::memcmp(withLevels[0], tone[0], 256), 0);
    EXPECT_EQ(std::memcmp(withLevels[1], tone[1], 256), 0);
    EXPECT_NE(std::memcmp(withLevels[2], tone[2], 256), 0);
}

TEST(SlideRenderer, TheCentredLevelsGammaLeavesTonesAloneAndTheEndsBendThem)
{
    // The panel's centred mid marker sends 100: full-range levels then change nothing.
    RenderSettings s = Small();
    std::uint8_t neutral[3][256], tone[3][256], bent[3][256];
    SlideRenderer::BuildTables(s, PipelineStage::Full, neutral);
    SlideRenderer::BuildTables(s, PipelineStage::Tone, tone);
    EXPECT_EQ(std::memcmp(neutral, tone, sizeof tone), 0);
    for (int low : {kLevelsGammaMin, kLevelsGammaMax}) {
        s.levelsGamma[3] = low;
        SlideRenderer::BuildTables(s, PipelineStage::Full, bent);
        EXPECT_NE(std::memcmp(bent, tone, sizeof tone), 0) << low;
    }
    s.levelsGamma[3] = kLevelsGammaMax;
    SlideRenderer::BuildTables(s, PipelineStage::Full, bent);
    EXPECT_GT(bent[1][128], tone[1][128]); // above the centre brightens the mid tones
}

TEST(SlideRenderer, FlipsMatchMirroredPictures)
{
    SlideRenderer renderer;
    CxImage plain;
    renderer.Render(Small(), plain);
    const struct
    {
        bool h, v;
        int code;
    } cases[] = {{true, false, 1}, {false, true, 0}, {true, true, -1}};
    for (const auto& c : cases) {
        RenderSettings s = Small();
        s.flipH = c.h;
        s.flipV = c.v;
        CxImage flipped;
        renderer.Render(s, flipped);
        cv::Mat expected;
        cv::flip(View(plain), expected, c.code);
        EXPECT_EQ(cv::norm(View(flipped), expected, cv::NORM_INF), 0) << c.h << c.v;
    }
}

TEST(SlideRenderer, MonochromeIsGreyAndDyeTintsIt)
{
    SlideRenderer renderer;
    RenderSettings s = Small(false);
    CxImage grey;
    renderer.Render(s, grey);
    std::vector<cv::Mat> planes;
    cv::split(View(grey), planes);
    EXPECT_EQ(cv::norm(planes[0], planes[1], cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(planes[1], planes[2], cv::NORM_INF), 0);

    s.dyeApply = true;
    s.dyeColour[0] = 0; // a green dye: blue 0, green 255, red 0
    s.dyeColour[1] = 255;
    s.dyeColour[2] = 0;
    CxImage tinted;
    renderer.Render(s, tinted);
    cv::split(View(tinted), planes);
    EXPECT_EQ(cv::countNonZero(planes[0]), 0);
    EXPECT_EQ(cv::countNonZero(planes[2]), 0);
    EXPECT_GT(cv::countNonZero(planes[1]), 0);
}

TEST(SlideRenderer, FlatFieldEvensTheCorners)
{
    SlideRenderer renderer;
    RenderSettings s = Small();
    auto cornerToCentre = [&](bool flat) {
        s.flatField = flat;
        CxImage frame;
        renderer.Render(s, frame);
        const cv::Mat m = View(frame);
        // Ground level at the border vs the middle (most of both are ground).
        const double corner = cv::mean(m(cv::Rect(0, 0, 20, 20)))[1];
        const double centre = cv::mean(m(cv::Rect(150, 110, 20, 20)))[1];
        return corner / centre;
    };
    EXPECT_LT(cornerToCentre(false), 0.85);
    EXPECT_NEAR(cornerToCentre(true), 1.0, 0.25);
}

TEST(SlideRenderer, TableStatisticsEqualTheRenderedHistogram)
{
    SlideRenderer renderer;
    RenderSettings s = Small();
    s.exposureUs = 27000;
    s.gamma = 1.4;
    s.contrast = 12;
    s.levelsLow[3] = 20;
    s.levelsHigh[3] = 230;
    CxImage frame;
    renderer.Render(s, frame);
    const ChannelStats stats = renderer.Stats(s, PipelineStage::Full);
    std::array<std::array<std::uint64_t, 256>, 3> direct {};
    const cv::Mat m = View(frame);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            for (int c = 0; c < 3; ++c)
                ++direct[c][m.at<cv::Vec3b>(y, x)[c]];
    EXPECT_EQ(stats.histogram, direct);
    EXPECT_EQ(stats.pixels, std::uint64_t(320 * 240));
}

TEST(SlideRenderer, AreaStatisticsFollowTheFlippedFrame)
{
    // An area of the frame as shown, off-centre so that a mirror moves it onto other
    // specimen; its statistics must be those of the pixels the frame shows there.
    SlideRenderer renderer;
    const RECT area {10, 20, 130, 90};
    const struct
    {
        bool h, v;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    std::vector<std::array<std::array<std::uint64_t, 256>, 3>> seen;
    for (const auto& c : cases) {
        RenderSettings s = Small();
        s.flipH = c.h;
        s.flipV = c.v;
        CxImage frame;
        renderer.Render(s, frame);
        const ChannelStats stats = renderer.Stats(s, PipelineStage::Full, &area);
        std::array<std::array<std::uint64_t, 256>, 3> direct {};
        const cv::Mat m = View(frame);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    ++direct[ch][m.at<cv::Vec3b>(y, x)[ch]];
        EXPECT_EQ(stats.histogram, direct) << c.h << c.v;
        EXPECT_EQ(stats.pixels, std::uint64_t(120 * 70));
        seen.push_back(direct);
    }
    // The specimen differs under the mirrored areas, or the check above proves nothing.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[0]) << i;
}

namespace {

struct NoiseMeasure
{
    double sigma = 0; // of the noise, in output levels
    double mean = 0; // of the picture without noise
};

// The noise a seeded renderer adds under the settings, over the pixels the noise-free
// frame does not clip.
NoiseMeasure MeasureNoise(const RenderSettings& settings)
{
    SlideRenderer renderer(kDefaultSimulationSeed);
    RenderSettings noisy = settings;
    noisy.sensorNoise = true;
    CxImage clean, live;
    renderer.Render(settings, clean);
    renderer.Render(noisy, live);
    const cv::Mat a = View(clean), b = View(live);
    double sum = 0, squares = 0, signal = 0;
    std::size_t n = 0;
    for (int y = 0; y < a.rows; ++y)
        for (int x = 0; x < a.cols; ++x)
            for (int c = 0; c < 3; ++c) {
                const int v = a.at<cv::Vec3b>(y, x)[c];
                if (v < 5 || v > 250)
                    continue;
                const double d = b.at<cv::Vec3b>(y, x)[c] - v;
                sum += d;
                squares += d * d;
                signal += v;
                ++n;
            }
    const double mean = sum / double(n);
    return {std::sqrt(squares / double(n) - mean * mean), signal / double(n)};
}

} // namespace

TEST(SlideRenderer, NoiseGrowsWithGainAndShrinksWithExposure)
{
    // The same brightness from ever shorter exposures and ever more gain: fewer electrons
    // carry the picture, so the noise grows.
    double previous = 0;
    for (const double gain : {0.5, 1.0, 2.0, 4.0, 8.0}) {
        RenderSettings s = Small();
        s.gain = gain;
        s.exposureUs = 20000.0 / gain;
        const NoiseMeasure m = MeasureNoise(s);
        EXPECT_GT(m.sigma, previous * 1.2) << "gain " << gain;
        previous = m.sigma;
    }
    EXPECT_GT(previous, 4.0); // plainly visible at the highest gain

    // At one gain a longer exposure gathers more light: the picture brightens faster than
    // its noise grows.
    double previousShare = 1e9;
    for (const double exposureUs : {2500.0, 5000.0, 10000.0, 20000.0}) {
        RenderSettings s = Small();
        s.exposureUs = exposureUs;
        const NoiseMeasure m = MeasureNoise(s);
        const double share = m.sigma / m.mean;
        EXPECT_LT(share, previousShare * 0.9) << "exposure " << exposureUs;
        previousShare = share;
    }

    // Noise off: the frames are the deterministic ones.
    RenderSettings s = Small();
    SlideRenderer a, b;
    CxImage plain, again;
    a.Render(s, plain);
    s.timeMs = 123456;
    b.Render(s, again);
    EXPECT_TRUE(SamePixels(plain, again));
}

TEST(SlideRenderer, TheStageCreepsSlowlyWithinItsMargin)
{
    SlideRenderer renderer;
    RenderSettings rest = Small();
    CxImage still;
    renderer.Render(rest, still);
    const int margin = renderer.Margin();
    ASSERT_GT(margin, 0);

    // Ten minutes in steps of a tenth of a second: never past the margin, never a jump,
    // and it does move.
    cv::Point previous = renderer.DriftAt(0);
    int moves = 0;
    for (std::uint64_t t = 100; t <= 600000; t += 100) {
        const cv::Point d = renderer.DriftAt(t);
        EXPECT_LE(std::abs(d.x), margin);
        EXPECT_LE(std::abs(d.y), margin);
        EXPECT_LE(std::max(std::abs(d.x - previous.x), std::abs(d.y - previous.y)), 1) << t;
        moves += d != previous;
        previous = d;
    }
    EXPECT_GT(moves, 4 * margin);

    // A drifted frame is the frame at rest moved by the drift.
    RenderSettings drifting = rest;
    drifting.stageDrift = true;
    drifting.timeMs = 45000;
    const cv::Point d = renderer.DriftAt(drifting.timeMs);
    ASSERT_NE(d, cv::Point());
    CxImage moved;
    renderer.Render(drifting, moved);
    const cv::Rect overlap(
        std::max(0, -d.x), std::max(0, -d.y), 320 - std::abs(d.x), 240 - std::abs(d.y));
    EXPECT_EQ(cv::norm(View(moved)(overlap), View(still)(overlap + d), cv::NORM_INF), 0);
}

// Once the settings stay, frames come from the specimen kept mapped through the tables; they
// must be the frames a renderer whose settings just changed makes, with the noise and the
// drift of their own time, and a switch of the specimen (flat field, size) must not show
// the kept one.
TEST(SlideRenderer, SettledFramesEqualFreshlyMappedOnes)
{
    RenderSettings live = Small();
    live.sensorNoise = true;
    live.stageDrift = true;
    live.timeMs = 1000;
    RenderSettings other = live;
    other.gain = 1.7;
    {
        // The later frame really is drifted against the first.
        SlideRenderer renderer;
        CxImage frame;
        renderer.Render(live, frame);
        ASSERT_NE(renderer.DriftAt(47000), renderer.DriftAt(live.timeMs));
    }
    struct Case
    {
        const char* what;
        std::function<void(RenderSettings&)> change;
    };
    for (const Case& c : {Case {"later, drifted", [](RenderSettings& s) { s.timeMs = 47000; }},
             Case {"flat field", [](RenderSettings& s) { s.flatField = true; }},
             Case {"another size", [](RenderSettings& s) {
                       s.width = 200;
                       s.height = 150;
                   }}}) {
        SCOPED_TRACE(c.what);
        RenderSettings third = live;
        c.change(third);
        // Both renderers draw three frames, so their noise is at the same point; only the
        // first one's settings stayed before the third.
        SlideRenderer settled, fresh;
        CxImage a, b;
        settled.Render(live, a);
        settled.Render(live, a);
        settled.Render(third, a);
        fresh.Render(live, b);
        fresh.Render(other, b);
        fresh.Render(third, b);
        EXPECT_TRUE(SamePixels(a, b));
        // And the settled frames go on matching.
        settled.Render(third, a);
        fresh.Render(third, b);
        EXPECT_TRUE(SamePixels(a, b));
    }
}

TEST(SlideRenderer, RowsSampledWhileRenderingCountAsTheFinishedFrame)
{
    struct Case
    {
        const char* what;
        std::function<void(RenderSettings&)> change;
        bool sampled; // once the tables have settled
    };
    // The live look, an odd size whose last sample stands alone, and settings whose colour
    // transform or flip changes the frame after its rows were written.
    for (const Case& c : {Case {"live", [](RenderSettings&) {}, true},
             Case {"odd size",
                 [](RenderSettings& s) {
                     s.width = 201;
                     s.height = 151;
                 },
                 true},
             Case {"saturated", [](RenderSettings& s) { s.saturation = 90; }, false},
             Case {"mirrored", [](RenderSettings& s) { s.flipH = true; }, false},
             Case {"upside down", [](RenderSettings& s) { s.flipV = true; }, false}}) {
        SCOPED_TRACE(c.what);
        RenderSettings s = Small();
        s.sensorNoise = true;
        s.stageDrift = true;
        s.timeMs = 5000;
        c.change(s);
        SlideRenderer renderer;
        CxImage frame;
        for (int round = 0; round < 3; ++round) {
            HistogramSampler rows;
            const bool sampled = renderer.Render(s, frame, &rows);
            if (round > 0) {
                EXPECT_EQ(sampled, c.sampled) << "round " << round;
            }
            if (sampled) {
                EXPECT_EQ(rows.Result(), SampleHistogram(frame)) << "round " << round;
            }
            s.timeMs += 40000; // drifted: other rows of the settled specimen
        }
    }
}
