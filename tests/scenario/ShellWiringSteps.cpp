// Steps of the shell's wiring scenarios.
#include "ShellWiringSteps.h"

#include "Scenario.h"

#include <gif_lib.h>

#include <memory>

namespace scenario::steps {

bool WriteGreyGif(const std::filesystem::path& file, int width, int height,
    const std::vector<unsigned char>& levels)
{
    // The levels must fill the picture exactly, row after row: a 3 x 2 picture needs 6 bytes.
    if (levels.size() != std::size_t(width) * std::size_t(height)) {
        ADD_FAILURE() << "the grey levels do not fill " << width << " x " << height;
        return false;
    }
    std::error_code made;
    // Its error is not checked; if the folder still does not exist, the open below fails and
    // reports it.
    std::filesystem::create_directories(file.parent_path(), made);
    int error = 0;
    GifFileType* gif = EGifOpenFileName(file.c_str(), false, &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "cannot write " << file << ": " << GifErrorString(error);
        return false;
    }
    // Palette entry i is grey level i, so each level byte serves as its own colour index.
    GifColorType grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
    const std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> map(
        GifMakeMapObject(256, grey), &GifFreeMapObject);
    // Each step runs only if the one before it succeeded, and so do the rows below.
    bool written = map && EGifPutScreenDesc(gif, width, height, 8, 0, map.get()) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(std::size_t(width), 0);
    for (int y = 0; written && y < height; ++y) {
        std::copy_n(levels.begin() + std::ptrdiff_t(y) * width, width, row.begin());
        written = EGifPutLine(gif, row.data(), width) == GIF_OK;
    }
    // The file is closed even after a failed step, and the result fails if either the writing or
    // the closing failed.
    written = EGifCloseFile(gif, &error) == GIF_OK && written;
    EXPECT_TRUE(written) << "cannot write " << file;
    return written;
}

QImage ReadBack(const std::filesystem::path& file)
{
    // The GIF's palette indices come back as 32-bit RGB, the format used for every file read back.
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

} // namespace scenario::steps
