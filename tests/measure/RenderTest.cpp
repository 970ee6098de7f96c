// Drawing every tool's unit at several zooms, into images that are also written out as
// PNG files (measure-shots/ under the test's working folder) to be looked at.
#include "platform/measure/MeasureRenderer.h"

#include "MeasureTestSupport.h"
#include "platform/measure/MeasurementsListWindow.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr int kCell = 120;
constexpr int kMargin = 10;

void Click(CVlMeasure& m, QPoint p)
{
    m.OnLButtonDown(p);
    m.OnLButtonUp(p);
}

// Cell (column, row) of the sheet, in picture pixels.
QPoint At(int column, int row, int x, int y)
{
    return {column * kCell + x, row * kCell + y};
}

// A specimen-like background: a soft grey gradient with a few darker blobs.
QImage Specimen(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(90, 96, 104));
    gradient.setColorAt(1, QColor(170, 176, 168));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 70, 80, 120));
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPointF((i * 97) % width, (i * 61) % height), 18.0 * (width / 500.0),
            14.0 * (width / 500.0));
    return image;
}

// Draws one unit of every tool through the mouse, picture pixels = screen pixels.
void DrawEveryTool(CVlMeasure& m, ScriptedPrompts& prompts)
{
    m.SetScale(1.0f);
    auto tool = [&](unsigned code) { ASSERT_TRUE(CVlMeasure::MenuItemEvent(code, &m)); };
    auto drag = [&](QPoint a, QPoint b) {
        m.OnLButtonDown(a);
        m.OnMouseMove(b);
        m.OnLButtonUp(b);
    };
    tool(2);
    drag(At(0, 0, 10, 60), At(0, 0, 110, 60));
    tool(3);
    drag(At(1, 0, 15, 20), At(1, 0, 75, 70));
    tool(4);
    drag(At(2, 0, 45, 50), At(2, 0, 75, 50));
    tool(5);
    Click(m, At(3, 0, 20, 50));
    Click(m, At(3, 0, 50, 20));
    Click(m, At(3, 0, 80, 50));
    tool(6);
    for (const QPoint p : {At(0, 1, 10, 20), At(0, 1, 90, 10), At(0, 1, 100, 80)})
        Click(m, p);
    m.OnLButtonDblClk(At(0, 1, 30, 90));
    tool(7);
    drag(At(1, 1, 100, 70), At(1, 1, 20, 70));
    Click(m, At(1, 1, 80, 15));
    tool(8);
    for (const QPoint p : {At(2, 1, 20, 30), At(2, 1, 60, 40), At(2, 1, 40, 80)})
        Click(m, p);
    m.OnLButtonDblClk(At(2, 1, 40, 80));
    tool(9);
    prompts.annotations = {std::string("Nucleus\n12 cells")};
    Click(m, At(3, 1, 10, 40));
    tool(18);
    Click(m, At(0, 2, 15, 80));
    Click(m, At(0, 2, 55, 30));
    Click(m, At(0, 2, 100, 55));
    tool(20);
    drag(At(1, 2, 10, 30), At(1, 2, 100, 20));
    Click(m, At(1, 2, 40, 80));
    tool(21);
    drag(At(2, 2, 20, 40), At(2, 2, 90, 60));
    tool(22);
    Click(m, At(3, 2, 45, 55));
    Click(m, At(3, 2, 60, 55));
    Click(m, At(3, 2, 85, 55));
    tool(23);
    drag(At(0, 3, 10, 90), At(0, 3, 100, 90));
    Click(m, At(0, 3, 60, 25));
    tool(24);
    Click(m, At(1, 3, 10, 90));
    Click(m, At(1, 3, 40, 30));
    Click(m, At(1, 3, 70, 80));
    m.OnLButtonDblClk(At(1, 3, 105, 20));
    tool(25);
    for (int c = 0; c < 5; ++c) {
        m.SetCompteursColor(static_cast<unsigned char>(c));
        Click(m, At(2, 3, 15 + 20 * c, 30 + (c % 2) * 25));
        Click(m, At(2, 3, 15 + 20 * c, 80));
    }
    // Selected rectangle (its handles show) and a polygon still being drawn.
    tool(10);
    Click(m, At(1, 0, 15, 45));
    tool(6);
    Click(m, At(3, 3, 20, 20));
    Click(m, At(3, 3, 90, 30));
    m.OnMouseMove(At(3, 3, 60, 95));
}

// Whether a pixel near `p` has the units' red.
bool RedNear(const QImage& image, QPointF p)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q(static_cast<int>(p.x()) + dx, static_cast<int>(p.y()) + dy);
            if (!image.rect().contains(q))
                continue;
            const QColor c = image.pixelColor(q);
            if (c.red() > 180 && c.green() < 110 && c.blue() < 110)
                return true;
        }
    return false;
}

