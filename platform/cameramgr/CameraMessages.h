// The notices the camera manager posts to the program's windows.
//
// 0x465 carries two names because two different windows receive it; each receiver
// dispatches by its own message map.
#pragma once

#include "platform/ui/WinTypes.h"

inline constexpr UINT WM_CAMERA_FRAME = 0x465; // to the live-video window
inline constexpr UINT WM_FLUOGUIDE_DONE = 0x465; // to the fluorescence wizard
inline constexpr UINT WM_TEMPERATURE_CHANGED = 0x467;
inline constexpr UINT WM_CAPTURE_SAVED = 0x700;
inline constexpr UINT WM_CAPTURE_COUNT = 0x701;
// Addition, to the same window: a file of the run could not be written, or a recording was
// cut short. wParam: the failure's index for VlxCameraGetCaptureFailure; lParam: 0. Posted
// after the run's own notices for that step.
inline constexpr UINT WM_CAPTURE_FAILED = 0x702;
