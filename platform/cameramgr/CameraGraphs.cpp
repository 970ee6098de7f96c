// Histogram and temperature graphs of the camera panels.
#include "platform/cameramgr/CameraGraphs.h"

#include "platform/cameramgr/HistogramSampler.h"
#include "platform/imagekit/CxImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <algorithm>

// Rows are read at a stride of four, each starting GetEffWidth bytes after the last read row's
// predecessor, so padded rows are skipped correctly; a frame 10 rows high gives rows 0, 4 and 8.
FrameHistogram SampleHistogram(const CxImage& frame)
{
    HistogramSampler sampler;
    for (int y = 0; y < frame.GetHeight(); y += 4)
        sampler.AddRow(frame.GetBits() + std::size_t(y) * frame.GetEffWidth(), frame.GetWidth());
    return sampler.Result();
}

void DrawHistogramCurves(
    QPainter& painter, const RECT& rect, const FrameHistogram& histogram, bool colour, int channel)
{
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // A width or height of one would leave a zero span for the w - 1 and h - 1 scales below.
    if (w <= 1 || h <= 1)
        return;
    std::vector<int> channels;
    // A grey picture draws only index 1; any other channel than 3 is clamped, so 7 draws channel
    // 2.
    if (!colour)
        channels = {1};
    else if (channel == 3)
        channels = {0, 1, 2};
    else
        channels = {std::clamp(channel, 0, 2)};
    // Scale to the tallest inner bin: a clipped end would flatten everything else.
    std::uint32_t peak = 1;
    // The peak starts at 1, so the division below never divides by zero, even for an empty
    // histogram.
    for (int c : channels)
        for (int v = 1; v < 255; ++v)
            peak = std::max(peak, histogram[std::size_t(c)][std::size_t(v)]);
    const QColor colours[3] = {QColor(0, 0, 255), QColor(0, 160, 0), QColor(255, 0, 0)};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int c : channels) {
        QPainterPath path;
        for (int v = 0; v < 256; ++v) {
            // Values 0..255 spread over left..left+w-1; with w = 256 each value gets its own
            // column.
            const double x = rect.left + v * (w - 1) / 255.0;
            // End bins may exceed the peak, so their height is capped at the top row.
            const double y = rect.bottom - 1
                - std::min(1.0, double(histogram[std::size_t(c)][std::size_t(v)]) / peak) * (h - 1);
            if (v == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        // The colours follow the channel order blue, green, red.
        painter.setPen(QPen(colour ? colours[c] : QColor(70, 70, 70), 1.0));
        painter.drawPath(path);
    }
    painter.restore();
}

void DrawHistogramLevels(QPainter& painter, const RECT& rect, int low, int high)
{
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w <= 1 || h <= 1)
        return;
    painter.save();
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(rect.left, rect.top, w - 1, h - 1));
    painter.setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
    for (int level : {low, high}) {
        // Integer mapping: with w = 101, level 128 lands at left + 50 and 255 at right - 1.
        const int x = rect.left + level * (w - 1) / 255;
        painter.drawLine(x, rect.top, x, rect.bottom - 1);
    }
    painter.restore();
}

void DrawTemperatureGraph(QPainter& painter, const RECT& rect, const TemperatureGraph& graph)
{
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w <= 1 || h <= 1)
        return;
    // The scale extends five degrees past each end, so -30..30 spans -35..35.
    const double low = graph.minimum - 5.0, high = graph.maximum + 5.0;
    // The low end maps to the bottom row and the high end to the top row.
    auto yOf = [&](double t) { return rect.bottom - 1 - (t - low) / (high - low) * (h - 1); };
    painter.save();
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(rect.left, rect.top, w - 1, h - 1));
    painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
    painter.drawLine(
        QPointF(rect.left, yOf(graph.target)), QPointF(rect.right - 1, yOf(graph.target)));
    // A curve needs at least two points.
    if (graph.history.size() > 1) {
        // The last two minutes, one sample a second, newest at the right edge.
        const double span = 120.0;
        const double end = graph.history.back().first;
        QPainterPath path;
        bool first = true;
        for (const auto& [seconds, celsius] : graph.history) {
            if (seconds < end - span)
                continue;
            // The newest sample sits at right - 1; one sixty seconds older lands halfway across.
            const double x = rect.right - 1 - (end - seconds) / span * (w - 1);
            if (first)
                path.moveTo(x, yOf(celsius));
            else
                path.lineTo(x, yOf(celsius));
            first = false;
        }
        // This setting is undone by the restore below, leaving the caller's painter as it was.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(210, 40, 40), 1.5));
        painter.drawPath(path);
    }
    painter.restore();
}
