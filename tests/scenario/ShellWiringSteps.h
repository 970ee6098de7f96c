// Steps of the shell's wiring scenarios: small synthetic pictures written where a user keeps
// them (grey GIFs too) and read back as an outside reader reads them. The tabs, the
// thumbnails and the pictures shown are the picture steps', the recording's stop rule the
// camera steps'.
#pragma once

#include "CameraSteps.h"
#include "PictureSteps.h"

#include <QImage>
#include <QString>

#include <filesystem>
#include <vector>

class QWidget;

namespace scenario::steps {

// A one-frame 8-bit GIF of grey levels (Qt writes no GIF): rows of `width` levels.
[[nodiscard]] bool WriteGreyGif(const std::filesystem::path& file, int width, int height,
    const std::vector<unsigned char>& levels);

// A file as an outside reader sees it: Qt's readers (GIF included), as 32-bit RGB.
QImage ReadBack(const std::filesystem::path& file);

} // namespace scenario::steps
