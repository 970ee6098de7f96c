// Hit testing, handle layout and bounded tracking of the selection rectangle.
#include "controls/BoundedTracker.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Where a handle sits: which edges give its corner, whether it is centred along an
// axis, and which way it is pushed off the edge (-1 means it lies before the edge).
struct HandleInfo
{
    bool useRightX;
    bool useBottomY;
    int centerX;
    int centerY;
    int handleX;
    int handleY;
    int invertX; // the handle that takes this one's place when the rectangle is mirrored
    int invertY;
};

constexpr HandleInfo kHandles[8] = {
    {false, false, 0, 0, 0, 0, 1, 3}, // top left
    {true, false, 0, 0, -1, 0, 0, 2}, // top right
    {true, true, 0, 0, -1, -1, 3, 1}, // bottom right
    {false, true, 0, 0, 0, -1, 2, 0}, // bottom left
    {false, false, 1, 0, 0, 0, 4, 6}, // top
    {true, false, 0, 1, -1, 0, 7, 5}, // right
    {false, true, 1, 0, 0, -1, 6, 4}, // bottom
    {false, false, 0, 1, 0, 0, 5, 7}, // left
};

// Which edges of the rectangle a handle drags.
struct ModifiedEdges
{
    int TrackerRect::*x;
    int TrackerRect::*y;
};

ModifiedEdges EdgesOf(int hit)
{
    switch (hit) {
    case CBoundedTracker::hitTopLeft:
    case CBoundedTracker::hitMiddle:
        return {&TrackerRect::left, &TrackerRect::top};
    case CBoundedTracker::hitTopRight:
        return {&TrackerRect::right, &TrackerRect::top};
    case CBoundedTracker::hitBottomRight:
        return {&TrackerRect::right, &TrackerRect::bottom};
    case CBoundedTracker::hitBottomLeft:
        return {&TrackerRect::left, &TrackerRect::bottom};
    case CBoundedTracker::hitTop:
        return {nullptr, &TrackerRect::top};
    case CBoundedTracker::hitRight:
        return {&TrackerRect::right, nullptr};
    case CBoundedTracker::hitBottom:
        return {nullptr, &TrackerRect::bottom};
    case CBoundedTracker::hitLeft:
        return {&TrackerRect::left, nullptr};
    default:
        return {nullptr, nullptr};
    }
}

} // namespace

