// The Qt-free state of the skinned slider.
#include "controls/SliderModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// The negated comparisons also catch NaN, which fails the first test and comes back as the int
// minimum.
int ToIntTruncated(double value)
{
    // Truncation toward zero, as the formulas demand; values outside int are pinned
    // first so the conversion itself stays defined.
    if (!(value > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(value < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(value));
}

// Clamps a 64-bit result into int, used where pixel or position arithmetic could pass its limits.
int Saturate(std::int64_t value)
{
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace

void SliderModel::SetRange(int minimum, int maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
}

void SliderModel::SetPos(int position)
{
    position_ = position;
    if (position_ > maximum_)
        position_ = maximum_;
    if (position_ < minimum_)
        position_ = minimum_;
}

void SliderModel::SetGeometry(int width, int thumbWidth)
{
    width_ = width;
    thumbWidth_ = thumbWidth;
}

int SliderModel::ScaleWidth(int channelWidth, int shownWidth)
{
    return std::min(channelWidth, shownWidth);
}

bool SliderModel::HasScale() const
{
    // There is no scale when the range is empty or W - T is zero or negative.
    return maximum_ != minimum_ && width_ - thumbWidth_ > 0;
}

int SliderModel::PosToPixel(int position) const
{
    const int half = thumbWidth_ / 2;
    if (!HasScale())
        return half;
    const double span = static_cast<double>(maximum_) - static_cast<double>(minimum_);
    const double offset = static_cast<double>(position) - static_cast<double>(minimum_);
    // With range 0 to 100, W = 150 and T = 7, position 50 gives trunc(0.5 * 143) + 3 = 74.
    return Saturate(
        static_cast<std::int64_t>(ToIntTruncated(offset / span * (width_ - thumbWidth_))) + half);
}

int SliderModel::PixelToPos(int pixel) const
{
    if (!HasScale())
        return minimum_;
    const double span = static_cast<double>(maximum_) - static_cast<double>(minimum_);
    // The thumb's half-width comes off first; with the same numbers pixel 3 gives 0 and pixel 146
    // gives 100.
    const double fraction = (static_cast<double>(pixel) - thumbWidth_ / 2)
        / static_cast<double>(width_ - thumbWidth_);
    return ToIntTruncated(fraction * span + minimum_);
}

std::optional<int> SliderModel::Press(int x)
{
    dragging_ = true;
    const int centre = PosToPixel(position_);
    const std::int64_t distance = static_cast<std::int64_t>(x) - centre;
    // With the centre at 74 and a 7-pixel thumb, a press at 76 keeps an offset of 2, while a press
    // at 100 gets offset 0 and the thumb centre jumps there.
    dragOffset_ = std::llabs(distance) <= thumbWidth_ / 2 ? static_cast<int>(distance) : 0;
    return Move(x);
}

std::optional<int> SliderModel::Move(int x)
{
    if (!dragging_)
        return std::nullopt;
    std::int64_t pixel = static_cast<std::int64_t>(x) - dragOffset_;
    const int half = thumbWidth_ / 2;
    // The thumb centre is held between T/2 and W - T/2, for instance 3 to 147 for W = 150 and T =
    // 7.
    if (pixel < half)
        pixel = half;
    if (pixel > width_ - half)
        pixel = width_ - half;
    const int p = Saturate(pixel);
    // Nothing is reported unless the thumb would land on a different pixel.
    if (p == PosToPixel(position_))
        return std::nullopt;
    SetPos(PixelToPos(p));
    return position_;
}

int SliderModel::Release()
{
    dragging_ = false;
    return position_;
}

int SliderModel::Key(SliderKey key)
{
    // Worked in 64 bits so stepping past either int limit saturates before SetPos clamps; PageUp
    // takes 20 off, PageDown adds 20.
    std::int64_t next = position_;
    switch (key) {
    case SliderKey::PageUp:
        next -= pageStep_;
        break;
    case SliderKey::PageDown:
        next += pageStep_;
        break;
    case SliderKey::End:
        next = maximum_;
        break;
    case SliderKey::Home:
        next = minimum_;
        break;
    case SliderKey::Left:
    case SliderKey::Up:
        next -= 1;
        break;
    case SliderKey::Right:
    case SliderKey::Down:
        next += 1;
        break;
    }
    SetPos(Saturate(next));
    return position_;
}
