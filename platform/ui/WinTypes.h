// The integer types of the window-message interface, as the program's code names them.
#pragma once

#include <cstdint>

using UINT = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using BOOL = int;
using COLORREF = std::uint32_t;

// An opaque handle of a live window, handed out by the window registry. 0 is no window.
using HWND = std::uint64_t;
