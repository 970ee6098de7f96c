// Steps that scenarios of the camera side share: reading the live picture and the files a
// capture wrote as a user or an outside reader does, and working the Capture page's sections,
// sliders and fields through real input.
#pragma once

#include "ScenarioSuite.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

class CSkinSlider;
class CTimeSpanEditUs;
class QWidget;

namespace scenario {

class Modals;

// A suite whose scenarios start from the program as a user finds it after its start: the
// colour camera playing on the Capture tab. Each scenario waits for it to play and leaves
// it so.
class ColourCameraSuite : public ScenarioSuite
{
public:
    static void SetUpTestSuite() { StartProgram({.cameras = "colour"}); }

protected:
    void SetUp() override;
};

} // namespace scenario

namespace scenario::steps {

// The live video window's drawing surface and the mean brightness shown on it.
QWidget* LivePicture();

double LiveBrightness();

// "2048 x 1536" as a resolution list shows it.
QSize ShownSize(const QString& text);

// The size shown by the Main Control's resolution list `listId`.
QSize ResolutionShown(int listId);

// The exposure the time entry shows, from the texts of its fields.
std::int64_t ExposureShownUs(CTimeSpanEditUs& entry);

// The regular files in `folder`.
std::set<std::filesystem::path> FilesIn(const std::filesystem::path& folder);

// The one file in `folder` with `extension` that was not among `before`.
std::filesystem::path NewFile(const std::filesystem::path& folder,
    const std::set<std::filesystem::path>& before, const QString& extension);

// A still's size as an outside reader finds it: Qt for BMP and JPEG, libtiff for TIFF, and
// for raw (24-bit rows without a header) the size its length allows at the expected width.
QSize StillSize(const std::filesystem::path& file, const QSize& expected);

// A recording of `frames` frames of `size`, cut as a crash of the program leaves it: its
// hidden file in `folder`, which the manager has noted as a folder a recording ran in, named
// after `name`, the file it was to become. The hidden file's path; empty when it could not
// be made.
std::filesystem::path PlantCutRecording(
    const std::filesystem::path& folder, const std::string& name, int frames, QSize size);

// The object path of the frame-rate bar's control `id`.
QString FrameRateBar(int id);

// Unfolds the Capture page's section `title` with its toggle, and turns the wheel over the
// page's scroll bar until the section's panel shows whole.
[[nodiscard]] bool OpenSection(const QString& title);

[[nodiscard]] bool CloseSection(const QString& title);

// Opens Exposure Control and switches the camera to manual or back to automatic exposure
// with the panel's radio buttons.
[[nodiscard]] bool ChooseExposure(bool manual);

// Drags the slider's thumb to the pixel `x` of the slider.
[[nodiscard]] bool DragSlider(CSkinSlider* slider, int x);

// Replaces the text of a field with `text`, typed.
[[nodiscard]] bool TypeInto(QWidget* field, const QString& text);
// Replaces the text of a field with `text`, typed, after giving the field's window the
// keyboard.
[[nodiscard]] bool TypeIntoWindow(QWidget* field, const QString& text);

// Rec Config (the File Save section open): recordings stop by hand; waits until the camera
// manager holds it.
[[nodiscard]] bool SetRecordingStopByHand(Modals& answers);

} // namespace scenario::steps
