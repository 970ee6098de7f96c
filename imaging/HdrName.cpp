// The HDR result's name.
#include "imaging/HdrName.h"

namespace imaging {

std::optional<std::string> HdrOutputPath(
    const std::string& lowExposure, const std::function<bool(const std::string&)>& exists)
{
    const std::size_t slash = lowExposure.rfind('/');
    const std::size_t dot = lowExposure.rfind('.');
    // A dot in a folder's name is no extension.
    if (slash == std::string::npos || dot == std::string::npos || dot < slash)
        return std::nullopt;
    const std::string dir = lowExposure.substr(0, slash + 1);
    const std::string ext = lowExposure.substr(dot);
    std::string out = dir + "hdr_image" + ext;
    for (long k = 1; exists(out); ++k)
        out = dir + "hdr_image" + std::to_string(k) + ext;
    return out;
}

} // namespace imaging
