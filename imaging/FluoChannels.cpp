// The fluorescence synthesis state and dye look-ups.
#include "imaging/FluoChannels.h"

#include <algorithm>

namespace imaging {

void FluoChannels::SetPosition(int position)
{
    // Positions outside 0..3 are dropped here, so position_ always stays a valid index; TakeOver
    // and MarkColoured rely on that when they index the arrays without a check.
    if (position >= 0 && position < kChannelCount)
        position_ = position;
}

bool FluoChannels::Loaded(int pane) const
{
    return pane >= 0 && pane < kChannelCount && loaded_[std::size_t(pane)];
}

bool FluoChannels::Coloured(int pane) const
{
    return pane >= 0 && pane < kChannelCount && coloured_[std::size_t(pane)];
}

bool FluoChannels::AnyLoaded() const
{
    return std::find(loaded_.begin(), loaded_.end(), true) != loaded_.end();
}

void FluoChannels::Advance()
{
    // Clamps instead of wrapping around. From pane 3 the position stays at 3, so a fifth load or
    // colouring lands on pane 3 again.
    position_ = std::min(position_ + 1, kChannelCount - 1);
}

void FluoChannels::TakeOver()
{
    loaded_[std::size_t(position_)] = true;
    // A fresh picture replaces whatever was in the pane, so any tint recorded for it no longer
    // applies.
    coloured_[std::size_t(position_)] = false;
    synthesis_ = true;
    Advance();
}

void FluoChannels::MarkColoured()
{
    coloured_[std::size_t(position_)] = true;
    Advance();
}

bool FluoChannels::Clear(int pane)
{
    if (pane < 0 || pane >= kChannelCount)
        return false;
    loaded_[std::size_t(pane)] = false;
    coloured_[std::size_t(pane)] = false;
    // The synthesis goes on while any other pane still holds a picture. For example, with panes 0
    // and 2 loaded, Clear(0) returns false and the later Clear(2) returns true.
    if (AnyLoaded())
        return false;
    // Only a running synthesis can end; emptying an empty pane outside one ends nothing.
    const bool ended = synthesis_;
    synthesis_ = false;
    return ended;
}

void FluoChannels::CloseAll()
{
    // The position is left where it was; only Combined sends it back to pane 0.
    loaded_ = {};
    coloured_ = {};
    synthesis_ = false;
}

void FluoChannels::Combined()
{
    CloseAll();
    position_ = 0;
}

FluoControlStates FluoChannels::Controls() const
{
    FluoControlStates states;
    // Reads the pane at the current position. A load moves the position on, so the dye controls
    // stay off until the position points at a loaded, untinted pane.
    states.dyeControls = Loaded(position_) && !Coloured(position_);
    states.start = !synthesis_;
    states.positions = synthesis_;
    states.clear = loaded_;
    states.combineAll = AnyLoaded();
    return states;
}

const std::array<Swatch, 7>& Swatches()
{
    static const std::array<Swatch, 7> swatches {{
        {{255, 0, 0}, "7-ADD(7-amino-actinomycin D)", SwatchKind::PureRed},
        {{0, 255, 0}, "Fluoro-Jade", SwatchKind::DyeColour},
        {{0, 0, 255}, "Calcofluor White", SwatchKind::DyeColour},
        {{255, 255, 0}, "POPO-3", SwatchKind::DyeColour},
        {{0, 255, 255}, "Dibromobimane", SwatchKind::DyeColour},
        {{255, 0, 255}, "FuraZin-1 Em375", SwatchKind::PureMagenta},
        {{255, 255, 255}, kBrightfieldDye, SwatchKind::DyeColour},
    }};
    return swatches;
}

std::optional<int> HueIndexForDye(
    const std::string& dye, const DyeTableMap& table, const std::vector<std::string>& hueNames)
{
    // Gives a name's index in the hue order, or none when the name is absent.
    const auto indexOf = [&hueNames](const std::string& name) -> std::optional<int> {
        const auto found = std::find(hueNames.begin(), hueNames.end(), name);
        if (found == hueNames.end())
            return std::nullopt;
        return int(found - hueNames.begin());
    };
    if (const auto index = indexOf(dye))
        return index;
    const auto entry = table.find(dye);
    if (entry == table.end())
        return std::nullopt;
    // Walks the table in its own iteration order. The dye itself is skipped here because the exact
    // lookup above already failed for it.
    for (const auto& [name, colour] : table)
        if (colour.emission == entry->second.emission)
            if (const auto index = indexOf(name))
                return index;
    return std::nullopt;
}

std::optional<ChannelColor> DyeChoice(
    const std::string& dye, SwatchKind kind, const DyeTableMap& table)
{
    const auto entry = table.find(dye);
    if (entry == table.end())
        return std::nullopt;
    ChannelColor colour = entry->second;
    // The forced kinds replace only the RGB values; the other fields of the table entry, such as
    // emission, are kept.
    if (kind == SwatchKind::PureRed) {
        colour.red = 255;
        colour.green = 0;
        colour.blue = 0;
    } else if (kind == SwatchKind::PureMagenta) {
        colour.red = 255;
        colour.green = 0;
        colour.blue = 255;
    }
    return colour;
}

} // namespace imaging
