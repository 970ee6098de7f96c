// The measurement library's object as the picture engine owns it: the library's object
// plus the window the measurements currently belong to.
#pragma once

#include "platform/measure/VlMeasure.h"

class CVlMeasureHolder : public CVlMeasure
{
public:
    // Measurement window modes.
    static constexpr int kLiveOverlay = 0;
    static constexpr int kPictureView = 1;

    explicit CVlMeasureHolder(QWidget* view)
        : CVlMeasure(view)
    { }
    ~CVlMeasureHolder() override = default;

    int GetMode() const { return mode_; }
    void SetMode(int mode) { mode_ = mode; }

private:
    int mode_ = kPictureView;
};
