// Dialog units of the measuring panels' 8-point Arial templates in pixels: a quarter of the
// font's average character width across, an eighth of its height down.
#pragma once

#include <QRect>

namespace measuring {

constexpr int DluX(int units)
{
    return units * 3 / 2;
}

constexpr int DluY(int units)
{
    return units * 13 / 8;
}

constexpr QRect DluRect(int x, int y, int width, int height)
{
    return QRect(DluX(x), DluY(y), DluX(width), DluY(height));
}

} // namespace measuring
