// The file-type table and the extension look-ups of the imaging kit.
#include "platform/imagekit/ImageFormat.h"

#include <array>
#include <cctype>

namespace {

// Row order sets the dialog indices used by FindFileTypeIndex, FileTypeIdAt and
// BuildFileTypeFilter. WMF is offered for opening only, since its writable flag is 0.
constexpr std::array<ImageFileType, 20> kFileTypes = {{
    {ImageFormat::AllSupported, 1, 1, "Supported files",
        "*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wbmp;*.wmf;*.emf;*.j2k;*."
        "jp2;"
        "*.jbg;*.j2c;*.jpc;*.pgx;*.pnm;*.pgm;*.ppm;*.ras"},
    {ImageFormat::Bmp, 1, 1, "BMP files", "*.bmp"},
    {ImageFormat::Gif, 1, 1, "GIF files", "*.gif"},
    {ImageFormat::Jpeg, 1, 1, "JPG files", "*.jpg;*.jpeg"},
    {ImageFormat::Png, 1, 1, "PNG files", "*.png"},
    {ImageFormat::Mng, 1, 1, "MNG files", "*.mng;*.jng;*.png"},
    {ImageFormat::Ico, 1, 1, "ICO CUR files", "*.ico;*.cur"},
    {ImageFormat::Tiff, 1, 1, "TIF files", "*.tif;*.tiff"},
    {ImageFormat::Tga, 1, 1, "TGA files", "*.tga"},
    {ImageFormat::Pcx, 1, 1, "PCX files", "*.pcx"},
    {ImageFormat::Wbmp, 1, 1, "WBMP files", "*.wbmp"},
    {ImageFormat::Wmf, 1, 0, "WMF EMF files", "*.wmf;*.emf"},
    {ImageFormat::Jp2, 1, 1, "JP2 files", "*.j2k;*.jp2"},
    {ImageFormat::Jpc, 1, 1, "JPC files", "*.j2c;*.jpc"},
    {ImageFormat::Pgx, 1, 1, "PGX files", "*.pgx"},
    {ImageFormat::Ras, 1, 1, "RAS files", "*.ras"},
    {ImageFormat::Pnm, 1, 1, "PNM files", "*.pnm;*.pgm;*.ppm"},
    {},
    {},
    {},
}};

// prefix is always three lowercase letters, because it is compared with only the first three
// characters of an extension.
struct ExtensionId
{
    const char* prefix;
    ImageFormatId id;
};

// First match wins, in this order.
constexpr ExtensionId kExtensions[] = {
    {"bmp", ImageFormat::Bmp},
    {"jpg", ImageFormat::Jpeg},
    {"jpe", ImageFormat::Jpeg},
    {"jfi", ImageFormat::Jpeg},
    {"gif", ImageFormat::Gif},
    {"png", ImageFormat::Png},
    {"ico", ImageFormat::Ico},
    {"cur", ImageFormat::Ico},
    {"tif", ImageFormat::Tiff},
    {"tga", ImageFormat::Tga},
    {"pcx", ImageFormat::Pcx},
    {"wbm", ImageFormat::Wbmp},
    {"wmf", ImageFormat::Wmf},
    {"emf", ImageFormat::Wmf},
    {"jp2", ImageFormat::Jp2},
    {"j2k", ImageFormat::Jp2},
    {"jpc", ImageFormat::Jpc},
    {"j2c", ImageFormat::Jpc},
    {"pgx", ImageFormat::Pgx},
    {"ras", ImageFormat::Ras},
    {"pnm", ImageFormat::Pnm},
    {"pgm", ImageFormat::Pnm},
    {"ppm", ImageFormat::Pnm},
    {"mng", ImageFormat::Mng},
    {"jng", ImageFormat::Mng},
    {"ska", ImageFormat::Ska},
    {"psd", ImageFormat::Psd},
    {"nef", ImageFormat::Raw},
    {"crw", ImageFormat::Raw},
    {"cr2", ImageFormat::Raw},
    {"dng", ImageFormat::Raw},
    {"arw", ImageFormat::Raw},
    {"erf", ImageFormat::Raw},
    {"3fr", ImageFormat::Raw},
    {"dcr", ImageFormat::Raw},
    {"raw", ImageFormat::Raw},
    {"x3f", ImageFormat::Raw},
    {"mef", ImageFormat::Raw},
    {"raf", ImageFormat::Raw},
    {"mrw", ImageFormat::Raw},
    {"pef", ImageFormat::Raw},
    {"sr2", ImageFormat::Raw},
    {"orf", ImageFormat::Raw},
};

bool Offered(const ImageFileType& row, bool open)
{
    return open ? row.readable != 0 : row.writable != 0;
}

} // namespace

std::span<const ImageFileType> ImageFileTypes()
{
    return kFileTypes;
}

// The text after the last dot is returned, so "a.tar.gz" gives "gz" and a name with no dot gives
// an empty string. A dot in a directory name also counts, so Save strips the directory part first.
std::string GetFileExtension(std::string_view path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return std::string(path.substr(dot + 1));
}

// Only the first three letters count, with case ignored. So "JPEG" gives jpe, which is Jpeg;
// "tiff" gives Tiff; and "wbmp" gives Wbmp. Anything shorter than three characters is Unknown.
ImageFormatId GetFormatIdFromExtension(std::string_view extension)
{
    if (extension.size() < 3)
        return ImageFormat::Unknown;
    char head[3];
    for (int i = 0; i < 3; ++i)
        head[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(extension[i])));
    for (const auto& entry : kExtensions) {
        if (std::string_view(head, 3) == entry.prefix)
            return entry.id;
    }
    return ImageFormat::Unknown;
}

// Only rows offered in the given direction are counted, so one id can have different indices. Jp2
// is 12 when opening but 11 when saving, because the WMF row before it is skipped. The result is
// -1 if the id is not offered.
int FindFileTypeIndex(ImageFormatId id, bool open)
{
    int index = 0;
    for (const auto& row : kFileTypes) {
        if (!Offered(row, open))
            continue;
        if (row.id == id)
            return index;
        ++index;
    }
    return -1;
}

// This is the inverse of FindFileTypeIndex. A negative index, or one past the offered rows, gives
// -1.
ImageFormatId FileTypeIdAt(int index, bool open)
{
    if (index < 0)
        return -1;
    for (const auto& row : kFileTypes) {
        if (!Offered(row, open))
            continue;
        if (index-- == 0)
            return row.id;
    }
    return -1;
}

// The first row that is readable or writable matches, whichever direction is being used.
std::string GetFileTypeFilter(ImageFormatId id)
{
    for (const auto& row : kFileTypes) {
        if ((row.readable || row.writable) && row.id == id)
            return row.filter;
    }
    return {};
}

// Each offered row adds its description, a NUL, its filter and another NUL. The string therefore
// holds embedded NULs and must be passed on with its length, not read as a C string.
std::string BuildFileTypeFilter(bool open)
{
    std::string filter;
    for (const auto& row : kFileTypes) {
        if (!Offered(row, open))
            continue;
        filter += row.description;
        filter += '\0';
        filter += row.filter;
        filter += '\0';
    }
    return filter;
}
