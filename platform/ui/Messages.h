// The program's window-message values and timer ids: one table for every window.
//
// A value means what its receiving window says it means: several values carry two
// names because two different windows receive them (0x465, 0x4F7, 0x500, 0x600, 0x930).
// Dispatch is therefore always per window, never global.
#pragma once

#include "platform/ui/WinTypes.h"

// Standard window messages the program uses as notifications or handles itself.
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_USER = 0x0400;

// Notification codes carried in the high word of WM_COMMAND's wParam.
inline constexpr UINT BN_CLICKED = 0;

// Between the program's own windows.
inline constexpr UINT WM_SKINEDIT_CHANGED = 0x300;
inline constexpr UINT WM_CAMERA_ARRIVED = 0x4F6;
inline constexpr UINT WM_CAMERA_REMOVED = 0x4F7;
inline constexpr UINT WM_CAMERA_RESTART = 0x500; // to the main frame
inline constexpr UINT WM_SKINBUTTON_UNCHECK = 0x500; // to the other buttons of a radio group
inline constexpr UINT WM_PANEL_RELAYOUT = 0x600; // to a tab page
inline constexpr UINT WM_CELLBUTTON_CLICKED = 0x600; // to the layer panel
inline constexpr UINT WM_RESET_ADJUSTMENTS = 0x621;
inline constexpr UINT WM_CAPTURE_PROGRESS = 0x625;
inline constexpr UINT WM_COMBO_SELCHANGED = 0x800;
inline constexpr UINT WM_TIMECTRL_CHANGED = 0x900;
inline constexpr UINT WM_RANGE_CHANGED = 0x910;
inline constexpr UINT WM_LEVELS_CHANGED = 0x911;
inline constexpr UINT WM_STITCH_DONE = 0x920;
inline constexpr UINT WM_NUMEDIT_CHANGED = 0x930; // to the parent of a number edit
inline constexpr UINT WM_STITCH_CLOSED = 0x930; // to the image adjustment panel
inline constexpr UINT WM_CAPTURE_REQUEST = 0x950;
inline constexpr UINT WM_DISPLAY_UPDATED = 0xA00;
inline constexpr UINT WM_OVERLAY_REDRAW = 0xA01;
inline constexpr UINT WM_EXPOSURE_CHANGED = 0xB00;
inline constexpr UINT WM_FRAME_STATS = 0xB01;
inline constexpr UINT WM_CAMERA_STOPPED = 0xB02;
inline constexpr UINT WM_PROGRESS_START = 0xB05;
inline constexpr UINT WM_PROGRESS_STEP = 0xB06;
inline constexpr UINT WM_PROGRESS_END = 0xB07;
inline constexpr UINT WM_WBWIZARD_CLOSED = 0xB10;
inline constexpr UINT WM_PRINT_ADD_IMAGE = 0xB12;
inline constexpr UINT WM_PRINT_CLOSED = 0xB13;
inline constexpr UINT WM_HISTOGRAM_REFRESH = 0xC00;
inline constexpr UINT WM_IMAGELIST_CHANGED = 0xD00;
inline constexpr UINT WM_IMAGE_OPENED = 0xD01;
inline constexpr UINT WM_IMAGE_OPENED_ACTIVE = 0xD02;
inline constexpr UINT WM_SKINSLIDER_DRAGGING = 0x28D1;
inline constexpr UINT WM_SKINSLIDER_RELEASED = 0x28D2;

// From the camera manager and the measurement library.
inline constexpr UINT WM_CAMERA_FRAME = 0x465; // to the live-video window
inline constexpr UINT WM_FLUOGUIDE_DONE = 0x465; // to the fluorescence wizard
inline constexpr UINT WM_TEMPERATURE_CHANGED = 0x467;
inline constexpr UINT WM_CAPTURE_SAVED = 0x700;
inline constexpr UINT WM_CAPTURE_COUNT = 0x701;
inline constexpr UINT WM_COUNTERS_CHANGED = 0x801;

// Window timer ids; each is unique only within its window.
inline constexpr UINT_PTR IDT_THUMB_REFRESH = 1; // the thumbnail list's one-shot 2 ms refresh
inline constexpr UINT_PTR IDT_SPIN_REPEAT = 10;
inline constexpr UINT_PTR IDT_EXPOSURE_PROGRESS = 10;
inline constexpr UINT_PTR IDT_EXPOSURE_REAPPLY = 11;
inline constexpr UINT_PTR IDT_STOP_RETRY = 15;
inline constexpr UINT_PTR IDT_REMOVE_RETRY = 16;
inline constexpr UINT_PTR IDT_DESELECT_RETRY = 17;
inline constexpr UINT_PTR IDT_CLOSE_RETRY = 18;
inline constexpr UINT_PTR IDT_CAPTURE_EXPOSURE = 20;
inline constexpr UINT_PTR IDT_CAPTURE_INTERVAL = 21;
inline constexpr UINT_PTR IDT_STITCH_PROGRESS = 22;
