// The Qt-free rules of the skinned button.
#include "controls/SkinButtonLogic.h"

#include <algorithm>

SkinSettings NormalizeSkinSettings(int stretchMode, int drawEdge, int textMargin)
{
    SkinSettings settings;
    // Out-of-range modes clamp to the nearest end, so 5 becomes Tiled and -3 becomes Natural.
    settings.stretchMode = static_cast<StretchMode>(std::clamp(stretchMode, 0, 2));
    settings.drawEdge = drawEdge != 0;
    // The margin is clamped to the int16 range before the cast so it cannot wrap: 40000 becomes
    // 32767 and -5 becomes 0.
    settings.textMargin = static_cast<std::int16_t>(std::clamp(textMargin, 0, 0x7FFF));
    return settings;
}

ButtonLook ChooseLook(const LookInputs& in)
{
    // The order of the tests sets the priority, so a disabled checked button shows Disabled, and a
    // hover with no hover bitmap falls through to focus.
    if (in.disabled)
        return ButtonLook::Disabled;
    if (in.pushed || in.checked)
        return ButtonLook::Pressed;
    if (in.hover && in.hasHoverBitmap)
        return ButtonLook::Hover;
    if (in.focus && in.hasFocusBitmap)
        return ButtonLook::Focus;
    return ButtonLook::Normal;
}

std::optional<bool> CheckAfterActivation(ButtonBehaviour behaviour, bool checked)
{
    switch (behaviour) {
    case ButtonBehaviour::CheckBox:
        return !checked;
    case ButtonBehaviour::RadioButton:
        return true;
    case ButtonBehaviour::PushButton:
        break;
    }
    return std::nullopt;
}

std::vector<std::size_t> OtherGroupMembers(const std::vector<bool>& groupStarts, std::size_t self)
{
    std::vector<std::size_t> members;
    if (self >= groupStarts.size())
        return members;
    // For example, starts {1,0,1,0,0} with self 3 give first 2 and end 5, so the members are {4,
    // 2}; self itself is never listed.
    std::size_t first = self;
    while (first > 0 && !groupStarts[first])
        --first;
    std::size_t end = self + 1;
    while (end < groupStarts.size() && !groupStarts[end])
        ++end;
    for (std::size_t i = self + 1; i < end; ++i)
        members.push_back(i);
    for (std::size_t i = first; i < self; ++i)
        members.push_back(i);
    return members;
}
