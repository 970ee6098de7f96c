// Pictures, folders and a plain reference of the adjustments for the picture engine's tests.
#pragma once

#include "picture/AdjustmentRender.h"
#include "platform/imagekit/CxImage.h"
#include "platform/ui/MessageBox.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace picture_test {

// 24-bit picture with varied pixels (seeded pseudo-random), every row distinct.
CxImage RandomColourPicture(int width, int height, std::uint32_t seed = 1);
// 8-bit grey-ramp picture with varied levels.
CxImage RandomGreyPicture(int width, int height, std::uint32_t seed = 2);
// 8-bit picture with a colour palette (index i -> blue i, green 255 - i, red 3 i).
CxImage RandomPalettePicture(int width, int height, std::uint32_t seed = 3);
// Every sample set to `value` (24-bit).
CxImage FlatPicture(int width, int height, std::uint8_t value);

// The adjustments as the plain steps read: the kit's Light, Light, Gamma and Saturate on
// a 24-bit copy (grey pictures as 8-bit), then the unsharp mask over mirrored planes
// sample by sample, then the levels table. The test oracle of the one-pass render.
CxImage ReferenceRender(const CxImage& source, const picture::AdjustmentSettings& settings);

bool SamePixels(const CxImage& a, const CxImage& b);

// Records every message box instead of showing it.
struct MessageLog
{
    std::vector<std::pair<QString, UINT>> shown;
    ScopedMessageBoxSink sink {[this](const QString& text, UINT type) {
        shown.emplace_back(text, type);
        return IDOK;
    }};
};

// A fresh folder removed with the object.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace picture_test
