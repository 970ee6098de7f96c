// The Qt-free state of the skinned slider: range, position, the position/pixel formulas,
// dragging and the navigation keys.
#pragma once

#include <optional>

enum class SliderKey
{
    PageUp,
    PageDown,
    End,
    Home,
    Left,
    Up,
    Right,
    Down,
};

class SliderModel
{
public:
    // Stores the pair as given; the position is not re-clamped.
    void SetRange(int minimum, int maximum);
    // Clamped to the maximum first, then to the minimum, so the minimum wins when the
    // range is reversed.
    void SetPos(int position);
    // The channel width W and the thumb width T in pixels.
    void SetGeometry(int width, int thumbWidth);
    // The width W the thumb runs over: the channel's, unless the slider is shown narrower
    // than its channel, when the thumb keeps to what is shown so that its whole range stays
    // within reach.
    static int ScaleWidth(int channelWidth, int shownWidth);

    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    int Pos() const { return position_; }
    int PageStep() const { return pageStep_; }
    int Width() const { return width_; }
    int ThumbWidth() const { return thumbWidth_; }
    bool Dragging() const { return dragging_; }
    int DragOffset() const { return dragOffset_; }

    // The thumb centre of a position and the position of a thumb centre. An empty range
    // or a channel no wider than the thumb has no scale: every position sits at the left
    // end and every pixel means the minimum.
    int PosToPixel(int position) const;
    int PixelToPos(int pixel) const;

    // A left-button press at x starts a drag; near the thumb the grab point is kept,
    // elsewhere the thumb centre jumps to x. Returns the position to report as dragged,
    // if the thumb moved.
    std::optional<int> Press(int x);
    // A move during a drag; returns the new position when the thumb's pixel changed.
    std::optional<int> Move(int x);
    // Ends the drag; returns the position to report as released.
    int Release();
    // Ends a drag without a report (the slider was disabled).
    void CancelDrag() { dragging_ = false; }
    // Applies a navigation key; returns the (clamped) position to report.
    int Key(SliderKey key);

private:
    bool HasScale() const;

    int maximum_ = 100;
    int minimum_ = 0;
    int position_ = 0;
    int pageStep_ = 20;
    int width_ = 0;
    int thumbWidth_ = 0;
    int dragOffset_ = 0;
    bool dragging_ = false;
};
