// Tool results (a sum of channels, an HDR average) written as new files: whole under the
// program's marked temporary name beside where they go, then given the first of their
// names that is free at that moment, so none replaces a file, and none is ever empty or
// half-written under its name.
#pragma once

#include "platform/imagekit/ImageFormat.h"

#include <optional>
#include <string>

class CxImage;

namespace picture {

// The name a result takes when `wanted` and the ones before are taken, k = 1, 2, ...; an
// empty one gives up.
using NumberedNameRule = std::string (*)(const std::string& wanted, int k);

// Writes `picture` in the format `id` as `wanted`, or, when a file of that name exists by
// then, as rule(wanted, 1), rule(wanted, 2), ... (without a rule: "_1", "_2", ... before
// the extension, files::NumberedName). A picture of more than 8 bits written as TIFF goes
// through the deep TIFF writer, as every save of the program does. Returns the name the
// file got; none on failure, which leaves nothing behind (the reason in the picture's
// GetLastError where the encoding failed).
std::optional<std::string> SaveAsNewFile(
    CxImage& picture, ImageFormatId id, const std::string& wanted, NumberedNameRule rule = nullptr);

} // namespace picture
