// The flat look of the skin: light cool-grey panels with black captions, dark caption bar
// and tool columns with light glyphs, one blue accent for hover, pressed and checked.
#include "resources/skin/SkinPainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace skin {
namespace {

// Unpacks a 0xRRGGBB value into an opaque colour, taking each 8-bit channel by shift and mask; for
// example 0x2E74C4 gives (46, 116, 196). Any bits above the low 24 are ignored.
QColor Rgb(std::uint32_t rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Panels: the controls' captions and labels are black, so the panels stay light.
const QColor kPanel(216, 220, 227);
// The lower end of the panel gradient; PaintBackground and the unraised tabs and slider colours
// build on it.
const QColor kPanelLow(204, 209, 217);
// Line colour shared by the panel background's bottom rows, edit borders and the tab strip
// outlines.
const QColor kPanelLine(150, 158, 170);
const QColor kPageTop(210, 215, 222);
const QColor kPageBottom(194, 200, 209);
// BackgroundOf fills tab strip bitmaps with this, so the area around and between the tabs matches
// what the control erases to.
const QColor kTabBack(199, 204, 211); // the tab control's own erase colour
const QColor kHeaderBar(195, 205, 227); // the collapsible header's bar colour
// Caption bar and tool columns carry white text and light glyphs.
const QColor kDarkTop(60, 67, 80);
const QColor kDarkBottom(42, 47, 58);
// The flat fill behind caption and tool buttons and the emblem, chosen in BackgroundOf, so a
// Normal dark button, which draws no face, blends into the bar.
const QColor kDarkMid(51, 57, 69);
const QColor kDarkHover(82, 92, 110);
// Glyph colour on dark buttons in the Normal state; hover and pressed switch to pure white.
const QColor kDarkInk(228, 232, 238);
const QColor kDarkDisabledInk(104, 111, 124);
// Faces.
const QColor kAccent(46, 116, 196);
const QColor kAccentDark(28, 82, 148);
const QColor kAccentLight(122, 172, 230);
const QColor kFaceTop(244, 246, 249);
const QColor kFaceBottom(222, 226, 233);
const QColor kBorder(128, 137, 151);
// Hover faces get a near-white gradient with a blue tint at the bottom, while Face gives them an
// accent border.
const QColor kHoverTop(252, 253, 255);
const QColor kHoverBottom(226, 235, 248);
const QColor kPressedTop(184, 205, 235);
const QColor kPressedBottom(208, 223, 244);
// Disabled faces are flat: Face sets both gradient stops to this colour.
const QColor kDisabledFace(229, 231, 234);
const QColor kDisabledBorder(187, 191, 198);
const QColor kDisabledInk(166, 171, 179);
// Default ink for glyphs on light faces in the Normal state, and for the logo text, the notice
// captions and the marker outline.
const QColor kInk(40, 46, 56);
const QColor kField(255, 255, 255);

// A zero accent means "use the default", so pure black can never be chosen as a bitmap's accent.
QColor AccentOf(const Bitmap& bitmap)
{
    return bitmap.accent != 0 ? Rgb(bitmap.accent) : kAccent;
}

// The image starts opaque and fully filled, so any pixel a painter leaves untouched shows the
// look's background colour from BackgroundOf.
QImage Blank(const Bitmap& bitmap, const QColor& fill)
{
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// The gradient runs from the rectangle's top edge to its bottom edge, so it is tied to that
// rectangle's own position and not to the image.
QLinearGradient Vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// A rounded face in one of the four states.
void Face(QPainter& p, const QRectF& r, State state, const QColor& accent, qreal radius)
{
    // Starts from the Normal colours; each other state overrides top, bottom and border in the
    // switch below.
    QColor top = kFaceTop, bottom = kFaceBottom, border = kBorder;
    switch (state) {
    case State::Normal:
        break;
    case State::Hover:
        top = kHoverTop, bottom = kHoverBottom, border = accent;
        break;
    case State::Pressed:
        // The pressed border is the accent with its brightness divided by 1.4, so it sits darker
        // than the hover border, which uses the plain accent.
        top = kPressedTop, bottom = kPressedBottom, border = accent.darker(140);
        break;
    case State::Disabled:
        top = bottom = kDisabledFace, border = kDisabledBorder;
        break;
    }
    // A 1-pixel pen on the half-pixel-inset rectangles callers pass lands on whole pixels, giving
    // a crisp antialiased outline.
    p.setPen(QPen(border, 1));
    p.setBrush(Vertical(r, top, bottom));
    p.drawRoundedRect(r, radius, radius);
    if (state == State::Pressed) {
        // A sunken top edge so the pressed face reads as pushed in.
        p.setPen(QPen(accent.darker(120), 1));
        // The line is inset by the corner radius at each end, so it stays on the straight part of
        // the top edge and never crosses the rounded corners.
        p.drawLine(
            QPointF(r.left() + radius, r.top() + 1), QPointF(r.right() - radius, r.top() + 1));
    }
}

// Hover and Pressed share one ink, the accent at 1/1.3 brightness; Normal falls out of the switch
// to kInk.
QColor InkOf(State state, const QColor& accent)
{
    switch (state) {
    case State::Hover:
    case State::Pressed:
        return accent.darker(130);
    case State::Disabled:
        return kDisabledInk;
    case State::Normal:
        break;
    }
    return kInk;
}

// Fills without outlining, so the painter's current pen has no effect on the triangle.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& fill)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.fillPath(path, fill);
}

// A circular arrow with its gap at the top; the head points the way of the turn.
void ArcArrow(QPainter& p, const QRectF& box, qreal pen, bool clockwise, const QColor& ink)
{
    // The circle is inset 20% on each side, 22% at the top and 18% at the bottom, which leaves
    // room above it for the head.
    const QRectF circle = box.adjusted(
        box.width() * 0.2, box.height() * 0.22, -box.width() * 0.2, -box.height() * 0.18);
    p.setPen(QPen(ink, pen, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt angles run counter-clockwise from three o'clock, in 1/16 degree.
    const qreal start = clockwise ? 60 : 120;
    // Clockwise starts at 60 degrees and sweeps -300 to end at 120; counter-clockwise starts at
    // 120 and sweeps +300 to end at 420, which is 60. Either way the 60-degree gap sits centred at
    // 90, the top.
    const qreal span = clockwise ? -300 : 300;
    p.drawArc(circle, int(start * 16), int(span * 16));
    // The end angle in radians; sin and cos of 420 equal those of 60, so the wrap-around needs no
    // reduction.
    const qreal end = (start + span) * M_PI / 180.0;
    const qreal r = circle.width() / 2;
    // The y term is subtracted because Qt's angles count upward while screen y grows downward.
    const QPointF at(
        circle.center().x() + r * std::cos(end), circle.center().y() - r * std::sin(end));
    // The tangent in screen coordinates, in the direction of travel.
    const QPointF dir = clockwise ? QPointF(std::sin(end), std::cos(end))
                                  : QPointF(-std::sin(end), -std::cos(end));
    // The perpendicular to the travel direction; the head's two base corners sit at plus and minus
    // one s along it.
    const QPointF normal(-dir.y(), dir.x());
    // The head is 17% of the box width: its tip is s ahead of the arc end and its base 0.4·s
    // behind, so a 20-pixel box gives a head 3.4 pixels long from the arc end and 6.8 pixels wide.
    const qreal s = box.width() * 0.17;
    Triangle(
        p, at + dir * s, at - dir * (s * 0.4) + normal * s, at - dir * (s * 0.4) - normal * s, ink);
}

void Magnifier(QPainter& p, const QRectF& box, qreal pen, const QColor& ink)
{
    // The lens is a circle 52% of the box width across, inset 14% from the top-left, which leaves
    // the lower-right corner for the handle.
    const qreal d = box.width() * 0.52;
    const QRectF lens(box.left() + box.width() * 0.14, box.top() + box.height() * 0.14, d, d);
    p.setPen(QPen(ink, pen));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(lens);
    p.setPen(QPen(ink, pen * 1.6, Qt::SolidLine, Qt::RoundCap));
    // The handle starts 0.36·d along each axis from the lens centre, about 0.51·d in all, so it
    // begins at the rim. It runs to 14% inside the bottom-right corner with a pen 1.6 times
    // thicker.
    p.drawLine(lens.center() + QPointF(d * 0.36, d * 0.36),
        QPointF(box.right() - box.width() * 0.14, box.bottom() - box.height() * 0.14));
}

// The measurement tool bar's icons, numbered as the bar lists its buttons.
void DrawMeasureIcon(QPainter& p, int index, const QRectF& box, const QColor& ink)
{
    const qreal w = box.width(), h = box.height();
    // Both helpers map fractions of the box to pixels, so each icon scales with whatever square
    // the caller passes.
    auto at = [&](qreal fx, qreal fy) { return QPointF(box.left() + w * fx, box.top() + h * fy); };
    auto frac = [&](qreal fx, qreal fy, qreal fw, qreal fh) {
        return QRectF(box.left() + w * fx, box.top() + h * fy, w * fw, h * fh);
    };
    p.setBrush(Qt::NoBrush);
    // Unlike DrawGlyph, the pen width here is a fixed 1.4 pixels whatever the box size.
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QFont font(QStringLiteral("Liberation Sans"));
    // The text icons' letters are 42% of the box height; with a 20-pixel box that is int(8.4),
    // which is 8 pixels.
    font.setPixelSize(int(h * 0.42));
    font.setBold(true);
    auto text = [&](const QString& s) {
        p.setFont(font);
        p.drawText(box, Qt::AlignCenter, s);
    };
    // Any index outside 0 to 24 draws nothing, leaving only the button face.
    switch (index) {
    case 0: // scale line
        p.drawLine(at(0.1, 0.6), at(0.9, 0.6));
        for (qreal x : {0.1, 0.5, 0.9})
            p.drawLine(at(x, 0.45), at(x, 0.75));
        break;
    case 1: // calibrate
        text(QStringLiteral("Cal"));
        break;
    case 2: // calibration table
        p.drawRect(frac(0.15, 0.2, 0.7, 0.6));
        p.drawLine(at(0.15, 0.4), at(0.85, 0.4));
        p.drawLine(at(0.15, 0.6), at(0.85, 0.6));
        p.drawLine(at(0.45, 0.2), at(0.45, 0.8));
        break;
    case 3: // decimals
        text(QStringLiteral(".00"));
        break;
    case 4: // measurements list
        for (qreal y : {0.25, 0.45, 0.65, 0.85})
            p.drawLine(at(0.2, y), at(0.8, y));
        break;
    case 5: // layers
        p.drawPolygon(QPolygonF({at(0.5, 0.15), at(0.9, 0.35), at(0.5, 0.55), at(0.1, 0.35)}));
        p.drawPolyline(QPolygonF({at(0.1, 0.55), at(0.5, 0.75), at(0.9, 0.55)}));
        break;
    case 6: // clear all
        p.drawLine(at(0.2, 0.2), at(0.8, 0.8));
        p.drawLine(at(0.8, 0.2), at(0.2, 0.8));
        break;
    case 7: // keep the tool
        p.drawRect(frac(0.25, 0.45, 0.5, 0.4));
        p.drawArc(frac(0.32, 0.15, 0.36, 0.5), 0, 180 * 16);
        break;
    case 8: // ruler cross
        p.drawLine(at(0.5, 0.1), at(0.5, 0.9));
        p.drawLine(at(0.1, 0.5), at(0.9, 0.5));
        for (qreal t : {0.25, 0.75}) {
            p.drawLine(at(t, 0.42), at(t, 0.58));
            p.drawLine(at(0.42, t), at(0.58, t));
        }
        break;
    case 9: // select
        // The brush is set for this case only and is still set when the switch ends; case 15 sets
        // it itself.
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({at(0.3, 0.15), at(0.3, 0.8), at(0.45, 0.65), at(0.6, 0.9),
            at(0.68, 0.85), at(0.55, 0.6), at(0.75, 0.6)}));
        break;
    case 10: // line
        p.drawLine(at(0.15, 0.8), at(0.85, 0.2));
        break;
    case 11: // parallel
        p.drawLine(at(0.1, 0.7), at(0.7, 0.2));
        p.drawLine(at(0.3, 0.85), at(0.9, 0.35));
        break;
    case 12: // perpendicular
        p.drawLine(at(0.15, 0.8), at(0.85, 0.8));
        p.drawLine(at(0.5, 0.15), at(0.5, 0.8));
        break;
    case 13: // rectangle
        p.drawRect(frac(0.15, 0.25, 0.7, 0.5));
        break;
    case 14: // two-point circle
        p.drawEllipse(frac(0.2, 0.2, 0.6, 0.6));
        p.drawLine(at(0.2, 0.5), at(0.8, 0.5));
        break;
    case 15: // three-point circle
        p.drawEllipse(frac(0.2, 0.2, 0.6, 0.6));
        p.setBrush(ink);
        for (const QPointF& q : {at(0.5, 0.2), at(0.24, 0.65), at(0.76, 0.65)})
            p.drawEllipse(q, 1.5, 1.5);
        break;
    case 16: // diameter circle
        p.drawEllipse(frac(0.2, 0.2, 0.6, 0.6));
        p.drawLine(at(0.29, 0.29), at(0.71, 0.71));
        break;
    case 17: // concentric circles
        p.drawEllipse(frac(0.15, 0.15, 0.7, 0.7));
        p.drawEllipse(frac(0.33, 0.33, 0.34, 0.34));
        break;
    case 18: // polyline
        p.drawPolyline(QPolygonF({at(0.1, 0.8), at(0.35, 0.3), at(0.6, 0.7), at(0.9, 0.2)}));
        break;
    case 19: // polygon
        p.drawPolygon(
            QPolygonF({at(0.2, 0.3), at(0.6, 0.15), at(0.85, 0.55), at(0.5, 0.85), at(0.15, 0.7)}));
        break;
    case 20: // arc
        p.drawArc(frac(0.15, 0.3, 0.7, 0.8), 20 * 16, 140 * 16);
        break;
    case 21: // angle
        p.drawPolyline(QPolygonF({at(0.85, 0.25), at(0.15, 0.8), at(0.9, 0.8)}));
        // The arc's box is centred on the angle's vertex at (0.3, 0.8), so the 40-degree sweep
        // marks the opening between the two lines.
        p.drawArc(frac(0.0, 0.5, 0.6, 0.6), 0, 40 * 16);
        break;
    case 22: // count
        text(QStringLiteral("+1"));
        break;
    case 23: // annotate
        text(QStringLiteral("T"));
        break;
    case 24: // delete a measurement
        p.drawLine(at(0.15, 0.8), at(0.55, 0.4));
        p.drawLine(at(0.55, 0.2), at(0.85, 0.5));
        p.drawLine(at(0.85, 0.2), at(0.55, 0.5));
        break;
    default:
        break;
    }
}

void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& ink)
{
    const qreal w = box.width(), h = box.height();
    // The pen is about a ninth of the smaller side, rounded, and never thinner than 1 pixel. A
    // 16-pixel box gives round(1.78), which is 2; an 8-pixel box gives round(0.89), which is 1.
    const qreal pen = std::max(1.0, std::round(std::min(w, h) / 9.0));
    auto at = [&](qreal fx, qreal fy) { return QPointF(box.left() + w * fx, box.top() + h * fy); };
    auto frac = [&](qreal fx, qreal fy, qreal fw, qreal fh) {
        return QRectF(box.left() + w * fx, box.top() + h * fy, w * fw, h * fh);
    };
    p.setBrush(Qt::NoBrush);
    // Square caps and mitre joins keep line ends and corners sharp; the close, check, undo and
    // save-as cases swap in round caps where they need them.
    p.setPen(QPen(ink, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    switch (glyph) {
    // These values draw no glyph: the levels marker paints its dark, light and middle fill itself,
    // and the notice uses the two file values to choose its picture.
    case Glyph::None:
    case Glyph::Dark:
    case Glyph::Light:
    case Glyph::Middle:
    case Glyph::RawFile:
    case Glyph::MissingFile:
        break;
    case Glyph::Minimise:
        p.drawLine(at(0.25, 0.72), at(0.75, 0.72));
        break;
    case Glyph::Maximise:
        p.drawRect(frac(0.25, 0.25, 0.5, 0.5));
        p.drawLine(at(0.25, 0.3), at(0.75, 0.3));
        break;
    case Glyph::Restore:
        p.drawRect(frac(0.22, 0.38, 0.42, 0.4));
        p.drawPolyline(QPolygonF(
            {at(0.38, 0.38), at(0.38, 0.22), at(0.8, 0.22), at(0.8, 0.6), at(0.64, 0.6)}));
        break;
    case Glyph::Close:
        p.setPen(QPen(ink, pen * 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(0.3, 0.3), at(0.7, 0.7));
        p.drawLine(at(0.7, 0.3), at(0.3, 0.7));
        break;
    case Glyph::Plus:
        p.drawLine(at(0.5, 0.28), at(0.5, 0.72));
        // Plus draws its vertical bar and then falls into Minus to add the shared horizontal bar.
        [[fallthrough]];
    case Glyph::Minus:
        p.drawLine(at(0.28, 0.5), at(0.72, 0.5));
        break;
    case Glyph::ArrowUp:
        Triangle(p, at(0.5, 0.2), at(0.78, 0.8), at(0.22, 0.8), ink);
        break;
    case Glyph::ArrowDown:
        Triangle(p, at(0.22, 0.2), at(0.78, 0.2), at(0.5, 0.8), ink);
        break;
    case Glyph::ArrowLeft:
        Triangle(p, at(0.68, 0.22), at(0.68, 0.78), at(0.3, 0.5), ink);
        break;
    case Glyph::ArrowRight:
        Triangle(p, at(0.32, 0.22), at(0.7, 0.5), at(0.32, 0.78), ink);
        break;
    case Glyph::Check:
        p.setPen(QPen(ink, pen * 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({at(0.24, 0.52), at(0.43, 0.72), at(0.78, 0.3)}));
        break;
    case Glyph::RotateRight:
        ArcArrow(p, box, pen, true, ink);
        break;
    case Glyph::RotateLeft:
        ArcArrow(p, box, pen, false, ink);
        break;
    case Glyph::ZoomIn:
    case Glyph::ZoomOut: {
        Magnifier(p, box, pen, ink);
        // This rectangle repeats the lens rectangle in Magnifier (14% inset, 52% across), so the
        // plus or minus lands on the lens centre.
        const QPointF c = frac(0.14, 0.14, 0.52, 0.52).center();
        const qreal a = w * 0.13;
        p.setPen(QPen(ink, pen));
        p.drawLine(c - QPointF(a, 0), c + QPointF(a, 0));
        if (glyph == Glyph::ZoomIn)
            p.drawLine(c - QPointF(0, a), c + QPointF(0, a));
        break;
    }
    case Glyph::ZoomActual: {
        QFont font(QStringLiteral("Liberation Sans"));
        // The label is 42% of the height but never below 6 pixels, so tiny boxes still get
        // readable text.
        font.setPixelSize(std::max(6, int(h * 0.42)));
        font.setBold(true);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case Glyph::ZoomFit: {
        // Corner brackets with arms 18% long at the 20% and 80% lines, plus a small centred
        // square.
        const qreal a = 0.2, b = 0.8, l = 0.18;
        p.drawPolyline(QPolygonF({at(a, a + l), at(a, a), at(a + l, a)}));
        p.drawPolyline(QPolygonF({at(b - l, a), at(b, a), at(b, a + l)}));
        p.drawPolyline(QPolygonF({at(b, b - l), at(b, b), at(b - l, b)}));
        p.drawPolyline(QPolygonF({at(a + l, b), at(a, b), at(a, b - l)}));
        p.drawRect(frac(0.38, 0.38, 0.24, 0.24));
        break;
    }
    case Glyph::Move: {
        p.drawLine(at(0.5, 0.26), at(0.5, 0.74));
        p.drawLine(at(0.26, 0.5), at(0.74, 0.5));
        const qreal s = 0.15;
        // The four arrow heads are 0.2 of the box deep and 0.3 wide, with tips 8% from each edge;
        // the shaft lines stop at 26% and 74%, where the heads take over.
        Triangle(p, at(0.5, 0.08), at(0.5 + s, 0.28), at(0.5 - s, 0.28), ink);
        Triangle(p, at(0.5, 0.92), at(0.5 - s, 0.72), at(0.5 + s, 0.72), ink);
        Triangle(p, at(0.08, 0.5), at(0.28, 0.5 - s), at(0.28, 0.5 + s), ink);
        Triangle(p, at(0.92, 0.5), at(0.72, 0.5 + s), at(0.72, 0.5 - s), ink);
        break;
    }
    case Glyph::Crop:
        p.drawPolyline(QPolygonF({at(0.32, 0.16), at(0.32, 0.68), at(0.84, 0.68)}));
        p.drawPolyline(QPolygonF({at(0.16, 0.32), at(0.68, 0.32), at(0.68, 0.84)}));
        break;
    case Glyph::Undo: {
        p.setPen(QPen(ink, pen, Qt::SolidLine, Qt::RoundCap));
        QPainterPath path;
        path.moveTo(at(0.3, 0.4));
        path.lineTo(at(0.6, 0.4));
        path.cubicTo(at(0.9, 0.4), at(0.9, 0.78), at(0.6, 0.78));
        path.lineTo(at(0.4, 0.78));
        p.drawPath(path);
        Triangle(p, at(0.16, 0.4), at(0.34, 0.26), at(0.34, 0.54), ink);
        break;
    }
    case Glyph::Delete:
        p.drawLine(at(0.22, 0.28), at(0.78, 0.28));
        p.drawLine(at(0.42, 0.2), at(0.58, 0.2));
        p.drawPolyline(QPolygonF({at(0.28, 0.34), at(0.32, 0.82), at(0.68, 0.82), at(0.72, 0.34)}));
        p.drawLine(at(0.44, 0.42), at(0.44, 0.72));
        p.drawLine(at(0.56, 0.42), at(0.56, 0.72));
        break;
    case Glyph::Print:
        p.drawRect(frac(0.32, 0.16, 0.36, 0.22));
        p.drawRect(frac(0.16, 0.38, 0.68, 0.32));
        // The paper sheet is filled solid, overlapping the lower part of the body outline drawn
        // above it.
        p.fillRect(frac(0.32, 0.6, 0.36, 0.26), ink);
        break;
    case Glyph::Open:
        p.drawPolyline(QPolygonF({at(0.16, 0.78), at(0.16, 0.26), at(0.38, 0.26), at(0.46, 0.34),
            at(0.76, 0.34), at(0.76, 0.46)}));
        p.drawPolygon(QPolygonF({at(0.16, 0.78), at(0.28, 0.46), at(0.88, 0.46), at(0.76, 0.78)}));
        break;
    case Glyph::Save:
    case Glyph::SaveAs:
        p.drawPolygon(QPolygonF(
            {at(0.18, 0.18), at(0.7, 0.18), at(0.82, 0.3), at(0.82, 0.82), at(0.18, 0.82)}));
        // A filled shutter at the top edge; the outlined label rectangle below is left open.
        p.fillRect(frac(0.32, 0.18, 0.3, 0.2), ink);
        p.drawRect(frac(0.3, 0.54, 0.4, 0.28));
        if (glyph == Glyph::SaveAs) {
            // Save-as adds a thicker diagonal stroke across the bottom-right corner of the same
            // disk outline.
            p.setPen(QPen(ink, pen * 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(at(0.58, 0.92), at(0.92, 0.58));
        }
        break;
    case Glyph::Lock:
        // The shackle is the top half of an ellipse, and the two short legs join it to the filled
        // body at 46%.
        p.drawArc(frac(0.3, 0.14, 0.4, 0.44), 0, 180 * 16);
        p.drawLine(at(0.3, 0.36), at(0.3, 0.46));
        p.drawLine(at(0.7, 0.36), at(0.7, 0.46));
        p.fillRect(frac(0.2, 0.46, 0.6, 0.4), ink);
        break;
    case Glyph::Play:
        Triangle(p, at(0.3, 0.2), at(0.8, 0.5), at(0.3, 0.8), ink);
        break;
    case Glyph::Stop:
        p.fillRect(frac(0.26, 0.26, 0.48, 0.48), ink);
        break;
    case Glyph::Record:
        // Filled with the brush only and no outline; the brush stays set after the case ends.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(box.center(), w * 0.26, h * 0.26);
        break;
    case Glyph::Camera:
        p.drawRoundedRect(frac(0.14, 0.3, 0.72, 0.5), 1.5, 1.5);
        p.fillRect(frac(0.34, 0.2, 0.26, 0.12), ink);
        p.drawEllipse(at(0.5, 0.55), w * 0.14, h * 0.14);
        break;
    case Glyph::FullScreen: {
        const qreal a = 0.16, b = 0.84, l = 0.22;
        p.drawPolyline(QPolygonF({at(a, a + l), at(a, a), at(a + l, a)}));
        p.drawPolyline(QPolygonF({at(b - l, a), at(b, a), at(b, a + l)}));
        p.drawPolyline(QPolygonF({at(b, b - l), at(b, b), at(b - l, b)}));
        p.drawPolyline(QPolygonF({at(a + l, b), at(a, b), at(a, b - l)}));
        p.drawLine(at(a, a), at(0.4, 0.4));
        p.drawLine(at(b, b), at(0.6, 0.6));
        break;
    }
    case Glyph::FlipHorizontal:
        p.drawLine(at(0.5, 0.12), at(0.5, 0.88));
        Triangle(p, at(0.1, 0.5), at(0.4, 0.2), at(0.4, 0.8), ink);
        // Left arrow filled, right arrow only outlined, because the brush is still NoBrush from
        // the top of the function.
        p.drawPolygon(QPolygonF({at(0.9, 0.5), at(0.6, 0.2), at(0.6, 0.8)}));
        break;
    case Glyph::FlipVertical:
        p.drawLine(at(0.12, 0.5), at(0.88, 0.5));
        Triangle(p, at(0.5, 0.1), at(0.8, 0.4), at(0.2, 0.4), ink);
        p.drawPolygon(QPolygonF({at(0.5, 0.9), at(0.8, 0.6), at(0.2, 0.6)}));
        break;
    case Glyph::Compare:
        p.drawRect(frac(0.14, 0.24, 0.72, 0.52));
        // The left half of the frame is filled to show a before-and-after split.
        p.fillRect(frac(0.14, 0.24, 0.36, 0.52), ink);
        break;
    case Glyph::Background:
        p.drawRect(frac(0.18, 0.18, 0.64, 0.64));
        Triangle(p, at(0.18, 0.18), at(0.82, 0.18), at(0.18, 0.82), ink);
        break;
    }
}

void PaintBackground(QImage& image, const Bitmap& bitmap)
{
    QPainter p(&image);
    const QRectF r = image.rect();
    // Looks not listed keep the plain fill from Blank.
    switch (bitmap.look) {
    case Look::PageBackground:
        p.fillRect(r, Vertical(r, kPageTop, kPageBottom));
        break;
    case Look::PanelBackground:
        // The panel header lets only the bottom rows of this picture show, as a line.
        p.fillRect(r, Vertical(r, kPanel, kPanelLow));
        // Only the bottom 3 rows are the line colour; the rest is the panel gradient.
        p.fillRect(QRectF(0, r.height() - 3, r.width(), 3), kPanelLine);
        break;
    case Look::ToolBackground:
        p.fillRect(r, Vertical(r, kDarkTop, kDarkBottom));
        // A darker 1-pixel column on the left edge separates the tool column from what lies beside
        // it.
        p.fillRect(QRectF(0, 0, 1, r.height()), kDarkBottom.darker(130));
        break;
    case Look::TitleBackground:
        p.fillRect(r, Vertical(r, kDarkTop, kDarkBottom));
        // The 2-pixel bottom line uses the default accent, not the bitmap's own accent.
        p.fillRect(QRectF(0, r.height() - 2, r.width(), 2), kAccent);
        break;
    default:
        break;
    }
}

// A glyph on the dark caption bar or a tool column: flat until hovered or pressed.
void PaintDarkButton(QImage& image, const Bitmap& bitmap)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel hover and pressed outlines land on whole pixels inside
    // the image.
    const QRectF r = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor accent = AccentOf(bitmap);
    QColor ink = kDarkInk;
    // Normal and Disabled draw no face at all; only the ink changes, so the kDarkMid fill shows
    // through.
    switch (bitmap.state) {
    case State::Normal:
        break;
    case State::Hover:
        p.setPen(QPen(kDarkHover.lighter(130), 1));
        p.setBrush(kDarkHover);
        p.drawRoundedRect(r, 2, 2);
        ink = Qt::white;
        break;
    case State::Pressed:
        p.setPen(QPen(accent.darker(140), 1));
        p.setBrush(accent);
        p.drawRoundedRect(r, 2, 2);
        ink = Qt::white;
        break;
    case State::Disabled:
        ink = kDarkDisabledInk;
        break;
    }
    // Tool buttons get 2 pixels of padding around the glyph, caption buttons 1, which makes
    // caption glyphs slightly larger in the same size of bitmap.
    const qreal inset = bitmap.look == Look::ToolButton ? 2.0 : 1.0;
    DrawGlyph(p, bitmap.glyph, QRectF(image.rect()).adjusted(inset, inset, -inset, -inset), ink);
}

void PaintCheck(QImage& image, const Bitmap& bitmap, bool round)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor accent = AccentOf(bitmap);
    // The Pressed state is what marks the box as checked; Hover looks the same as Normal here.
    const bool checked = bitmap.state == State::Pressed;
    const bool disabled = bitmap.state == State::Disabled;
    // Border and fill are chosen by priority: disabled first, then checked, then the plain field.
    p.setPen(QPen(disabled ? kDisabledBorder : checked ? accent.darker(130) : kBorder, 1));
    p.setBrush(disabled ? kDisabledFace : checked ? accent : kField);
    if (round)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, 2, 2);
    if (!checked)
        return;
    if (round) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // A radio button's mark is a white dot with a radius of 20% of the circle's size, drawn
        // without an outline.
        p.drawEllipse(r.center(), r.width() * 0.2, r.height() * 0.2);
    } else {
        // A square box's mark is the check glyph, drawn in white across the whole inset rectangle.
        DrawGlyph(p, Glyph::Check, r, Qt::white);
    }
}

void PaintCombo(QImage& image, const Bitmap& bitmap)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AccentOf(bitmap);
    const bool disabled = bitmap.state == State::Disabled;
    const QRectF field = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Both Hover and Pressed take the accent border; only the drop zone's fill tells them apart
    // below.
    QColor border = disabled ? kDisabledBorder : bitmap.state == State::Normal ? kBorder : accent;
    p.setPen(QPen(border, 1));
    p.setBrush(disabled ? kDisabledFace : kField);
    p.drawRoundedRect(field, 2, 2);
    // The drop zone is the rightmost 20 pixels, where the control switches its looks.
    const qreal zoneLeft = image.width() - 20;
    // The zone starts half a pixel into those 20 pixels and is 18 wide and h-3 tall, so it stays
    // inside the border. A 120-pixel-wide image gives a zone from x 100.5 to 118.5.
    const QRectF zone(zoneLeft + 0.5, 1.5, 18, image.height() - 3);
    p.setPen(Qt::NoPen);
    switch (bitmap.state) {
    case State::Normal:
        p.setBrush(Vertical(zone, kFaceTop, kFaceBottom));
        break;
    case State::Hover:
        p.setBrush(Vertical(zone, kHoverTop, kHoverBottom));
        break;
    case State::Pressed:
        p.setBrush(Vertical(zone, kPressedTop, kPressedBottom));
        break;
    case State::Disabled:
        p.setBrush(kDisabledFace);
        break;
    }
    p.drawRect(zone);
    p.setPen(QPen(border, 1));
    // The divider between text field and drop zone is drawn at zoneLeft + 0.5, so it fills exactly
    // one pixel column.
    p.drawLine(QPointF(zoneLeft + 0.5, 1), QPointF(zoneLeft + 0.5, image.height() - 1));
    const qreal s = 4;
    // Pressed moves the arrow down 1 pixel so it appears pushed.
    const QPointF c = zone.center() + QPointF(0, bitmap.state == State::Pressed ? 1 : 0);
    // The arrow is 8 pixels wide, from 2 pixels above the centre to 3 below.
    Triangle(p, c + QPointF(-s, -s / 2), c + QPointF(s, -s / 2), c + QPointF(0, s / 2 + 1),
        InkOf(bitmap.state, accent));
}

void PaintEdit(QImage& image, const Bitmap& bitmap)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool disabled = bitmap.state == State::Disabled;
    const QRectF r = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(disabled ? kDisabledBorder : kPanelLine, 1));
    // Only the disabled state changes the look; Hover and Pressed draw exactly like Normal and
    // ignore the accent.
    p.setBrush(disabled ? QColor(233, 235, 238) : kField);
    p.drawRoundedRect(r, 2, 2);
    if (!disabled) {
        p.setPen(QPen(QColor(226, 229, 234), 1));
        // A faint inner line just under the top border, skipped when disabled.
        p.drawLine(QPointF(2, 1.5), QPointF(image.width() - 2, 1.5));
    }
}

void PaintTabStrip(QImage& image, const Bitmap& bitmap)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The strip is always split into three equal tabs; the bitmap's index chooses the raised one.
    // A 240-pixel-wide strip gives 80-pixel tabs, and index 1 rises from x 80.5 to 159.5.
    const int tabs = 3;
    const qreal tabWidth = qreal(image.width()) / tabs;
    const qreal h = image.height();
    p.setPen(QPen(kPanelLine, 1));
    p.drawLine(QPointF(0, h - 0.5), QPointF(image.width(), h - 0.5));
    for (int i = 0; i < tabs; ++i) {
        // The raised tab is skipped here and drawn last, so it overlaps its neighbours.
        if (i == bitmap.index)
            continue;
        // Lowered tabs start 4.5 pixels down and are a full h tall, so their bottoms run past the
        // image and only their rounded tops show.
        const QRectF r(i * tabWidth + 1.5, 4.5, tabWidth - 3, h);
        p.setPen(QPen(kPanelLine, 1));
        p.setBrush(Vertical(r, QColor(214, 218, 225), kPanelLow));
        p.drawRoundedRect(r, 3, 3);
    }
    // The raised tab rises above the others and opens into the page below it.
    const QRectF raised(bitmap.index * tabWidth + 0.5, 0.5, tabWidth - 1, h + 4);
    p.setPen(QPen(kPanelLine, 1));
    p.setBrush(Vertical(raised, QColor(248, 250, 252), kPanel));
    p.drawRoundedRect(raised, 3, 3);
    // A 2.5-pixel accent stripe across the top of the raised tab, inset 2 pixels from each side to
    // clear the rounded corners.
    p.fillRect(QRectF(raised.left() + 2, 0.5, raised.width() - 4, 2.5), AccentOf(bitmap));
}

void PaintSliderChannel(QImage& image, const Bitmap& bitmap, bool active)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal mid = image.height() / 2.0;
    // A 5-pixel groove centred vertically, spanning the full width less half a pixel at each end.
    const QRectF groove(0.5, mid - 2.5, image.width() - 1, 5);
    const QColor accent = AccentOf(bitmap);
    p.setPen(QPen(active ? accent.darker(140) : kBorder, 1));
    p.setBrush(active ? Vertical(groove, kAccentLight, accent)
                      : Vertical(groove, QColor(160, 167, 178), QColor(186, 192, 201)));
    p.drawRoundedRect(groove, 2, 2);
    p.setPen(QPen(QColor(238, 241, 245), 1));
    p.drawLine(QPointF(2, mid + 3.5), QPointF(image.width() - 2, mid + 3.5));
}

