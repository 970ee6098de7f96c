// The synthetic specimen (cells and fibres, the same for the same seed) and the pixel
// pipeline that turns it into a camera frame under the camera's current settings.
//
// The specimen is drawn once per sensor size as an 8-bit BGR "radiance" picture, with and
// without the optics' vignetting, with a margin the creeping stage moves the view over. A
// frame is then one table look-up per channel (exposure, gain, colour gains, dark offsets,
// black level, gamma, contrast, levels), sensor noise when asked for, plus, only when
// needed, one 3x3 colour transform (saturation, monochrome, dye tint) and a flip. Statistics
// that the camera's automatic functions need are taken from the specimen's histogram mapped
// through the same tables, so they cost 256 steps instead of a pass over the picture. While
// the settings stay, the specimen is kept mapped through the tables, and a frame is a copy
// of its view plus the noise.
#pragma once

#include "platform/cameramgr/CameraRecords.h"
#include "platform/cameramgr/SensorNoise.h"
#include "platform/imagekit/CxImage.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The specimen, the noise and the stage's path of a simulation that is given no seed.
inline constexpr std::uint32_t kDefaultSimulationSeed = 20261214;

class HistogramSampler;

struct RenderSettings
{
    int width = 0;
    int height = 0;
    bool colourSensor = true;
    double exposureUs = 20000.0;
    double gain = 1.0; // sensor gain as a factor
    double channelGain[3] = {1.0, 1.0, 1.0}; // blue, green, red, as factors
    double illuminant[3] = {1.0, 1.0, 1.0};
    int darkOffset[3] = {0, 0, 0};
    int blackBalance[3] = {0, 0, 0}; // subtracted dark offsets after black balance
    int blackLevel = 0;
    double gamma = 1.0;
    int contrast = 0; // -50 .. 50
    int saturation = 64; // 64 neutral
    bool colourEnhance = true;
    bool monochrome = false;
    int showChannel = 3;
    int levelsLow[4] = {0, 0, 0, 0};
    int levelsHigh[4] = {255, 255, 255, 255};
    int levelsGamma[4]
        = {kLevelsGammaNeutral, kLevelsGammaNeutral, kLevelsGammaNeutral, kLevelsGammaNeutral};
    bool flatField = false;
    bool flipH = false;
    bool flipV = false;
    bool dyeApply = false;
    int dyeColour[3] = {255, 255, 255}; // blue, green, red
    // The live look of a running camera, both off for the deterministic frames tests use:
    // shot and read noise, and the specimen creeping as the stage drifts, at `timeMs`.
    bool sensorNoise = false;
    bool stageDrift = false;
    std::uint64_t timeMs = 0;
};

// How far the pipeline goes for a statistic.
enum class PipelineStage
{
    Linear, // exposure, gain, colour gains, dark offsets, black level
    Tone, // plus gamma and contrast
    Full, // plus levels
};

struct ChannelStats
{
    std::array<std::array<std::uint64_t, 256>, 3> histogram {}; // blue, green, red
    std::uint64_t pixels = 0;
    double Mean(int channel) const;
    // The value below which `fraction` of the pixels lie.
    int Percentile(int channel, double fraction) const;
    // Share of pixels at 255 in the channel where that share is largest.
    double SaturatedFraction() const;
};

class SlideRenderer
{
public:
    explicit SlideRenderer(std::uint32_t seed = kDefaultSimulationSeed)
        : seed_(seed)
        , noise_(seed)
    { }

    // Draws the specimen for this size when it differs from the last one.
    void Prepare(int width, int height, bool colourSensor);

    // One frame into `out` (made 24-bit BGR of the settings' size when it is not). With
    // `sampledRows`, the live histogram's rows may be counted into it as they are written;
    // true when they were (the frame then needs no pass of its own for them).
    bool Render(
        const RenderSettings& settings, CxImage& out, HistogramSampler* sampledRows = nullptr);

    // Histograms of the specimen under the settings, up to the stage; `region` (pixels of
    // the frame as rendered, flips included; clipped) limits them to an area.
    ChannelStats Stats(
        const RenderSettings& settings, PipelineStage stage, const RECT* region = nullptr);

    // The per-channel tables of the pipeline up to a stage (exposed for the tests' oracle).
    static void BuildTables(
        const RenderSettings& settings, PipelineStage stage, std::uint8_t table[3][256]);
    // The noise's size per specimen level under the settings: the sensor's noise carried
    // through the pipeline's slope there, so gain and contrast amplify it and clipping
    // removes it.
    static NoiseSigmas NoiseSigmasFor(const RenderSettings& settings);

    // How far the stage has crept at a time, in pixels of the prepared size: a slow,
    // smooth path within the margin, the same share of the picture at every size.
    cv::Point DriftAt(std::uint64_t timeMs) const;
    // The widest drift, in pixels of the prepared size.
    int Margin() const { return margin_; }

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    // The specimen as seen at a drift (the prepared size, a view into the margined base).
    cv::Mat Base(bool flat, cv::Point drift = {}) const;
    std::array<std::array<std::uint64_t, 256>, 3> BaseHistogram(
        const RenderSettings& settings, const RECT* region);

    // Applies the three channel tables to the interleaved picture two bytes at a time:
    // three tables of 65536 byte pairs, one per phase of the B,G,R,B,G,R cycle, rebuilt
    // only when the channel tables change (a frame is then half as many look-ups).
    // With `sigmas`, sensor noise is added to each row while it is still in the cache.
    void ApplyTables(const cv::Mat& src, cv::Mat& dst, const std::uint8_t table[3][256],
        const NoiseSigmas* sigmas);

    // The specimen mapped through the tables once they stayed the same for two frames
    // (null until then): a frame is then a copy of its view plus the noise.
    const cv::Mat* SettledBase(bool flat, const std::uint8_t table[3][256]);

    std::uint32_t seed_;
    SensorNoise noise_;
    std::uint8_t pairSource_[3][256] {};
    std::vector<std::uint16_t> pairTables_;
    int width_ = 0;
    int height_ = 0;
    int margin_ = 0;
    bool colour_ = true;
    struct Bases;
    std::shared_ptr<Bases> bases_;
    struct Settled
    {
        std::shared_ptr<Bases> bases; // what `base` was mapped from
        bool flat = false;
        std::uint8_t tables[3][256] {};
        bool mapped = false;
        cv::Mat base; // CV_8UC3, the margined specimen through the tables
    };
    Settled settled_;
};
