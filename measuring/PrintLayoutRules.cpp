// The print layout's rules.
#include "measuring/PrintLayoutRules.h"

#include <algorithm>

namespace measuring {

PrintControlStates PrintControlsFor(int pictureCount)
{
    // The options, Close All and Print need one to kMaxImages pictures, while Load works whenever
    // the list is not full. For example, an empty list enables only Load, and a full list enables
    // everything but Load.
    PrintControlStates states;
    const bool some = pictureCount >= 1 && pictureCount <= PrintSettings::kMaxImages;
    states.options = some;
    states.closeAll = some;
    states.print = some;
    states.load = pictureCount != PrintSettings::kMaxImages;
    return states;
}

PrintLayoutValues ValuesFromSettings(const PrintSettings& settings)
{
    PrintLayoutValues values;
    values.showDate = settings.showDate;
    values.showFileName = settings.showFileName;
    values.showBorder = settings.showBorder;
    // Only fitMode 1 reads as Fixed Multiple; any other value shows Full.
    values.fixedMode = settings.fitMode == 1;
    values.fixedPercent = settings.fixedPercent;
    return values;
}

// Only spaces are trimmed, and a sign counts as another character. So " 150 " stores 150, "0" and
// "-5" keep the stored percent, and "99999" stops at 801 and is kept.
PercentEntry JudgePercentEntry(bool fieldUsable, std::string_view text, int storedPercent)
{
    const PercentEntry keep {false, storedPercent};
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!fieldUsable || text.empty())
        return keep;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return keep;
        // Held just past the range, so a long run of digits cannot overflow.
        value = std::min(value * 10 + (c - '0'), kMaxPercent + 1);
    }
    if (value < kMinPercent || value > kMaxPercent)
        return keep;
    return {true, value};
}

void CommitPercent(PrintSettings& settings, int percent)
{
    settings.fixedPercent = percent;
    // Any commit asks for a relayout, whichever mode is set.
    settings.relayoutPending = 1;
    if (settings.fitMode == 1) {
        for (PrintImageRecord& record : settings.images) {
            record.fixed = 1;
            record.percent = percent;
        }
        return;
    }
    // The fitted percents were computed for the cells; keep them fitted.
    settings.refitPending = 1;
    for (PrintImageRecord& record : settings.images) {
        record.fixed = 0;
        record.refit = 1;
    }
}

void SwitchToFull(PrintSettings& settings)
{
    settings.fitMode = 0;
    settings.relayoutPending = 1;
    settings.refitPending = 1;
    // The stored fixedPercent is left alone, so a later SwitchToFixed brings it back.
    for (PrintImageRecord& record : settings.images) {
        record.fixed = 0;
        record.refit = 1;
    }
}

void SwitchToFixed(PrintSettings& settings)
{
    settings.fitMode = 1;
    settings.relayoutPending = 1;
    // Marked fixed, so the refit that adding a picture asks for leaves them at the percent.
    for (PrintImageRecord& record : settings.images) {
        record.fixed = 1;
        record.refit = 0;
        // Each picture takes the stored percent, not its fitted one.
        record.percent = settings.fixedPercent;
    }
}

} // namespace measuring
