// Steps of the capture-settings scenarios: the File Save section's controls, its two
// settings dialogs answered through real input, recordings and stills waited for and read
// back.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>

class QWidget;
struct ProbedVideo;

namespace scenario {
class Modals;
}

namespace scenario::steps {

// The object path of the File Save section's control `id`.
QString FileSave(int id);

// Presses "Browse...", chooses `folder` in the folder chooser and waits until the camera
// manager captures into it. False when the chooser did not come or took another folder.
[[nodiscard]] bool ChooseCaptureFolder(Modals& answers, const std::filesystem::path& folder);

// Presses "Rec Config" and lets `settings` work the recording settings dialog (found as
// `dialog`); `settings` ends it, with OK or with Escape. False when the dialog did not come.
[[nodiscard]] bool WithRecordingSettings(
    Modals& answers, const std::function<bool(QWidget& dialog)>& settings);
// A control of the recording settings dialog.
QWidget* RecordingSetting(int id);

// Presses Video and waits until the camera manager records.
[[nodiscard]] bool StartVideo();
// Waits until no capture or recording runs and the Capture button is back.
[[nodiscard]] bool WaitForRunEnd();
// Waits for the one new file with `extension` in `folder` and for it to stop growing.
[[nodiscard]] bool WaitForNewFile(const std::filesystem::path& folder,
    const std::set<std::filesystem::path>& before, const QString& extension,
    std::filesystem::path& file);

// Presses Video, waits for the recording's end and reads its new file in `folder` as a
// player does; false when no readable file came.
[[nodiscard]] bool RecordAndProbe(const std::filesystem::path& folder, ProbedVideo& probed);

// The frames the simulated camera has delivered so far.
std::uint64_t FramesDelivered();
// The simulated camera's clock, in milliseconds.
std::uint64_t CameraClockMs();
// From now on every frame takes `milliseconds` of the camera's clock to produce, as on a
// machine too busy for the camera: above its frame interval, frames come slower than the
// rate the camera claims (0: frames take no time again).
void SetFrameCost(std::uint32_t milliseconds);

// The next modal window is the file dialog for saving a capture, which is answered with
// Cancel; `seen` (when given) receives the folder and file name the dialog offered.
void ExpectSaveDialogCancelled(Modals& answers, QString* seen = nullptr);

} // namespace scenario::steps
