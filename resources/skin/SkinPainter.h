// Draws one skin bitmap of the catalog in the program's flat look.
#pragma once

#include "resources/skin/SkinCatalog.h"

#include <QImage>

namespace skin {

// The picture of `bitmap` at its catalog size, in 24-bit RGB. Text (notices, the logo)
// needs a QGuiApplication for its fonts.
QImage Paint(const Bitmap& bitmap);

} // namespace skin
