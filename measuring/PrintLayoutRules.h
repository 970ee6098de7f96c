// The print layout's rules over the engine's print settings: which controls work for a list
// of n pictures, what the dialog's values show, and how each option changes the settings
// (Qt-free).
#pragma once

#include "picture/PrintList.h"

#include <string_view>

namespace measuring {

struct PrintControlStates
{
    bool options = false; // Date, FileName, Image Border, Full, Fixed Multiple, the percent
    bool closeAll = false;
    bool print = false;
    bool load = false;
};

PrintControlStates PrintControlsFor(int pictureCount);

// The percents the percent field takes.
inline constexpr int kMinPercent = 1;
inline constexpr int kMaxPercent = 800;

// The dialog's own values.
struct PrintLayoutValues
{
    int showDate = 0;
    int showFileName = 0;
    int showBorder = 0;
    int fixedPercent = 0;
    bool fixedMode = false;
};

// The values the settings show. The percent is always the stored one, in Full too, so the
// greyed field never shows a percent that Fixed Multiple would not apply.
PrintLayoutValues ValuesFromSettings(const PrintSettings& settings);

// What Enter, Esc or the focus leaving does with the percent field's text: only a whole
// number from kMinPercent to kMaxPercent that the user could type (the field is usable) is
// stored. Anything else (a greyed field, an empty one, a number out of the range, other
// characters) stores nothing, and the field shows the stored percent again.
struct PercentEntry
{
    bool store = false;
    int percent = 0; // what the field shows afterwards: the stored percent or the new one
};
PercentEntry JudgePercentEntry(bool fieldUsable, std::string_view text, int storedPercent);

// Enter or Esc in the percent field: the percent is stored. In Fixed Multiple it applies to
// every picture; in Full the pictures stay fitted (a fitted picture never jumps to the
// typed percent).
void CommitPercent(PrintSettings& settings, int percent);
// Full: every picture fitted again.
void SwitchToFull(PrintSettings& settings);
// Fixed Multiple: every picture at the stored percent, kept there when the list grows.
void SwitchToFixed(PrintSettings& settings);

} // namespace measuring
