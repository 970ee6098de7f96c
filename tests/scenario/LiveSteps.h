// Steps that scenarios of the live picture share: the live tool bar's buttons, the area
// selection over the live picture, and what the live picture shows (its brightness and
// colour by region, its pixels mirrored).
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace scenario::steps {

// The object path of the live tool bar's control `id`.
QString LiveToolBar(int id);

// The part of the live picture's drawing surface around its middle, `percent` of its width
// and height, in the surface's own coordinates.
QRect MiddleOfLivePicture(int percent);

// How the area selection over the live picture is ended.
enum class AreaEnd
{
    Enter,
    DoubleClick, // inside the selection
    Escape, // twice: the first clears the selection, the second closes
};

// Presses `button`, which opens the area selection over the live picture, drags the
// rectangle `area` (in the drawing surface's coordinates) with the mouse and ends the
// selection with `end`. On the way it checks what the user sees: the dragged rectangle
// shows the picture as it was, the rest of it dimmed, with the OK button under it.
[[nodiscard]] bool SelectLiveArea(QWidget* button, const QRect& area, AreaEnd end);

// The mean grey level of `image` within `region`.
double RegionBrightness(const QImage& image, const QRect& region);

// The mean red, green and blue of an image.
struct ColourMeans
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};
ColourMeans MeanColour(const QImage& image);
ColourMeans LiveColour();

// The live picture once automatic exposure and colour have settled: its mean colour keeps
// still over several rounds (its pixels never do, with the sensor's noise and the creeping
// stage). A null image, with the test failed, when it never settles.
QImage SteadyLivePicture();

// How far apart two pictures of one size are: the mean difference of their grey levels.
double PictureDistance(const QImage& first, const QImage& second);

} // namespace scenario::steps