// Pixel by pixel so the key colour stays exact at the corners and nowhere else.
void PaintThumb(QImage& image, const Bitmap& bitmap)
{
    const QColor accent = AccentOf(bitmap);
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Only the four corner pixels are skipped, so they keep the kPanel fill from Blank.
            const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
            if (corner)
                continue; // keeps the background, which is the key colour
            const bool edge = x == 0 || x == w - 1 || y == 0 || y == h - 1;
            // The outer ring is the accent at 1/1.5 brightness, and the middle column (x equal to
            // w/2) is a lighter highlight. An 11-pixel-wide thumb highlights column 5.
            QColor c
                = edge ? accent.darker(150) : (x == w / 2 ? kAccentLight.lighter(115) : accent);
            // The top third of the interior is brightened a further 12%.
            if (!edge && y < h / 3)
                c = c.lighter(112);
            image.setPixelColor(x, y, c);
        }
    }
}

void PaintLevelsTrack(QImage& image)
{
    const int w = image.width(), h = image.height();
    const QColor frame(96, 104, 116);
    for (int x = 0; x < w; ++x) {
        // The grey ramp runs across the inner columns, from 0 at x=1 to 255 at x=w-2. With w=10,
        // column 8 gives 7·255/7, which is 255. Widths of 3 or less give 0, and the clamp keeps
        // every value between 0 and 255.
        const int v = w > 3 ? (x - 1) * 255 / (w - 3) : 0;
        const QColor c = (x == 0 || x == w - 1)
            ? frame
            : QColor(std::clamp(v, 0, 255), std::clamp(v, 0, 255), std::clamp(v, 0, 255));
        for (int y = 0; y < h; ++y)
            image.setPixelColor(x, y, (y == 0 || y == h - 1) ? frame : c);
    }
}

