// Steps of the shell's wiring scenarios: small synthetic pictures written where a user keeps
// them and read back as an outside reader reads them, the tabs and the thumbnails worked
// with the mouse, the Image page's sections unfolded, and what the screen shows there.
#pragma once

#include "PictureSteps.h"

#include <QImage>
#include <QString>

#include <filesystem>
#include <vector>

class QWidget;

namespace scenario {
class Modals;
}

namespace scenario::steps {

// The capture folder the program starts with in the throwaway home (see Home).
std::filesystem::path DefaultCaptureFolder();

// A picture of one colour.
QImage Filled(QSize size, QRgb colour);

// A one-frame 8-bit GIF of grey levels (Qt writes no GIF): rows of `width` levels.
[[nodiscard]] bool WriteGreyGif(const std::filesystem::path& file, int width, int height,
    const std::vector<unsigned char>& levels);

// A file as an outside reader sees it: Qt's readers (GIF included), as 32-bit RGB.
QImage ReadBack(const std::filesystem::path& file);

// Waits until at least `count` pixels of `colour` show where `widget` is on screen.
[[nodiscard]] bool WaitForColourShown(
    const QWidget* widget, QRgb colour, int count, const QString& what);

// Rec Config (the File Save section open): recordings stop by hand.
[[nodiscard]] bool SetRecordingStopByHand(Modals& answers);

} // namespace scenario::steps
