// The name of the HDR result beside the low exposure. Qt-free.
#pragma once

#include <optional>
#include <string>

namespace imaging {

// dir + "hdr_image" + ext, where dir is the low exposure's path up to its last '/' and ext
// its text from the last '.' of its file name. None when the path has no folder part or
// its file name no extension.
std::optional<std::string> HdrOutputPath(const std::string& lowExposure);

// The k-th name the result takes when `output` (HdrOutputPath's) and the ones before are
// taken: "hdr_image1", "hdr_image2", ... with the same folder and extension.
std::string HdrNumberedPath(const std::string& output, int k);

} // namespace imaging
