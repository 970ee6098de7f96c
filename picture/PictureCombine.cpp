// The saturating sum and the dye colouring over 8-bit and 24-bit pictures at their own
// row layout.
#include "picture/PictureCombine.h"

#include "picture/Levels.h"
#include "platform/imagekit/CxImage.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace picture {

namespace {

constexpr int kBlue = 0;
constexpr int kGreen = 1;
constexpr int kRed = 2;

// How much each channel's low level rises when a dye component is at full strength, in
// the order of the component: red, green, blue; each row lists blue, green, red lows.
constexpr std::array<std::array<int, 3>, 3> kLowRaise {{
    {2, 3, 3}, // red at 255
    {3, 2, 3}, // green at 255
    {3, 3, 2}, // blue at 255
}};

std::uint8_t ClampToByte(std::int32_t value)
{
    return std::uint8_t(std::clamp(value, 0, 255));
}

// One 256-entry table per output byte (blue, green, red): value x component / 255.
std::array<LevelsTable, 3> DyeTables(const ChannelColor& dye)
{
    const std::array<int, 3> components {
        ClampToByte(dye.blue), ClampToByte(dye.green), ClampToByte(dye.red)};
    std::array<LevelsTable, 3> tables {};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            tables[std::size_t(c)][std::size_t(v)]
                = std::uint8_t(v * components[std::size_t(c)] / 255);
    return tables;
}

// Stretches the channel levels of a 24-bit picture for a dye (see ColourisePicture).
void StretchChannels(CxImage& work, const ChannelColor& dye)
{
    auto ranges = FindChannelLevelRanges(work.GetBits(), work.GetWidth(), work.GetHeight());
    const std::array<std::int32_t, 3> components {dye.red, dye.green, dye.blue};
    for (std::size_t component = 0; component < 3; ++component) {
        if (components[component] != 255)
            continue;
        for (std::size_t c = 0; c < 3; ++c) {
            const int raised = ranges[c].low + kLowRaise[component][c];
            ranges[c].low = std::uint16_t(std::min(raised, ranges[c].high - 1));
        }
    }
    const LevelsTable tables[3] = {
        MakeLevelsTable(ranges[0].low, ranges[0].high),
        MakeLevelsTable(ranges[1].low, ranges[1].high),
        MakeLevelsTable(ranges[2].low, ranges[2].high),
    };
    ApplyChannelTables(tables, work.GetBits(), work.GetWidth(), work.GetHeight());
}

// The channel (blue 0, green 1, red 2) with the largest total; ties go to the later one.
int StrongestChannel(const CxImage& work)
{
    std::array<std::uint64_t, 3> totals {};
    for (int y = 0; y < work.GetHeight(); ++y) {
        const std::uint8_t* p = work.GetRow(y);
        for (int x = 0; x < work.GetWidth(); ++x, p += 3) {
            totals[0] += p[0];
            totals[1] += p[1];
            totals[2] += p[2];
        }
    }
    int best = kBlue;
    if (totals[1] >= totals[std::size_t(best)])
        best = kGreen;
    if (totals[2] >= totals[std::size_t(best)])
        best = kRed;
    return best;
}

bool ColouriseGrey(const CxImage& picture, const ChannelColor& dye, bool optimize, CxImage& out)
{
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    // Levels are the palette's greys; the grey ramp maps each index to itself.
    LevelsTable levels {};
    const auto palette = picture.GetPalette();
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = i < palette.size() ? palette[i].red : std::uint8_t(i);
    if (optimize) {
        // The range is found over the levels themselves, as the levels tool finds it.
        CxImage plane;
        if (!plane.Create(width, height, 8))
            return false;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* in = picture.GetRow(y);
            std::uint8_t* o = plane.GetRow(y);
            for (int x = 0; x < width; ++x)
                o[x] = levels[in[x]];
        }
        const LevelRange range = FindLevelRange(plane.GetBits(), width, height);
        const LevelsTable stretch = MakeLevelsTable(range.low, range.high);
        for (auto& level : levels)
            level = stretch[level];
    }
    const auto tables = DyeTables(dye);
    if (!out.Create(width, height, 24, picture.GetType()))
        return false;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = picture.GetRow(y);
        std::uint8_t* o = out.GetRow(y);
        for (int x = 0; x < width; ++x, o += 3) {
            const std::uint8_t level = levels[in[x]];
            o[0] = tables[0][level];
            o[1] = tables[1][level];
            o[2] = tables[2][level];
        }
    }
    return true;
}

} // namespace

