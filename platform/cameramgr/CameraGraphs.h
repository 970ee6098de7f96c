// The graphs the camera panels show beside the live picture: the frame's histogram with
// the levels, and the sensor temperature over the last two minutes, drawn into the
// caller's painter inside the given rectangle.
#pragma once

#include "platform/ui/WinTypes.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class CxImage;
class QPainter;

// Counts per value of the blue, green and red channel.
using FrameHistogram = std::array<std::array<std::uint32_t, 256>, 3>;

// The histogram of every fourth pixel of every fourth row of a 24-bit frame: the curve's
// shape at a sixteenth of the cost.
FrameHistogram SampleHistogram(const CxImage& frame);

// The channels' curves, scaled to the tallest inner bin; `channel` 3 draws all three of a
// colour picture, 0..2 one of them. Grey pictures draw one grey curve.
void DrawHistogramCurves(
    QPainter& painter, const RECT& rect, const FrameHistogram& histogram, bool colour, int channel);
// The box around the histogram and dashed lines at the low and high levels.
void DrawHistogramLevels(QPainter& painter, const RECT& rect, int low, int high);

struct TemperatureGraph
{
    std::vector<std::pair<double, double>> history; // (seconds, celsius), oldest first
    double target = 0; // celsius
    int minimum = -30; // the scale's ends, celsius
    int maximum = 30;
};
// The box, the target as a dashed line and the history as a curve, newest at the right.
void DrawTemperatureGraph(QPainter& painter, const RECT& rect, const TemperatureGraph& graph);
