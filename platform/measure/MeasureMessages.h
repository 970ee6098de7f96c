// The notice the measurement library posts when the counting marks change.
#pragma once

#include "platform/ui/WinTypes.h"

inline constexpr UINT WM_COUNTERS_CHANGED = 0x801;
