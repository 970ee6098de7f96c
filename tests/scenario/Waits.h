// Waiting in scenarios: the harness's own round of the event loop (events handled, the
// simulated camera one frame further), waits on an observable result with a deadline, the
// pixels the window system shows, and the named steps that failures report. No sleeps:
// every wait ends as soon as its result shows.
#pragma once

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>

class QWidget;

namespace scenario {

// Long enough for a start-up or a recording under the sanitizers on a busy machine.
inline constexpr std::chrono::milliseconds kDeadline {30000};

// Names the step a scenario is at; it is printed as it begins and named in every failure
// of the harness until the next step.
void Step(const QString& what);
QString CurrentStep();

// One round of the harness's loop: posted and pending events are handled, the simulated
// camera makes its next frame (or, with none due within a second of its clock, the clock
// moves on by that second; nothing while a CameraClockHold lives), and the round ends with
// the next event that arrives.
void Round();

// Runs rounds until `done` holds. When the deadline passes first it fails the test with
// `what`, the step and what `seen` reports of the last round, and returns false.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& done, const QString& what,
    const std::function<QString()>& seen = {}, std::chrono::milliseconds deadline = kDeadline);

// A file that exists with at least `minimumBytes` and kept its size over a few rounds, so
// a writer still appending to it is not taken for done.
[[nodiscard]] bool WaitForFile(const std::filesystem::path& file, std::uintmax_t minimumBytes = 1,
    std::chrono::milliseconds deadline = kDeadline);
// The text a label, edit (one line or several), button or combo box shows.
QString ShownText(const QWidget* widget);
// The percentage such a text shows, as a factor (0.419 for "41.9%"); 0 for none.
double ShownPercent(const QWidget* widget);
[[nodiscard]] bool WaitForText(
    const QWidget* widget, const QString& text, std::chrono::milliseconds deadline = kDeadline);

// The pixels where `widget` is on screen, as the window system has them from its window
// (the live picture, the layers over it and whatever else covers that place).
QImage ScreenPixels(const QWidget* widget);
// Waits until the screen where `widget` is differs from `before`.
[[nodiscard]] bool WaitForChange(const QWidget* widget, const QImage& before, const QString& what,
    std::chrono::milliseconds deadline = kDeadline);
// The mean of the pixels' grey levels (0 to 255).
double MeanBrightness(const QImage& image);

} // namespace scenario