void PaintMarker(QImage& image, const Bitmap& bitmap)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Dark and Light pick near-black and near-white; any other glyph value gives mid grey.
    const QColor fill = bitmap.glyph == Glyph::Dark ? QColor(24, 24, 24)
        : bitmap.glyph == Glyph::Light              ? QColor(252, 252, 252)
                                                    : QColor(128, 128, 128);
    const qreal w = image.width(), h = image.height();
    QPainterPath path;
    // Apex at the top centre and base along the bottom row, with half-pixel offsets so the 1-pixel
    // outline falls on whole pixels.
    path.moveTo(w / 2, 0.5);
    path.lineTo(w - 0.5, h - 0.5);
    path.lineTo(0.5, h - 0.5);
    path.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(fill);
    p.drawPath(path);
}

void PaintHueBar(QImage& image)
{
    const int w = image.width();
    for (int x = 0; x < w; ++x) {
        // Hue is x/w, so the last column reaches (w-1)/w and the bar never wraps back round to the
        // first column's red.
        const QColor c = QColor::fromHsvF(float(x) / float(w), 0.85f, 0.95f);
        for (int y = 0; y < image.height(); ++y)
            image.setPixelColor(x, y, c);
    }
}

void PaintEmblem(QPainter& p, const QRectF& box)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The radius is half the box width less 1.5, so the 1-pixel outline stays inside the box. Only
    // the width is used, so a non-square box still gets a circle.
    const qreal r = box.width() / 2 - 1.5;
    const QPointF c = box.center();
    p.setPen(QPen(kAccent.darker(130), 1));
    p.setBrush(kAccent);
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(20, 26, 36));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r * 0.6, r * 0.6);
    // A translucent white highlight up and to the left, blended over the dark inner disc since the
    // image has no alpha of its own.
    p.setBrush(QColor(255, 255, 255, 190));
    p.drawEllipse(c + QPointF(-r * 0.22, -r * 0.22), r * 0.16, r * 0.16);
    // The tail that turns the lens into a Q.
    p.setPen(QPen(kAccentLight, std::max(1.5, r * 0.22), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(r * 0.45, r * 0.45), c + QPointF(r * 0.95, r * 0.95));
}

