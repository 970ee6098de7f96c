// A rectangle tracker whose moves and resizes stay inside a bounds rectangle: hit
// testing, handle placement and a tracking state machine fed with mouse events.
// Qt-free; the owner window draws it and forwards the events.
#pragma once

#include "platform/ui/WinTypes.h"

struct TrackerPoint
{
    int x = 0;
    int y = 0;
    bool operator==(const TrackerPoint&) const = default;
};

struct TrackerRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
    bool Contains(TrackerPoint p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    TrackerRect Normalized() const;
    TrackerRect Inflated(int by) const { return {left - by, top - by, right + by, bottom + by}; }
    bool operator==(const TrackerRect&) const = default;
};

class CBoundedTracker
{
public:
    // Style flags.
    static constexpr UINT solidLine = 1;
    static constexpr UINT dottedLine = 2;
    static constexpr UINT hatchedBorder = 4;
    static constexpr UINT resizeInside = 8;
    static constexpr UINT resizeOutside = 16;
    static constexpr UINT hatchInside = 32;
    static constexpr UINT handlesCentred = 0x40; // handles straddle the frame

    // Hit codes.
    static constexpr int hitNothing = -1;
    static constexpr int hitTopLeft = 0;
    static constexpr int hitTopRight = 1;
    static constexpr int hitBottomRight = 2;
    static constexpr int hitBottomLeft = 3;
    static constexpr int hitTop = 4;
    static constexpr int hitRight = 5;
    static constexpr int hitBottom = 6;
    static constexpr int hitLeft = 7;
    static constexpr int hitMiddle = 8;

    static constexpr int kDefaultHandleSize = 4;

    CBoundedTracker() = default;
    virtual ~CBoundedTracker() = default;

    UINT m_nStyle = 0;
    TrackerRect m_rect;
    int m_sizeMinX = 2 * kDefaultHandleSize;
    int m_sizeMinY = 2 * kDefaultHandleSize;
    int m_nHandleSize = kDefaultHandleSize;

    void SetColor(COLORREF colour) { colour_ = colour; }
    COLORREF GetColor() const { return colour_; }
    void SetBounds(const TrackerRect& bounds) { bounds_ = bounds; }
    const TrackerRect& GetBounds() const { return bounds_; }

    // The rectangle including its frame and handles.
    TrackerRect GetTrueRect() const;
    // Which handles exist: the corners always, the edge midpoints when there is room.
    virtual UINT GetHandleMask() const;
    virtual int GetHandleSize() const { return m_nHandleSize; }
    // Handle `hit` (0..7) of the normalised rectangle.
    TrackerRect GetHandleRect(int hit) const;
    // Hit code of a point: the code of the rectangle's own handle there, which on an
    // inverted rectangle differs from the handle it looks like on screen.
    int HitTest(TrackerPoint point) const;
    // The code of the handle as seen on screen, for choosing its cursor.
    int NormalizeHit(int hit) const;

    // Tracking, driven by the owner's mouse and key events. Begin refuses (false) when
    // the point hits nothing or a track is already running.
    bool TrackBegin(TrackerPoint point, bool allowInvert);
    bool IsTracking() const { return tracking_; }
    // The pointer moved while the button is held.
    void TrackMove(TrackerPoint point);
    // The button was released at `point`: the last move, then the end. A press released
    // without any move between leaves the rectangle. Returns whether it changed.
    bool TrackEnd(TrackerPoint point);
    // Escape or the right button: the rectangle returns to where it was; false.
    bool TrackCancel();

    // The minimum-size rule applied after each tracked move of an edge.
    virtual void AdjustRect(int hit, TrackerRect& rect) const;
    virtual void OnChangedRect(const TrackerRect&) { }

private:
    int HitTestHandles(TrackerPoint point) const;
    // Sets the tracked edges from the pointer inside the bounds; whether the rectangle
    // changed.
    bool FollowPointer(TrackerPoint point);

    COLORREF colour_ = 0x0000FF; // RGB(255, 0, 0)
    TrackerRect bounds_;

    bool tracking_ = false;
    bool allowInvert_ = false;
    bool moved_ = false;
    int trackHit_ = hitNothing;
    TrackerRect saved_;
    int width_ = 0;
    int height_ = 0;
    int offsetX_ = 0; // press point minus the moved x edge
    int offsetY_ = 0;
};
