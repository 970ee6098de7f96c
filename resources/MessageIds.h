// The program's own window-message values and window timer ids.
//
// A value means what its receiving window says it means: several values carry two
// names because two different windows receive them (0x500, 0x600, 0x930). Dispatch is
// therefore always per window, never global.
//
// The window layer calls these UINT and UINT_PTR; the same fixed-width types are spelled
// out here so the resources stay below the platform layer, which reads the string table.
#pragma once

#include <cstdint>

// Between the program's own windows.
inline constexpr std::uint32_t WM_SKINEDIT_CHANGED = 0x300;
inline constexpr std::uint32_t WM_CAMERA_ARRIVED = 0x4F6;
inline constexpr std::uint32_t WM_CAMERA_REMOVED = 0x4F7;
inline constexpr std::uint32_t WM_CAMERA_RESTART = 0x500; // to the main frame
inline constexpr std::uint32_t WM_SKINBUTTON_UNCHECK
    = 0x500; // to the other buttons of a radio group
inline constexpr std::uint32_t WM_PANEL_RELAYOUT = 0x600; // to a tab page
inline constexpr std::uint32_t WM_CELLBUTTON_CLICKED = 0x600; // to the layer panel
inline constexpr std::uint32_t WM_RESET_ADJUSTMENTS = 0x621;
inline constexpr std::uint32_t WM_CAPTURE_PROGRESS = 0x625;
inline constexpr std::uint32_t WM_COMBO_SELCHANGED = 0x800;
inline constexpr std::uint32_t WM_TIMECTRL_CHANGED = 0x900;
inline constexpr std::uint32_t WM_RANGE_CHANGED = 0x910;
inline constexpr std::uint32_t WM_LEVELS_CHANGED = 0x911;
inline constexpr std::uint32_t WM_STITCH_DONE = 0x920;
inline constexpr std::uint32_t WM_NUMEDIT_CHANGED = 0x930; // to the parent of a number edit
inline constexpr std::uint32_t WM_STITCH_CLOSED = 0x930; // to the image adjustment panel
inline constexpr std::uint32_t WM_CAPTURE_REQUEST = 0x950;
inline constexpr std::uint32_t WM_DISPLAY_UPDATED = 0xA00;
inline constexpr std::uint32_t WM_OVERLAY_REDRAW = 0xA01;
inline constexpr std::uint32_t WM_EXPOSURE_CHANGED = 0xB00;
inline constexpr std::uint32_t WM_FRAME_STATS = 0xB01;
inline constexpr std::uint32_t WM_CAMERA_STOPPED = 0xB02;
inline constexpr std::uint32_t WM_PROGRESS_START = 0xB05;
inline constexpr std::uint32_t WM_PROGRESS_STEP = 0xB06;
inline constexpr std::uint32_t WM_PROGRESS_END = 0xB07;
inline constexpr std::uint32_t WM_WBWIZARD_CLOSED = 0xB10;
inline constexpr std::uint32_t WM_PRINT_ADD_IMAGE = 0xB12;
inline constexpr std::uint32_t WM_PRINT_CLOSED = 0xB13;
inline constexpr std::uint32_t WM_HISTOGRAM_REFRESH = 0xC00;
inline constexpr std::uint32_t WM_IMAGELIST_CHANGED = 0xD00;
inline constexpr std::uint32_t WM_IMAGE_OPENED = 0xD01;
inline constexpr std::uint32_t WM_IMAGE_OPENED_ACTIVE = 0xD02;
inline constexpr std::uint32_t WM_SKINSLIDER_DRAGGING = 0x28D1;
inline constexpr std::uint32_t WM_SKINSLIDER_RELEASED = 0x28D2;

// Window timer ids; each is unique only within its window.
inline constexpr std::uintptr_t IDT_THUMB_REFRESH = 1; // the thumbnail list's one-shot 2 ms refresh
inline constexpr std::uintptr_t IDT_SPIN_REPEAT = 10;
inline constexpr std::uintptr_t IDT_EXPOSURE_PROGRESS = 10;
inline constexpr std::uintptr_t IDT_EXPOSURE_REAPPLY = 11;
inline constexpr std::uintptr_t IDT_STOP_RETRY = 15;
inline constexpr std::uintptr_t IDT_REMOVE_RETRY = 16;
inline constexpr std::uintptr_t IDT_DESELECT_RETRY = 17;
inline constexpr std::uintptr_t IDT_CLOSE_RETRY = 18;
inline constexpr std::uintptr_t IDT_CAPTURE_EXPOSURE = 20;
inline constexpr std::uintptr_t IDT_CAPTURE_INTERVAL = 21;
inline constexpr std::uintptr_t IDT_STITCH_PROGRESS = 22;
