// The name of the HDR result beside the low exposure. Qt-free.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace imaging {

// dir + "hdr_image" + ext, else dir + "hdr_image1" + ext, "hdr_image2", ... the first
// name `exists` denies, where dir is the low exposure's path up to its last '/' and ext
// its text from the last '.' of its file name. None when the path has no folder part or
// its file name no extension.
std::optional<std::string> HdrOutputPath(
    const std::string& lowExposure, const std::function<bool(const std::string&)>& exists);

} // namespace imaging
