// The process-wide list of image writers and the save by file-name extension.
#pragma once

#include "Ostrelin.h"

#include <string>
#include <string_view>

namespace ostrelin {

class CImageWriter;

// Creates the RAW, BMP, JPEG, TIFF and PNG writers, in this order (registering again
// starts from an empty list).
void RegisterImageWriters();
void UnregisterImageWriters();

// The first registered writer whose filter lists the path's extension (the letters and
// digits after its last '.'), compared without regard to case; null when none does. The
// writer stays valid until the writers are unregistered.
CImageWriter* FindImageWriter(std::string_view path);

// False for a channel count other than 1, 3 or 4, an extension no writer lists, or a
// failed write. Saves from several threads take turns.
bool SaveImageByExtension(const std::string& path, const HdImageHeader& image);

} // namespace ostrelin
