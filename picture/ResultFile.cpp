// Results written as new files.
#include "picture/ResultFile.h"

#include "picture/DeepTiffWriter.h"
#include "platform/files/AtomicFile.h"
#include "platform/imagekit/CxImage.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace picture {

std::optional<std::string> SaveAsNewFile(
    CxImage& picture, ImageFormatId id, const std::string& wanted, NumberedNameRule rule)
{
    if (!picture.IsValid() || wanted.empty())
        return std::nullopt;
    const std::filesystem::path path(wanted);
    // As every save of the program: a picture of more than 8 bits goes to the deep writer.
    const bool deep = id == ImageFormat::Tiff && picture.GetBpp() > 8;
    std::vector<std::uint8_t> bytes;
    if (!deep && !picture.Encode(bytes, id))
        return std::nullopt;
    files::AtomicFile file;
    if (!file.BeginIn(path.parent_path(), path.filename().native())
        || !(deep ? WriteTiffDeep(file, picture) : file.Write(bytes)))
        return std::nullopt;
    const std::optional<std::filesystem::path> given = file.CommitNew([&](int k) {
        return rule && k > 0 ? std::filesystem::path(rule(wanted, k))
                             : files::NumberedName(path, k);
    });
    if (!given)
        return std::nullopt;
    return given->string();
}

} // namespace picture
