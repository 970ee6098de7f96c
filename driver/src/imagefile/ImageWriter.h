// The base of the image file writers: a format's filter text, the next path, the write.
#pragma once

#include "Ostrelin.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace ostrelin {

// Writers read width, height, bitsPerSample, channelCount, headLength, stride and
// pixels. Row 0 of the pixel area is the picture's top row (decoded images are stored
// top row first), so every file shows the picture upright.
class CImageWriter
{
public:
    virtual ~CImageWriter() = default;
    CImageWriter(const CImageWriter&) = delete;
    CImageWriter& operator=(const CImageWriter&) = delete;

    virtual bool AcceptsDepth(int bitsPerSample) const { return bitsPerSample == 8; }
    virtual void SetPath(const std::string& path) { path_ = path; }
    // False when the file cannot be written completely; nothing is then left under the path.
    virtual bool Write(const HdImageHeader& image) = 0;
    virtual std::string GetFilter() const { return filter_; }

protected:
    explicit CImageWriter(std::string filter)
        : filter_(std::move(filter))
    { }

    const std::string& Path() const { return path_; }

    // True when the image has pixels, 1, 3 or 4 channels and rows of at least rowBytes.
    static bool HasReadableRows(const HdImageHeader& image, std::size_t rowBytes);
    static const uint8_t* Row(const HdImageHeader& image, int index)
    {
        return image.pixels + std::size_t {image.stride} * index;
    }

private:
    std::string filter_;
    std::string path_;
};

} // namespace ostrelin
