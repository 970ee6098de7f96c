// Steps that scenarios of the live picture share.
#include "LiveSteps.h"

#include "CameraSteps.h"
#include "ModalLayer.h"
#include "Scenario.h"

#include "camera/LiveToolBarDlg.h"
#include "controls/AreaSelectDlg.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace scenario::steps {

namespace {

// How far in from the dragged rectangle the undimmed inside is measured, and how far out
// the dimmed outside: the tracker's frame and handles stand on the edge, and the band
// starts a few pixels right of and below where it was pressed.
constexpr int kFrameMargin = 8;
// Grey levels two measurements of the same pixels may differ by (rounding of the halving).
constexpr double kBrightnessTolerance = 3.0;

} // namespace

QString LiveToolBar(int id)
{
    return Input::Path(CLiveToolBarDlg::IDD, id);
}

QRect MiddleOfLivePicture(int percent)
{
    const QWidget* picture = LivePicture();
    if (picture == nullptr)
        return {};
    const QSize size(picture->width() * percent / 100, picture->height() * percent / 100);
    return QRect(
        QPoint((picture->width() - size.width()) / 2, (picture->height() - size.height()) / 2),
        size);
}

bool SelectLiveArea(QWidget* button, const QRect& area, AreaEnd end)
{
    QWidget* picture = LivePicture();
    if (picture == nullptr || button == nullptr)
        return false;
    const QImage before = ScreenPixels(picture);
    const QRect inside = area.adjusted(kFrameMargin, kFrameMargin, -kFrameMargin, -kFrameMargin);
    // The band of the picture left of the selection.
    const QRect outside(0, area.top(), area.left() - kFrameMargin, area.height());
    const double insideBefore = RegionBrightness(before, inside);
    const double outsideBefore = RegionBrightness(before, outside);

    return AnswerLayer(
        QString::number(CAreaSelectDlg::IDD), [button] { return Input::Click(button); },
        [&](QWidget& layer) {
            const auto at = [&](QPoint p) { return layer.mapFromGlobal(picture->mapToGlobal(p)); };
            if (!Input::Drag(&layer, at(area.topLeft()), at(area.bottomRight())))
                return false;
            const QWidget* ok
                = layer.findChild<QWidget*>(QString::number(CAreaSelectDlg::kOkButtonId));
            const auto shown = [&] {
                const QImage now = ScreenPixels(picture);
                return QStringLiteral("OK %1; inside %2 (was %3), outside %4 (was %5)")
                    .arg(ok != nullptr && ok->isVisible() ? "shown" : "hidden")
                    .arg(RegionBrightness(now, inside))
                    .arg(insideBefore)
                    .arg(RegionBrightness(now, outside))
                    .arg(outsideBefore);
            };
            if (!WaitUntil(
                    [&] {
                        const QImage now = ScreenPixels(picture);
                        return ok != nullptr && ok->isVisible()
                            && std::abs(RegionBrightness(now, inside) - insideBefore)
                            <= kBrightnessTolerance
                            && std::abs(RegionBrightness(now, outside) - outsideBefore / 2)
                            <= kBrightnessTolerance;
                    },
                    QStringLiteral("the dragged rectangle to show undimmed with OK under it"),
                    shown))
                return false;
            switch (end) {
            case AreaEnd::Enter:
                return Input::Key(Qt::Key_Return);
            case AreaEnd::DoubleClick:
                return Input::DoubleClick(&layer, at(area.center()));
            case AreaEnd::Escape:
                return Input::Key(Qt::Key_Escape) && Input::Key(Qt::Key_Escape);
            }
            return false;
        });
}

double RegionBrightness(const QImage& image, const QRect& region)
{
    return MeanBrightness(image.copy(region.intersected(image.rect())));
}

ColourMeans MeanColour(const QImage& image)
{
    ColourMeans means;
    if (image.isNull())
        return means;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            means.red += qRed(row[x]);
            means.green += qGreen(row[x]);
            means.blue += qBlue(row[x]);
        }
    }
    const double count = double(pixels.width()) * pixels.height();
    means.red /= count;
    means.green /= count;
    means.blue /= count;
    return means;
}

ColourMeans LiveColour()
{
    return MeanColour(ScreenPixels(LivePicture()));
}

QImage SteadyLivePicture()
{
    // The pixels never stand still: the sensor's noise is fresh in every frame (the more so
    // the larger the picture shows, as fewer sensor pixels fall into each screen pixel) and
    // the stage creeps. Automatic exposure and the colour gains move the picture as a whole,
    // so it has settled once its mean colour stays within a small part of a grey level of one
    // reference for several rounds; noise and creep move that mean by far less.
    constexpr int kSteadyRounds = 5;
    constexpr double kSteadyLevels = 0.25;
    const auto apart = [](const ColourMeans& a, const ColourMeans& b) {
        return std::max(
            {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
    };
    QImage now = ScreenPixels(LivePicture());
    ColourMeans reference = MeanColour(now);
    int steadyRounds = 0;
    double moved = 255.0;
    const bool steady = WaitUntil(
        [&] {
            now = ScreenPixels(LivePicture());
            const ColourMeans means = MeanColour(now);
            moved = apart(means, reference);
            if (moved < kSteadyLevels)
                return ++steadyRounds >= kSteadyRounds;
            reference = means;
            steadyRounds = 0;
            return false;
        },
        QStringLiteral("the live picture to settle"),
        [&] { return QStringLiteral("its mean colour moved by %1").arg(moved); });
    return steady ? now : QImage();
}

double PictureDistance(const QImage& first, const QImage& second)
{
    if (first.size() != second.size() || first.isNull())
        return 255.0;
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(rowA[x]) - qGray(rowB[x]));
    }
    return sum / (double(a.width()) * a.height());
}

} // namespace scenario::steps