void ReadBgrRow(const CxImage& picture, int y, std::uint8_t* out)
{
    const std::uint8_t* in = picture.GetRow(y);
    const int width = picture.GetWidth();
    if (picture.GetBpp() == 24) {
        std::memcpy(out, in, std::size_t(width) * 3);
        return;
    }
    const auto palette = picture.GetPalette();
    for (int x = 0; x < width; ++x, out += 3) {
        const CxRgbQuad c = in[x] < palette.size() ? palette[in[x]] : CxRgbQuad {};
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
    }
}

bool ToColourPicture(const CxImage& picture, CxImage& out)
{
    if (!picture.IsValid())
        return false;
    if (picture.GetBpp() == 24)
        return out.Copy(picture, true, false, false);
    if (!out.Create(picture.GetWidth(), picture.GetHeight(), 24, picture.GetType()))
        return false;
    for (int y = 0; y < picture.GetHeight(); ++y)
        ReadBgrRow(picture, y, out.GetRow(y));
    return true;
}

bool AddSaturating(CxImage& sum, const CxImage& addend)
{
    if (sum.GetBpp() != 24 || !addend.IsValid() || addend.GetWidth() != sum.GetWidth()
        || addend.GetHeight() != sum.GetHeight())
        return false;
    const int rowBytes = sum.GetWidth() * 3;
    std::vector<std::uint8_t> expanded(addend.GetBpp() == 24 ? 0 : std::size_t(rowBytes));
    for (int y = 0; y < sum.GetHeight(); ++y) {
        const std::uint8_t* add = addend.GetRow(y);
        if (!expanded.empty()) {
            ReadBgrRow(addend, y, expanded.data());
            add = expanded.data();
        }
        // OpenCV's saturating add over the row's pixel bytes (the padding stays).
        cv::Mat row(1, rowBytes, CV_8UC1, sum.GetRow(y));
        cv::add(row, cv::Mat(1, rowBytes, CV_8UC1, const_cast<std::uint8_t*>(add)), row);
    }
    return true;
}

bool IsGreyPicture(const CxImage& picture)
{
    if (picture.GetBpp() != 8)
        return false;
    return std::ranges::all_of(picture.GetPalette(),
        [](const CxRgbQuad& c) { return c.red == c.green && c.green == c.blue; });
}

bool ColourisePicture(const CxImage& picture, const ChannelColor& dye, bool optimize,
    bool strongestChannel, CxImage& out)
{
    if (!picture.IsValid())
        return false;
    if (IsGreyPicture(picture))
        return ColouriseGrey(picture, dye, optimize, out);
    CxImage work;
    if (!ToColourPicture(picture, work))
        return false;
    if (optimize)
        StretchChannels(work, dye);
    const int channel = strongestChannel ? StrongestChannel(work) : -1;
    const auto tables = DyeTables(dye);
    for (int y = 0; y < work.GetHeight(); ++y) {
        std::uint8_t* p = work.GetRow(y);
        for (int x = 0; x < work.GetWidth(); ++x, p += 3) {
            if (channel >= 0)
                p[0] = p[1] = p[2] = p[channel];
            p[0] = tables[0][p[0]];
            p[1] = tables[1][p[1]];
            p[2] = tables[2][p[2]];
        }
    }
    out.Transfer(work);
    return true;
}

} // namespace picture
