// The integer types and the rectangle of the window interface, as the program's code names them.
#pragma once

#include <cstdint>

using UINT = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using BOOL = int;
using COLORREF = std::uint32_t;

// A rectangle in window or picture coordinates: right and bottom exclusive.
struct RECT
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

// An opaque handle of a live window, handed out by the window registry. 0 is no window.
using HWND = std::uint64_t;
