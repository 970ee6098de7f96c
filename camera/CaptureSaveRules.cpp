// The File Save panel's decisions.
#include "camera/CaptureSaveRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

namespace camera {

namespace {

// The entry order of this list maps each list entry to its capture code; kListExtensions must keep
// the same order, because SuggestedStillPath and StillNameOf index both arrays with one entry
// number.
constexpr std::array<std::uint8_t, kFormatEntries> kListFormats {
    CAPTURE_FORMAT_BMP, CAPTURE_FORMAT_JPG, CAPTURE_FORMAT_TIF, CAPTURE_FORMAT_RAW};

// The extensions a still is saved with, by list entry; a name chosen in the save dialog
// may also end in the long forms.
constexpr std::array<std::string_view, kFormatEntries> kListExtensions {
    ".bmp", ".jpg", ".tif", ".raw"};
// An extension that is not in the list but still picks a list format; StillNameOf checks these
// after the list extensions.
struct LongExtension
{
    std::string_view extension;
    std::uint8_t format;
};
constexpr LongExtension kLongExtensions[] {
    {".jpeg", CAPTURE_FORMAT_JPG}, {".tiff", CAPTURE_FORMAT_TIF}};

// True only for the four list codes, so the video code or an unknown code makes StillNameOf fall
// back to BMP.
bool IsStillFormat(std::uint8_t format)
{
    return std::find(kListFormats.begin(), kListFormats.end(), format) != kListFormats.end();
}

// The fields both presses take from the panel.
CaptureConfig BaseConfig(
    const CameraMgrParameter& fresh, const CaptureSaveChoices& choices, HWND notifyWnd)
{
    // Starting from the manager's record read at the press keeps every field the panel does not
    // set, such as frameCount and the stop settings.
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
    // No selection (-1) and any entry past the list both give BMP; entry 7, for example, saves as
    // BMP.
    if (entry < 0 || entry >= kFormatEntries)
        return CAPTURE_FORMAT_BMP;
    return kListFormats[std::size_t(entry)];
}

int ListEntryOfFormat(std::uint8_t format)
{
    // Checked before the search, because the list holds no video entry and the combo box then
    // shows nothing selected.
    if (format == CAPTURE_FORMAT_VIDEO)
        return -1;
    for (int entry = 0; entry < kFormatEntries; ++entry)
        if (kListFormats[std::size_t(entry)] == format)
            return entry;
    // An unknown code shows entry 0, the BMP entry.
    return 0;
}

CaptureSaveEnables EnablesFor(const CaptureSaveState& state)
{
    // With the save dialog on, every result below is false. With D clear, T set, C set and E
    // clear: fileName is false, fileSettings and continuousConfig are true, sequenceFields is
    // false, and recordingStop follows V.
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
    // && binds tighter than ?:, so the check draws the measure in only when both resolutions are
    // also equal; otherwise it stores 0.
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
    // A run named through the save dialog lists one file even when continuous is set. Continuous
    // without the dialog and frameCount 50 gives 50.
    return config.continuous && !config.useSaveDialog ? config.frameCount : 1;
}

bool NeedsListWorker(const CaptureConfig& config)
{
    // A continuous run with frameCount 1, or one using the save dialog, gets no worker.
    return config.continuous && RunTotal(config) > 1;
}

std::string CountText(int done, int total)
{
    // 48 bytes hold two ints of any size plus the separator, so snprintf never truncates.
    char text[48];
    std::snprintf(text, sizeof text, "%d / %d", done, total);
    return text;
}

std::string RecordingStartText(const CaptureConfig& config)
{
    // Time or manual stops start from "0S". A frame stop with stopValue 300 starts from "0 / 300".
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
    // The limit is 7200 for seconds and 10000 for frames.
    return config.stopInSeconds ? 7200 : 10000;
}

std::string SuggestedStillPath(const CaptureSaveChoices& choices)
{
    const std::string name = choices.fileName.empty() ? std::string("Image") : choices.fileName;
    // The round trip normalises the entry: -1 becomes BMP and then entry 0, so the index below is
    // always in range. Folder "C:/img", an empty name and entry -1 give "C:/img/Image.bmp".
    const int entry = ListEntryOfFormat(FormatOfListEntry(choices.formatEntry));
    return FolderWithSeparator(choices.folder) + name
        + std::string(kListExtensions[std::size_t(entry)]);
}

StillName StillNameOf(const std::string& path, std::uint8_t format)
{
    StillName name;
    const std::size_t slash = path.rfind('/');
    // The split is only at '/', and the folder keeps its trailing slash.
    name.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name.fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    name.format = IsStillFormat(format) ? format : CAPTURE_FORMAT_BMP;

    const std::size_t dot = name.fileName.rfind('.');
    // A name with no dot, or one that starts with its only dot such as ".jpg", is kept whole in
    // the given format.
    if (dot == std::string::npos || dot == 0)
        return name;
    std::string extension = name.fileName.substr(dot);
    // Lower-casing lets ".JPG" or ".TIFF" match.
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return char(std::tolower(c)); });
    std::optional<std::uint8_t> chosen;
    for (int entry = 0; entry < kFormatEntries; ++entry)
        if (extension == kListExtensions[std::size_t(entry)])
            chosen = kListFormats[std::size_t(entry)];
    for (const LongExtension& form : kLongExtensions)
        if (extension == form.extension)
            chosen = form.format;
    // The extension is cut off only when it chose a format: "a/b.TIFF" gives folder "a/", name "b"
    // and TIF, while "shot.png" stays whole in `format`.
    if (chosen) {
        name.format = *chosen;
        name.fileName.resize(dot);
    }
    return name;
}

std::string FolderWithSeparator(const std::string& folder)
{
    // An empty folder stays empty and "C:/" stays as it is; "C:/x" becomes "C:/x/".
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + '/';
}

std::optional<int> SequenceFramesOfField(std::string_view text)
{
    int frames = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, frames);
    // from_chars skips no whitespace, so " 5" fails. "5x" fails on the stop check, "0" is below
    // the minimum, "20001" is above the maximum, and an overflowing number sets the error.
    if (text.empty() || error != std::errc() || stop != end || frames < kMinSequenceFrames
        || frames > kMaxSequenceFrames)
        return std::nullopt;
    return frames;
}

int RestoredSequenceFrames(int opened)
{
    // An opened count of 0 shows 1, and 30000 shows 20000.
    return std::clamp(opened, kMinSequenceFrames, kMaxSequenceFrames);
}

} // namespace camera
