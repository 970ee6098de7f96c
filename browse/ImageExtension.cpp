// The extension table of the thumbnail list.
#include "browse/ImageExtension.h"

#include <array>

namespace {

// One table row: the lowercase letters a name must end with and the format they map to.
struct Ending
{
    std::string_view letters;
    ImageFormatId id;
};

// In the order they are tried: the first match decides, so "wbmp" comes before "bmp".
constexpr auto kEndings = std::to_array<Ending>({
    {"wbmp", ImageFormat::Wbmp},
    {"bmp", ImageFormat::Bmp},
    {"gif", ImageFormat::Gif},
    {"jpg", ImageFormat::Jpeg},
    {"jpeg", ImageFormat::Jpeg},
    {"png", ImageFormat::Png},
    {"mng", ImageFormat::Mng},
    {"jng", ImageFormat::Mng},
    {"ico", ImageFormat::Ico},
    {"tif", ImageFormat::Tiff},
    {"tiff", ImageFormat::Tiff},
    {"tga", ImageFormat::Tga},
    {"pcx", ImageFormat::Pcx},
    {"wmf", ImageFormat::Wmf},
    {"emf", ImageFormat::Wmf},
    {"j2k", ImageFormat::Jp2},
    {"jp2", ImageFormat::Jp2},
    {"j2c", ImageFormat::Jpc},
    {"jpc", ImageFormat::Jpc},
    {"pgx", ImageFormat::Pgx},
    {"ras", ImageFormat::Ras},
    {"pnm", ImageFormat::Pnm},
    {"pgm", ImageFormat::Pnm},
    {"ppm", ImageFormat::Pnm},
    {"avi", ImageFormat::Avi},
    {"raw", ImageFormat::CameraRaw},
});

// Folds ASCII A to Z only; other bytes, including non-ASCII ones, compare as they are.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only the name's tail is lowered, so letters must already be lowercase. A name no longer than
// letters never matches, which keeps "avi" itself from counting as a video.
bool EndsWithNoCase(std::string_view name, std::string_view letters)
{
    if (name.size() <= letters.size())
        return false;
    const std::string_view tail = name.substr(name.size() - letters.size());
    for (std::size_t i = 0; i < letters.size(); ++i)
        if (Lower(tail[i]) != letters[i])
            return false;
    return true;
}

} // namespace

// Only '/' separates folders here; a path with other separators is taken whole as the name.
std::string_view FileNameOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The table is walked in order and the first ending that matches wins. "photo.JPEG" fails "jpg",
// since "peg" differs, and then matches "jpeg".
ImageFormatId ClassifyImageExtension(std::string_view path)
{
    const std::string_view name = FileNameOf(path);
    for (const Ending& ending : kEndings)
        if (EndsWithNoCase(name, ending.letters))
            return ending.id;
    return ImageFormat::Unknown;
}

// Both of these are listed with a placeholder and skipped when a picture is opened after a delete.
bool IsVideoOrRawFile(std::string_view path)
{
    const ImageFormatId id = ClassifyImageExtension(path);
    return id == ImageFormat::Avi || id == ImageFormat::CameraRaw;
}