QString ShotFolder()
{
    const QString folder = QDir::currentPath() + QStringLiteral("/measure-shots");
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TEST_F(MeasureFacadeTest, EveryToolDrawsAtZoomHalfOneAndFour)
{
    CVlMeasure m(nullptr);
    // Calibrated, so that the labels show a real unit.
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(0, &m));
    prompts.calibrations = {measure::CalibrationAnswer {"20x", 25.0, "\u00B5m"}};
    m.OnLButtonDown({0, 0});
    m.OnLButtonUp({100, 0});
    ASSERT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), 0.25f);
    DrawEveryTool(m, prompts);
    m.ScaleLine(1);

    // Every tool left exactly one unit of its kind.
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(13, &m));
    const QString list = m.MeasurementsList()->Text();
    for (const char* caption :
        {"\tLine\t", "\tRectangle\t", "\t2Point Circle\t", "\t3Point Circle\t", "\tPolygon\t",
            "\tAngle\t", "\tCount\tCount 3", "\tAnnotate\tNucleus", "\tArc\t", "\tParallel\t",
            "\tDiameter Circle\t", "\tConcentric Circle\t", "\tPerpendicular\t", "\tPolyline\t"})
        EXPECT_EQ(list.count(QString::fromUtf8(caption)), 1) << caption << "\n"
                                                             << list.toStdString();

    for (const float zoom : {0.5f, 1.0f, 4.0f}) {
        SCOPED_TRACE(zoom);
        const int side = static_cast<int>(4 * kCell * zoom) + 2 * kMargin;
        QImage image = Specimen(side, side);
        {
            QPainter painter(&image);
            m.SetScale(zoom);
            m.DrawAllUnit(&painter, QPoint(kMargin, kMargin));
        }
        ASSERT_TRUE(
            image.save(ShotFolder() + QStringLiteral("/tools-zoom-%1.png").arg(zoom, 0, 'f', 1)));
        // The line runs along y = 60 of the first cell: at a quarter of its length it is
        // clear of its label, wherever the zoom puts it.
        const QPointF onLine(kMargin + 35 * zoom, kMargin + 60 * zoom);
        EXPECT_TRUE(RedNear(image, onLine));
        EXPECT_FALSE(RedNear(image, onLine + QPointF(0, 8))) << "the line keeps its place";
        // The rectangle's left edge.
        EXPECT_TRUE(RedNear(image, QPointF(kMargin + (kCell + 15) * zoom, kMargin + 60 * zoom)));
    }

    // Select shows the handles of the unit it picked: here the rectangle's corners.
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(10, &m));
    m.SetScale(1.0f);
    Click(m, At(1, 0, 15, 45));
    QImage selected = Specimen(4 * kCell + 2 * kMargin, 4 * kCell + 2 * kMargin);
    {
        QPainter painter(&selected);
        m.DrawAllUnit(&painter, QPoint(kMargin, kMargin));
    }
    ASSERT_TRUE(selected.save(ShotFolder() + QStringLiteral("/select-zoom-1.png")));
    EXPECT_EQ(selected.pixelColor(kMargin + kCell + 75, kMargin + 70), QColor(Qt::white));

    // A capture draws the same units at zoom 1 from a snapshot, without the shape
    // still being drawn.
    QImage capture = Specimen(4 * kCell, 4 * kCell);
    {
        QPainter painter(&capture);
        m.DrawAllUnit(&painter, QPoint(0, 0), 1.0f);
    }
    ASSERT_TRUE(capture.save(ShotFolder() + QStringLiteral("/capture-zoom-1.png")));
    EXPECT_TRUE(RedNear(capture, QPointF(35, 60)));
}

TEST_F(MeasureFacadeTest, HiddenLayersAreNotDrawn)
{
    CVlMeasure m(nullptr);
    m.NewLayer(QStringLiteral("Layer01"));
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(2, &m));
    m.OnLButtonDown({10, 50});
    m.OnLButtonUp({190, 50});
    const auto render = [&] {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        m.SetScale(1.0f);
        m.DrawAllUnit(&painter, QPoint(0, 0));
        return image;
    };
    EXPECT_TRUE(RedNear(render(), QPointF(40, 50)));
    m.SetCurrentLayer(0);
    m.SetLayerVisible(1, 0);
    EXPECT_FALSE(RedNear(render(), QPointF(40, 50)));
}

TEST(ScaleBar, PicksARoundLengthNearTheTarget)
{
    using measure::ScaleBarLength;
    EXPECT_DOUBLE_EQ(ScaleBarLength(1.0, 1.0, 120), 100);
    EXPECT_DOUBLE_EQ(ScaleBarLength(0.25, 1.0, 120), 20) << "120 px of 0.25 um is 30 um";
    EXPECT_DOUBLE_EQ(ScaleBarLength(0.3, 4.0, 120), 10) << "9 um rounds to 10";
    EXPECT_DOUBLE_EQ(ScaleBarLength(1.0, 0.5, 120), 200);
    EXPECT_EQ(ScaleBarLength(0.0, 1.0, 120), 0);
}
