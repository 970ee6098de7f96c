// The shared widget of the levels and range sliders: a bitmap track with markers hanging
// below it that the user drags; the parent hears of every drag move.
#pragma once

#include "controls/LevelMarkerModel.h"
#include "platform/ui/MessageWindow.h"

#include <QImage>
#include <QWidget>

class QLabel;

class LevelMarkerSlider : public QWidget, public MessageWindow
{
public:
    ~LevelMarkerSlider() override;

    // Sets the range 0..maximum (the minimum is always 0) and resets the values without
    // moving the markers; callers follow with SetLowHigh (and SetMid).
    void SetRange(int minimum, int maximum);
    // Ignored when low > high; otherwise clamps both to the range and moves the markers.
    void SetLowHigh(int low, int high);
    int GetLow() const { return model_.Low(); }
    int GetHigh() const { return model_.High(); }

    LevelMarker GetDragMarker() const { return dragMarker_; }
    // The track's rectangle in the slider's coordinates.
    QRect GetTrackRect() const;
    // A marker's rectangle in the slider's coordinates (empty for an absent marker).
    QRect GetMarkerRect(LevelMarker marker) const;

protected:
    struct ChildIds
    {
        int track, low, high, mid; // mid 0: no mid marker
    };
    LevelMarkerSlider(UINT changeMessage, ChildIds ids);

    // Builds the slider as a visible child of parent over the given rectangle (in the
    // parent's coordinates). FALSE without a parent or when every bitmap id is 0. A
    // bitmap that cannot be read is replaced by a flat picture of a fitting size.
    BOOL CreateSlider(QWidget* parent, int left, int top, int right, int bottom, UINT id,
        UINT trackBitmap, UINT lowBitmap, UINT highBitmap, UINT midBitmap);
    void SetMidValue(int mid);
    const LevelMarkerModel& Model() const { return model_; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* MakeStatic(int id, const QImage& image, QPoint topLeft);
    QLabel* StaticOf(LevelMarker marker) const;
    void PlaceMarker(LevelMarker marker, int value);

    const UINT changeMessage_;
    const ChildIds ids_;
    QLabel* track_ = nullptr;
    QLabel* low_ = nullptr;
    QLabel* high_ = nullptr;
    QLabel* mid_ = nullptr;
    LevelMarker dragMarker_ = LevelMarker::None;
    LevelMarkerModel model_;
    QImage background_;
};
