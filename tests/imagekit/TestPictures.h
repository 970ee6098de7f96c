// Small pictures and helpers shared by the imaging kit's tests.
#pragma once

#include "platform/imagekit/CxImage.h"

#include <filesystem>
#include <string>

namespace imagekit_test {

// A 24-bit picture whose every pixel differs: b = x * 7 + y, g = y * 5, r = x ^ y. The
// top row is therefore distinguishable from the bottom one.
CxImage MakeColourPicture(int width, int height);
// An 8-bit picture with a non-grey palette (index i -> (i, 255 - i, i * 3)).
CxImage MakePalettePicture(int width, int height);
// Greatest difference of any colour byte between two pictures of equal size (as BGR).
int MaxDifference(const CxImage& a, const CxImage& b);
bool SamePixels(const CxImage& a, const CxImage& b);

// A fresh folder removed with the object.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Path of a fixture under tests/fixtures/imagekit.
std::string Fixture(const std::string& name);

} // namespace imagekit_test
