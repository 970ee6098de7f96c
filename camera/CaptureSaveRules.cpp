// The File Save panel's decisions.
#include "camera/CaptureSaveRules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace camera {

namespace {

constexpr std::array<std::uint8_t, kFormatEntries> kListFormats {
    CAPTURE_FORMAT_BMP, CAPTURE_FORMAT_JPG, CAPTURE_FORMAT_TIF, CAPTURE_FORMAT_RAW};

// The fields both presses take from the panel.
CaptureConfig BaseConfig(
    const CameraMgrParameter& fresh, const CaptureSaveChoices& choices, HWND notifyWnd)
{
    CaptureConfig config = fresh.captureConfig;
    config.useSaveDialog = choices.useSaveDialog ? 1 : 0;
    config.timeStampNames = choices.timeStampNames ? 1 : 0;
    config.continuous = choices.continuous ? 1 : 0;
    config.fileName = choices.fileName;
    config.folder = choices.folder;
    config.startFlag = 1;
    config.notifyWnd = notifyWnd;
    return config;
}

} // namespace

std::uint8_t FormatOfListEntry(int entry)
{
    if (entry < 0 || entry >= kFormatEntries)
        return CAPTURE_FORMAT_BMP;
    return kListFormats[std::size_t(entry)];
}

int ListEntryOfFormat(std::uint8_t format)
{
    if (format == CAPTURE_FORMAT_VIDEO)
        return -1;
    for (int entry = 0; entry < kFormatEntries; ++entry)
        if (kListFormats[std::size_t(entry)] == format)
            return entry;
    return 0;
}

CaptureSaveEnables EnablesFor(const CaptureSaveState& state)
{
    const bool named = !state.useSaveDialog;
    CaptureSaveEnables enables;
    enables.fileName = named && !state.timeStampNames;
    enables.fileSettings = named;
    enables.continuousConfig = named && state.continuous;
    enables.sequenceFields = named && state.continuous && state.sequenceEdit;
    enables.recordingStop = named && state.video;
    return enables;
}

CaptureConfig BuildStillConfig(const CameraMgrParameter& fresh, const CaptureSaveChoices& choices,
    HWND notifyWnd, CVlMeasure* measure)
{
    CaptureConfig config = BaseConfig(fresh, choices, notifyWnd);
    config.format = FormatOfListEntry(choices.formatEntry);
    config.stillFormat = config.format;
    config.combinedMeasure
        = choices.combinedMeasure && fresh.captureResolution == fresh.previewResolution ? 1 : 0;
    config.measure = measure;
    return config;
}

CaptureConfig BuildVideoConfig(
    const CameraMgrParameter& fresh, const CaptureSaveChoices& choices, HWND notifyWnd)
{
    CaptureConfig config = BaseConfig(fresh, choices, notifyWnd);
    config.format = CAPTURE_FORMAT_VIDEO;
    return config;
}

int RunTotal(const CaptureConfig& config)
{
    return config.continuous && !config.useSaveDialog ? config.frameCount : 1;
}

bool NeedsListWorker(const CaptureConfig& config)
{
    return config.continuous && RunTotal(config) > 1;
}

std::string CountText(int done, int total)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d / %d", done, total);
    return text;
}

std::string RecordingStartText(const CaptureConfig& config)
{
    if (config.stopInSeconds || config.manualStop)
        return "0S";
    return CountText(0, config.stopValue);
}

const char* StopUnitMark(const CaptureConfig& config)
{
    return config.stopInSeconds ? "S" : "F";
}

int StopValueMaximum(const CaptureConfig& config)
{
    return config.stopInSeconds ? 7200 : 10000;
}

std::string FolderWithSeparator(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + '/';
}

std::optional<int> SequenceFramesOfField(std::string_view text)
{
    int frames = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, frames);
    if (text.empty() || error != std::errc() || stop != end || frames < kMinSequenceFrames
        || frames > kMaxSequenceFrames)
        return std::nullopt;
    return frames;
}

int RestoredSequenceFrames(int opened)
{
    return std::clamp(opened, kMinSequenceFrames, kMaxSequenceFrames);
}

} // namespace camera
