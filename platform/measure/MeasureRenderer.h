// Draws the measurement units, counting marks, the shape being drawn and the scale bar
// with QPainter at any zoom. Works from a snapshot only, so the camera's capture thread
// can draw into its own image while the user keeps measuring.
#pragma once

#include "platform/measure/Calibration.h"
#include "platform/measure/MeasureDocument.h"
#include "platform/measure/ToolMachine.h"

#include <QColor>
#include <QPointF>
#include <memory>
#include <optional>

class QPainter;

namespace measure {

struct RenderState
{
    std::shared_ptr<const MeasureDocument> document;
    Calibration calibration = PixelCalibration();
    int decimals = kDefaultDecimals;
    bool scaleLine = false;
    std::optional<Preview> preview; // drawn on the user's window only
    std::optional<UnitRef> selected;
};

// The colour of counting class 0..4.
QColor CounterClassColor(int classIndex);

// `origin` is where the picture's top-left corner lies in the painter's coordinates,
// `scale` how many painter pixels one picture pixel covers. Lines and labels keep
// their size on screen whatever the scale.
void DrawMeasurements(QPainter& painter, const RenderState& state, QPointF origin, double scale);

// The length the scale bar shows: 1, 2 or 5 times a power of ten, in the calibrated
// unit, as near as possible to `targetScreenPixels` long at that scale.
double ScaleBarLength(double perPixel, double scale, double targetScreenPixels);

} // namespace measure