void PaintLogo(QImage& image)
{
    QPainter p(&image);
    // The emblem is a square 8 pixels less than the height, placed 4 pixels in from the top and
    // left.
    const qreal side = image.height() - 8;
    PaintEmblem(p, QRectF(4, 4, side, side));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(int(image.height() * 0.46));
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    // The text box starts 10 pixels after the emblem's side and is w-side-12 wide, leaving about 2
    // pixels of margin on the right.
    p.drawText(QRectF(side + 10, 0, image.width() - side - 12, image.height()),
        Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Varrek"));
}

void PaintNotice(QImage& image, const Bitmap& bitmap)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = image.width(), h = image.height();
    p.setPen(QPen(QColor(190, 195, 202), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    // A sheet with a folded corner.
    const QRectF sheet(w / 2 - 28, h * 0.14, 56, 70);
    QPainterPath path;
    path.moveTo(sheet.topLeft());
    path.lineTo(sheet.right() - 14, sheet.top());
    path.lineTo(sheet.right(), sheet.top() + 14);
    path.lineTo(sheet.bottomRight());
    path.lineTo(sheet.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(kBorder, 1.5));
    p.setBrush(kField);
    p.drawPath(path);
    // The fold is drawn as a separate polyline over the path, marking the crease inside the cut
    // corner.
    p.drawPolyline(QPolygonF({QPointF(sheet.right() - 14, sheet.top()),
        QPointF(sheet.right() - 14, sheet.top() + 14), QPointF(sheet.right(), sheet.top() + 14)}));
    QFont font(QStringLiteral("Liberation Sans"));
    QString caption;
    // RawFile gets the label and caption for a raw file; any other glyph gets the red cross and
    // the caption for a missing file.
    if (bitmap.glyph == Glyph::RawFile) {
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kAccent);
        p.drawText(sheet.adjusted(0, 14, 0, 0), Qt::AlignCenter, QStringLiteral("RAW"));
        caption = QStringLiteral("Camera raw file");
    } else {
        p.setPen(QPen(QColor(200, 60, 60), 4, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = sheet.center() + QPointF(0, 6);
        p.drawLine(c + QPointF(-12, -12), c + QPointF(12, 12));
        p.drawLine(c + QPointF(12, -12), c + QPointF(-12, 12));
        caption = QStringLiteral("File does not exist");
    }
    font.setBold(false);
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(kInk);
    // The caption sits in a 28-pixel band 8 pixels under the sheet, 4 pixels in from each side.
    p.drawText(QRectF(4, sheet.bottom() + 8, w - 8, 28), Qt::AlignCenter, caption);
}

QColor BackgroundOf(const Bitmap& bitmap)
{
    // This colour shows wherever a painter leaves pixels untouched; the background looks repaint
    // every pixel, so for them it is hidden.
    switch (bitmap.look) {
    case Look::TitleButton:
    case Look::ToolButton:
    case Look::Emblem:
        return kDarkMid;
    case Look::TabStrip:
        return kTabBack;
    case Look::HeaderToggle:
        return kHeaderBar;
    case Look::Notice:
        return QColor(238, 240, 243);
    default:
        return kPanel;
    }
}

} // namespace

QImage Paint(const Bitmap& bitmap)
{
    // Every bitmap first gets its look's background from BackgroundOf, and the switch below then
    // draws over it.
    QImage image = Blank(bitmap, BackgroundOf(bitmap));
    switch (bitmap.look) {
    case Look::PageBackground:
    case Look::PanelBackground:
    case Look::ToolBackground:
    case Look::TitleBackground:
        PaintBackground(image, bitmap);
        break;
    case Look::PushButton: {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Push buttons use the full image with a 3-pixel corner radius.
        Face(p, QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5), bitmap.state, AccentOf(bitmap),
            3);
        break;
    }
    case Look::TitleButton:
    case Look::ToolButton:
        PaintDarkButton(image, bitmap);
        break;
    case Look::CheckBox:
        PaintCheck(image, bitmap, false);
        break;
    case Look::RadioButton:
        PaintCheck(image, bitmap, true);
        break;
    case Look::HeaderToggle:
    case Look::SpinButton: {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const bool header = bitmap.look == Look::HeaderToggle;
        // Header toggles are inset 1.5 pixels with radius 2, spin buttons 0.5 with radius 1.5, so
        // a header toggle's face sits one pixel clear of the image edge.
        const QRectF r = QRectF(image.rect())
                             .adjusted(header ? 1.5 : 0.5, header ? 1.5 : 0.5, header ? -1.5 : -0.5,
                                 header ? -1.5 : -0.5);
        const QColor accent = AccentOf(bitmap);
        Face(p, r, bitmap.state, accent, header ? 2 : 1.5);
        const QColor ink
            = bitmap.glyph == Glyph::Check ? accent.darker(120) : InkOf(bitmap.state, accent);
        DrawGlyph(p, bitmap.glyph, r, ink);
        break;
    }
    case Look::ComboBox:
        PaintCombo(image, bitmap);
        break;
    case Look::Edit:
        PaintEdit(image, bitmap);
        break;
    case Look::TabStrip:
        PaintTabStrip(image, bitmap);
        break;
    case Look::SliderChannel:
    case Look::SliderActive:
        PaintSliderChannel(image, bitmap, bitmap.look == Look::SliderActive);
        break;
    case Look::SliderThumb:
        PaintThumb(image, bitmap);
        break;
    case Look::LevelsTrack:
        PaintLevelsTrack(image);
        break;
    case Look::LevelsMarker:
        PaintMarker(image, bitmap);
        break;
    case Look::HueBar:
        PaintHueBar(image);
        break;
    case Look::Emblem: {
        QPainter p(&image);
        PaintEmblem(p, image.rect());
        break;
    }
    case Look::Logo:
        PaintLogo(image);
        break;
    case Look::Notice:
        PaintNotice(image, bitmap);
        break;
    case Look::IconButton:
    case Look::CaptionIconButton: {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor accent = AccentOf(bitmap);
        Face(p, r, bitmap.state, accent, 3);
        // Coloured glyphs (play, record) keep their colour unless disabled.
        const QColor ink = bitmap.state == State::Disabled ? kDisabledInk
            : bitmap.accent != 0                           ? accent
                                                           : InkOf(bitmap.state, accent);
        const qreal side = std::min(r.width(), r.height());
        // IconButton centres a square glyph box. CaptionIconButton puts the box 3 pixels from the
        // left edge, leaving the rest of the face empty.
        const QRectF box = bitmap.look == Look::IconButton
            ? QRectF(r.center() - QPointF(side / 2, side / 2), QSizeF(side, side))
            : QRectF(r.left() + 3, r.top(), side, side);
        const qreal shift = bitmap.state == State::Pressed ? 1 : 0;
        // Pressed shifts the glyph 1 pixel right and down, and a further 1-pixel inset keeps it
        // off the face's border.
        DrawGlyph(p, bitmap.glyph, box.translated(shift, shift).adjusted(1, 1, -1, -1), ink);
        break;
    }
    case Look::Mark: {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Marks have no face: the glyph covers the whole image in kInk on the panel colour.
        DrawGlyph(p, bitmap.glyph, image.rect(), kInk);
        break;
    }
    case Look::MeasureButton: {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor accent = AccentOf(bitmap);
        Face(p, r, bitmap.state, accent, 3);
        const QColor ink
            = bitmap.state == State::Disabled ? kDisabledInk : InkOf(bitmap.state, accent);
        // The icon box is the smaller side less 4 pixels, centred, and the bitmap's index selects
        // which measurement icon is drawn.
        const qreal side = std::min(r.width(), r.height()) - 4;
        const qreal shift = bitmap.state == State::Pressed ? 1 : 0;
        const QRectF box(r.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        DrawMeasureIcon(p, bitmap.index, box.translated(shift, shift), ink);
        break;
    }
    case Look::Separator:
        // Row 0 is the line colour and every lower row a near-white, so the separator reads as a
        // line with a light edge beneath it.
        for (int x = 0; x < image.width(); ++x) {
            image.setPixelColor(x, 0, kPanelLine);
            for (int y = 1; y < image.height(); ++y)
                image.setPixelColor(x, y, QColor(244, 246, 249));
        }
        break;
    }
    // The image is returned as three bytes per pixel with no alpha.
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace skin
