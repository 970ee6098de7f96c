// Pictures, folders and a plain reference of the adjustments for the picture engine's tests.
#pragma once

#include "picture/AdjustmentRender.h"
#include "platform/imagekit/CxImage.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Rectangles compare and print field by field (found by argument lookup, so global).
inline bool operator==(const CxRect& a, const CxRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline void PrintTo(const CxRect& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace picture_test {

// 24-bit picture with varied pixels (seeded pseudo-random), every row distinct.
CxImage RandomColourPicture(int width, int height, std::uint32_t seed = 1);
// 8-bit grey-ramp picture with varied levels.
CxImage RandomGreyPicture(int width, int height, std::uint32_t seed = 2);
// 8-bit picture with a colour palette (index i -> blue i, green 255 - i, red 3 i).
CxImage RandomPalettePicture(int width, int height, std::uint32_t seed = 3);
// Every sample set to `value` (24-bit).
CxImage FlatPicture(int width, int height, std::uint8_t value);
// Every pixel of one colour (24-bit).
CxImage FlatColourPicture(
    int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// The adjustments as the plain steps read: the kit's Light, Light, Gamma and Saturate on
// a 24-bit copy (grey pictures as 8-bit), then the unsharp mask over mirrored planes
// sample by sample, then the levels table. The test oracle of the one-pass render.
CxImage ReferenceRender(const CxImage& source, const picture::AdjustmentSettings& settings);

bool SamePixels(const CxImage& a, const CxImage& b);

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

// Points the user's folders at a fresh one for the test's life, so engines made elsewhere
// (other test programs run at the same time) never touch the file under test.
class ScopedHome
{
public:
    ScopedHome()
        : old_(qgetenv("HOME"))
    {
        qputenv("HOME", home_.path().toUtf8());
    }
    ~ScopedHome() { qputenv("HOME", old_); }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    QTemporaryDir home_;
    QByteArray old_;
};

} // namespace picture_test
