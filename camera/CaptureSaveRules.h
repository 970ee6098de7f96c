// The File Save panel's decisions on plain values: the format list and its codes, which
// controls each configuration enables, the capture configuration a Capture or Video press
// sends, a run's total and whether the list worker runs, the count texts, and the frame
// count its continuous-shooting dialog accepts.
#pragma once

#include "platform/cameramgr/CameraRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace camera {

// The format list holds ".bmp", ".jpg", ".tif", ".raw" in this order.
inline constexpr int kFormatEntries = 4;
// The capture format of a list entry; no selection (or anything outside the list) is BMP.
std::uint8_t FormatOfListEntry(int entry);
// The list entry that shows a stored still format: -1 (nothing selected) for the video
// code, which the list does not hold; entry 0 for an unknown code.
int ListEntryOfFormat(std::uint8_t format);

// What the panel's enabling depends on.
struct CaptureSaveState
{
    bool useSaveDialog = false; // D
    bool timeStampNames = false; // T
    bool continuous = false; // C
    bool sequenceEdit = false; // E, the hidden "Change" check; stays clear
    bool video = false; // V, the configuration's format is the video code
};
struct CaptureSaveEnables
{
    bool fileName = false; // 1141, 1062
    bool fileSettings = false; // format list, checks, folder and Browse
    bool continuousConfig = false; // 1078, 1109, 1146
    bool sequenceFields = false; // the hidden frame count and interval entry
    bool recordingStop = false; // the hidden stop value and unit
    friend bool operator==(const CaptureSaveEnables&, const CaptureSaveEnables&) = default;
};
CaptureSaveEnables EnablesFor(const CaptureSaveState& state);

// What the panel's visible controls hold when Capture or Video is pressed.
struct CaptureSaveChoices
{
    bool useSaveDialog = false;
    bool timeStampNames = false;
    bool continuous = false;
    int formatEntry = -1; // -1: nothing selected
    std::string fileName;
    std::string folder;
    bool combinedMeasure = false; // the check 1460
};

// The configuration a Capture press sends. Everything the panel does not show comes from
// `fresh`, the manager's record read at the press, so the two dialogs' stored settings
// and a parameter group loaded since take effect; the combined measurement is drawn into
// the capture only when the camera now captures at its preview resolution.
CaptureConfig BuildStillConfig(const CameraMgrParameter& fresh, const CaptureSaveChoices& choices,
    HWND notifyWnd, CVlMeasure* measure);
// The configuration a Video press sends: the video code, the still format kept as it was.
CaptureConfig BuildVideoConfig(
    const CameraMgrParameter& fresh, const CaptureSaveChoices& choices, HWND notifyWnd);

// The files a still run lists: its frame count for a continuous run named by the panel,
// else one.
int RunTotal(const CaptureConfig& config);
// Only a continuous run of more than one file is listed by the worker; the Capture page
// lists a single file itself.
bool NeedsListWorker(const CaptureConfig& config);

// "%d / %d".
std::string CountText(int done, int total);
// The count text a recording starts with: "0S" when it stops by time or by hand, else
// "0 / stop value".
std::string RecordingStartText(const CaptureConfig& config);
// The unit mark of the stop value, and its range, by the stop unit.
const char* StopUnitMark(const CaptureConfig& config);
int StopValueMaximum(const CaptureConfig& config);

// A still named in the save dialog: the folder (with its separator), the name without its
// extension, and the format the extension chooses.
struct StillName
{
    std::string folder;
    std::string fileName;
    std::uint8_t format = CAPTURE_FORMAT_BMP;
    friend bool operator==(const StillName&, const StillName&) = default;
};
// The path the save dialog offers: the section's folder and name (or "Image") with the
// extension of the chosen format.
std::string SuggestedStillPath(const CaptureSaveChoices& choices);
// The still the dialog's answer `path` names. An extension of the format list (any case;
// ".jpeg" and ".tiff" too) chooses the format; any other name is kept whole and saved in
// `format` (BMP when that is no still format).
StillName StillNameOf(const std::string& path, std::uint8_t format);

// A chosen folder as the configuration keeps it: with one trailing separator (the root
// keeps its single one).
std::string FolderWithSeparator(const std::string& folder);

// The frames a continuous run may take, as the continuous-shooting dialog offers them.
inline constexpr int kMinSequenceFrames = 1;
inline constexpr int kMaxSequenceFrames = 20000;
// The frame count OK stores from the dialog's frame field: the field's whole number when it
// lies in the range; nothing for an empty field, any other text or a number outside it.
std::optional<int> SequenceFramesOfField(std::string_view text);
// What a refused field shows again: the count the dialog opened with, brought into the
// range (the manager may hold one outside it).
int RestoredSequenceFrames(int opened);

} // namespace camera
