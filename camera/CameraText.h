// The string table's texts as the camera windows show them.
#pragma once

#include "resources/StringTable.h"

#include <QString>

#include <cstdint>

inline QString CameraText(std::uint32_t id)
{
    const std::string_view text = LoadResString(id);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
