// The program's string table: every user-visible text by its numeric id.
#pragma once

#include <cstdint>
#include <string_view>

// The UTF-8 text of string `id`, or an empty view when the table has no such id.
std::string_view LoadResString(std::uint32_t id);
