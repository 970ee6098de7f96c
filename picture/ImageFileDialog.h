// The picture engine's open and save dialogs, offering the file-type table's rows.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QStringList>

#include <cstdint>
#include <string>

// Dialog flags as the callers pass them.
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x2;
inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x4;
inline constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x800;
inline constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;

// One filter per readable (open) or writable (save) row of the file-type table, in the
// table's order, with its description and patterns: "JPG files (*.jpg *.jpeg)".
QStringList ImageFileDialogFilters(bool open);

// Shows the "Open image file" or "Save image file" dialog. `name` is the initial file name
// (a path opens its folder) and receives the chosen path. `initialFolder` is where an open
// dialog starts. *type (when given and not 0) picks the first filter shown (BMP otherwise)
// and the default extension, and receives the format id of the filter chosen. titleId is
// not used. TRUE when the user pressed OK.
BOOL PromptForImageFile(std::string& name, const std::string* initialFolder, UINT titleId,
    std::uint32_t extraFlags, BOOL open, int* type);
