// The HDR result's name.
#include "imaging/HdrName.h"

namespace imaging {

std::optional<std::string> HdrOutputPath(const std::string& lowExposure)
{
    const std::size_t slash = lowExposure.rfind('/');
    const std::size_t dot = lowExposure.rfind('.');
    // A dot in a folder's name is no extension.
    if (slash == std::string::npos || dot == std::string::npos || dot < slash)
        return std::nullopt;
    return lowExposure.substr(0, slash + 1) + "hdr_image" + lowExposure.substr(dot);
}

std::string HdrNumberedPath(const std::string& output, int k)
{
    // HdrOutputPath's name has an extension; the number goes before it.
    const std::size_t dot = output.rfind('.');
    if (dot == std::string::npos)
        return {};
    return output.substr(0, dot) + std::to_string(k) + output.substr(dot);
}

} // namespace imaging