TrackerRect TrackerRect::Normalized() const
{
    return {
        std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

TrackerRect CBoundedTracker::GetTrueRect() const
{
    int inflateBy = 0;
    if (m_nStyle & (resizeOutside | hatchedBorder))
        inflateBy += GetHandleSize() - 1;
    if (m_nStyle & (solidLine | dottedLine))
        ++inflateBy;
    return m_rect.Normalized().Inflated(inflateBy);
}

UINT CBoundedTracker::GetHandleMask() const
{
    UINT mask = 0x0F;
    const int room = GetHandleSize() * 3;
    if (std::abs(m_rect.Width()) - room > 4)
        mask |= 0x50;
    if (std::abs(m_rect.Height()) - room > 4)
        mask |= 0xA0;
    return mask;
}

int CBoundedTracker::NormalizeHit(int hit) const
{
    if (hit < 0 || hit >= hitMiddle)
        return hit;
    if (m_rect.Width() < 0)
        hit = kHandles[hit].invertX;
    if (m_rect.Height() < 0)
        hit = kHandles[hit].invertY;
    return hit;
}

TrackerRect CBoundedTracker::GetHandleRect(int hit) const
{
    TrackerRect outer = m_rect.Normalized();
    if (m_nStyle & (solidLine | dottedLine))
        outer = outer.Inflated(1);
    // The rectangle was normalised, so the handle must be too.
    hit = NormalizeHit(hit);
    const int size = GetHandleSize();
    if (m_nStyle & resizeOutside) {
        outer = outer.Inflated((m_nStyle & handlesCentred) ? size - size / 2 - 1 : size - 1);
    }
    const HandleInfo& info = kHandles[hit];
    TrackerRect handle;
    handle.left = (info.useRightX ? outer.right : outer.left) + size * info.handleX
        + info.centerX * (outer.Width() - size) / 2;
    handle.top = (info.useBottomY ? outer.bottom : outer.top) + size * info.handleY
        + info.centerY * (outer.Height() - size) / 2;
    handle.right = handle.left + size;
    handle.bottom = handle.top + size;
    return handle;
}

int CBoundedTracker::HitTestHandles(TrackerPoint point) const
{
    if (!GetTrueRect().Contains(point))
        return hitNothing;
    const UINT mask = GetHandleMask();
    for (int hit = 0; hit < 8; ++hit) {
        if ((mask & (1u << hit)) && GetHandleRect(hit).Contains(point))
            return hit;
    }
    if (!(m_nStyle & hatchedBorder)) {
        TrackerRect body = m_rect.Normalized();
        if (m_nStyle & (dottedLine | solidLine))
            body = body.Inflated(1);
        if (!body.Contains(point))
            return hitNothing; // between the handles, outside the frame
    }
    return hitMiddle;
}

// The code is the rectangle's own: on an inverted rectangle the handle seen at the top
// left may be its right edge's, and that is the edge a drag from there moves.
int CBoundedTracker::HitTest(TrackerPoint point) const
{
    return HitTestHandles(point);
}

bool CBoundedTracker::TrackBegin(TrackerPoint point, bool allowInvert)
{
    if (tracking_)
        return false;
    const int hit = HitTestHandles(point);
    if (hit < 0)
        return false;
    tracking_ = true;
    allowInvert_ = allowInvert;
    moved_ = false;
    trackHit_ = hit;
    saved_ = m_rect;
    width_ = m_rect.Width();
    height_ = m_rect.Height();
    const ModifiedEdges edges = EdgesOf(hit);
    offsetX_ = edges.x ? point.x - m_rect.*edges.x : 0;
    offsetY_ = edges.y ? point.y - m_rect.*edges.y : 0;
    return true;
}

void CBoundedTracker::TrackMove(TrackerPoint point)
{
    if (tracking_ && FollowPointer(point))
        moved_ = true;
}

bool CBoundedTracker::FollowPointer(TrackerPoint point)
{
    const TrackerRect before = m_rect;
    const ModifiedEdges edges = EdgesOf(trackHit_);
    if (edges.x)
        m_rect.*edges.x = point.x - offsetX_;
    if (edges.y)
        m_rect.*edges.y = point.y - offsetY_;

    if (trackHit_ == hitMiddle) {
        // Keep the size; stop at the bounds.
        m_rect.left = std::min(std::max(m_rect.left, bounds_.left), bounds_.right - width_);
        m_rect.top = std::min(std::max(m_rect.top, bounds_.top), bounds_.bottom - height_);
        m_rect.right = m_rect.left + width_;
        m_rect.bottom = m_rect.top + height_;
    } else {
        if (edges.x)
            m_rect.*edges.x
                = std::clamp(m_rect.*edges.x, bounds_.left, std::max(bounds_.left, bounds_.right));
        if (edges.y)
            m_rect.*edges.y
                = std::clamp(m_rect.*edges.y, bounds_.top, std::max(bounds_.top, bounds_.bottom));
    }
    AdjustRect(trackHit_, m_rect);
    if (m_rect == before)
        return false;
    OnChangedRect(m_rect);
    return true;
}

bool CBoundedTracker::TrackEnd(TrackerPoint point)
{
    if (!tracking_)
        return false;
    // The release point counts only after a move: a press let go without one is a click.
    FollowPointer(point);
    tracking_ = false;
    if (!moved_)
        m_rect = saved_;
    return m_rect != saved_;
}

bool CBoundedTracker::TrackCancel()
{
    if (!tracking_)
        return false;
    tracking_ = false;
    m_rect = saved_;
    return false;
}

void CBoundedTracker::AdjustRect(int hit, TrackerRect& rect) const
{
    if (hit == hitMiddle)
        return;
    const ModifiedEdges edges = EdgesOf(hit);
    // Too narrow: the dragged edge is pushed back to the minimum from the other edge,
    // on the side it lies on.
    auto enforce
        = [&](int TrackerRect::*moved, int TrackerRect::*low, int TrackerRect::*high, int minimum) {
              const int size = rect.*high - rect.*low;
              const int absolute = allowInvert_ ? std::abs(size) : size;
              if (absolute >= minimum)
                  return;
              const int direction = absolute != 0 ? size / absolute : 1;
              if (moved == low)
                  rect.*low = rect.*high - direction * minimum;
              else
                  rect.*high = rect.*low + direction * minimum;
          };
    if (edges.x)
        enforce(edges.x, &TrackerRect::left, &TrackerRect::right, m_sizeMinX);
    if (edges.y)
        enforce(edges.y, &TrackerRect::top, &TrackerRect::bottom, m_sizeMinY);
}
