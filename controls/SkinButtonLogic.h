// The Qt-free rules of the skinned button: its behaviours, skin settings, look choice,
// check changes and radio groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

enum class ButtonBehaviour : std::int32_t
{
    PushButton = 0,
    CheckBox = 2,
    RadioButton = 4,
};

enum class StretchMode : std::int16_t
{
    Natural = 0, // copied at its own size to the top-left corner, cut to the button
    Stretched = 1, // stretched over the button
    Tiled = 2, // repeated from the top-left corner
};

struct SkinSettings
{
    StretchMode stretchMode = StretchMode::Stretched;
    bool drawEdge = false;
    std::int16_t textMargin = 0;

    friend bool operator==(const SkinSettings&, const SkinSettings&) = default;
};

// Stretch modes above 2 count as tiled, negative ones as natural; a negative text margin
// counts as 0.
SkinSettings NormalizeSkinSettings(int stretchMode, int drawEdge, int textMargin);

// Which bitmap a button shows.
enum class ButtonLook
{
    Disabled,
    Pressed, // also the checked look
    Hover,
    Focus,
    Normal,
};

struct LookInputs
{
    bool disabled = false;
    bool pushed = false; // the left button is held down over the button
    bool checked = false;
    bool hover = false;
    bool focus = false;
    bool hasHoverBitmap = false;
    bool hasFocusBitmap = false;
};

ButtonLook ChooseLook(const LookInputs& in);

// The check state an activation (a left-button release over the button, or the space
// bar) leads to: a check box flips, a radio button becomes checked, a push button has
// none.
std::optional<bool> CheckAfterActivation(ButtonBehaviour behaviour, bool checked);

// The other members of the dialog group of control `self`: the siblings, in order,
// from the nearest group start at or before `self` up to the next group start, walked
// forwards with wrap-around as a dialog walks its group. `groupStarts[i]` says whether
// sibling i starts a group; the first sibling always starts one.
std::vector<std::size_t> OtherGroupMembers(const std::vector<bool>& groupStarts, std::size_t self);
