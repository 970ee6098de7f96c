// The state of a fluorescence synthesis: which of the four channel panes hold a picture
// and which are tinted, the pane the next load or colouring goes to, and which controls
// of the panel that allows; plus the dye look-ups of the panel's hue slider and swatches.
// Qt-free.
#pragma once

#include "picture/DyeTable.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace imaging {

inline constexpr int kChannelCount = 4;

struct FluoControlStates
{
    bool dyeControls = false; // dye list, slider, swatches' labels, Optimize, Apply Color
    bool start = false;
    bool positions = false; // Close All, "Position:" and the four position boxes
    std::array<bool, kChannelCount> clear {}; // the pane-emptying buttons
    bool combineAll = false;
    friend bool operator==(const FluoControlStates&, const FluoControlStates&) = default;
};

class FluoChannels
{
public:
    int Position() const { return position_; }
    // Positions outside 0..3 are ignored.
    void SetPosition(int position);
    bool Loaded(int pane) const;
    bool Coloured(int pane) const;
    bool Synthesis() const { return synthesis_; }
    bool AnyLoaded() const;

    // A picture was loaded into the pane at the position: it is loaded and untinted, the
    // synthesis runs, and the position moves on (it stops at the last pane).
    void TakeOver();
    // The pane at the position was tinted; the position moves on.
    void MarkColoured();
    // Pane `pane` was emptied. True when that ended the synthesis (no pane is loaded any
    // more); a pane outside 0..3 changes nothing.
    bool Clear(int pane);
    // Every pane emptied and the synthesis over; the position stays.
    void CloseAll();
    // The combined picture was written: every pane emptied, the position back to the
    // first, the synthesis over.
    void Combined();

    FluoControlStates Controls() const;

private:
    void Advance();

    std::array<bool, kChannelCount> loaded_ {};
    std::array<bool, kChannelCount> coloured_ {};
    int position_ = 0;
    bool synthesis_ = false;
};

// The colour a swatch forces instead of the dye's own.
enum class SwatchKind
{
    DyeColour = 0,
    PureRed = 1,
    PureMagenta = 2,
};

struct Swatch
{
    std::array<int, 3> rgb; // the swatch's own colour
    const char* dye;
    SwatchKind kind;
};

// Left to right: red, green, blue, yellow, cyan, magenta, white.
const std::array<Swatch, 7>& Swatches();

// The name the panel starts with and returns to after a combination.
inline constexpr const char* kBrightfieldDye = "Brightfield";

// The slider position for a dye: its place among the hue-ordered names, else the place of
// the first dye of the table's order with the same emission that is among them. Names are
// compared exactly. None when neither exists.
std::optional<int> HueIndexForDye(
    const std::string& dye, const DyeTableMap& table, const std::vector<std::string>& hueNames);

// The colour applied for a dye chosen by a swatch of `kind` (the table's own for
// DyeColour); none when the dye is not in the table.
std::optional<ChannelColor> DyeChoice(
    const std::string& dye, SwatchKind kind, const DyeTableMap& table);

} // namespace imaging
