// The print layout's rules over the engine's print settings: which controls work for a list
// of n pictures, what the dialog's values show, and how each option changes the settings
// (Qt-free).
#pragma once

#include "picture/PrintList.h"

namespace measuring {

struct PrintControlStates
{
    bool options = false; // Date, FileName, Image Border, Full, Fixed Multiple, the percent
    bool closeAll = false;
    bool print = false;
    bool load = false;
};

PrintControlStates PrintControlsFor(int pictureCount);

// The dialog's own values.
struct PrintLayoutValues
{
    int showDate = 0;
    int showFileName = 0;
    int showBorder = 0;
    int fixedPercent = 0;
    bool fixedMode = false;
};

// The values the settings show; in Full mode the percent keeps what the dialog last showed.
PrintLayoutValues ValuesFromSettings(const PrintSettings& settings, int shownPercent);

// Enter or Esc in the percent field: the percent is stored. In Fixed Multiple it applies to
// every picture; in Full the pictures stay fitted (a fitted picture never jumps to the
// typed percent).
void CommitPercent(PrintSettings& settings, int percent);
// Full: every picture fitted again.
void SwitchToFull(PrintSettings& settings);
// Fixed Multiple: every picture at the stored percent, kept there when the list grows.
void SwitchToFixed(PrintSettings& settings);

} // namespace measuring
