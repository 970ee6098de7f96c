// The horizontal bitmap slider of the panels.
#include "controls/SkinSlider.h"

#include "controls/SkinBitmap.h"
#include "resources/MessageIds.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CSkinSlider::CSkinSlider(QWidget* parent)
    : QWidget(parent)
{
    // Strong focus lets both Tab and a click give the slider the keyboard, which keyPressEvent
    // needs for the navigation keys.
    setFocusPolicy(Qt::StrongFocus);
    // The parent paints the panel behind; the channel draws over it, and a transparent
    // channel lets it show through without reading the screen back.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CSkinSlider::~CSkinSlider() = default;

QSize CSkinSlider::sizeHint() const
{
    // Without a channel bitmap the hint is a fixed 162 by 14.
    if (channel_.set)
        return channel_.normal.size();
    return {162, 14};
}

void CSkinSlider::SetRange(int minimum, int maximum, BOOL redraw)
{
    model_.SetRange(minimum, maximum);
    // The model keeps its position as it is, so a position outside the new range stays until the
    // next SetPos.
    if (redraw)
        update();
}

void CSkinSlider::SetPos(int position)
{
    model_.SetPos(position);
    update();
}

void CSkinSlider::Enable(BOOL enabled)
{
    enabled_ = enabled != 0;
    // The drag ends without a release message, since CancelDrag reports nothing.
    if (!enabled_ && model_.Dragging())
        model_.CancelDrag();
    update();
}

bool CSkinSlider::LoadElement(Element& element, UINT normal, UINT active, BOOL transparent,
    COLORREF transparentColour, int x, int y)
{
    // The element is reset first, so a failed load leaves it off; normal = 0 also leaves requested
    // false, which for the thumb means no thumb at all rather than the flat one.
    element = Element();
    if (normal == 0)
        return true;
    element.requested = true;
    auto prepare = [&](QImage image) {
        if (image.isNull() || !transparent)
            return image;
        QRgb key = 0;
        if (transparentColour == kColourAtPoint) {
            // A sample point outside the bitmap leaves the image without any transparency.
            if (!image.rect().contains(x, y))
                return image;
            key = image.pixel(x, y);
        } else {
            key = SkinBitmap::ToColor(transparentColour).rgb();
        }
        return SkinBitmap::WithTransparentColour(image, key);
    };
    QImage image = prepare(SkinBitmap::Load(normal));
    if (image.isNull())
        return false;
    if (active != 0) {
        QImage activeImage = prepare(SkinBitmap::Load(active));
        // An active bitmap that cannot be read fails the whole element, normal bitmap included.
        if (activeImage.isNull())
            return false;
        element.active = std::move(activeImage);
    }
    element.normal = std::move(image);
    element.set = true;
    return true;
}

BOOL CSkinSlider::SetBitmapChannel(
    UINT normal, UINT active, BOOL transparent, COLORREF transparentColour, int x, int y)
{
    const bool loaded = LoadElement(channel_, normal, active, transparent, transparentColour, x, y);
    // Only a loaded channel resizes the slider; the model is also updated directly, without
    // waiting for a resize event.
    if (channel_.set)
        resize(channel_.normal.size());
    UpdateGeometry();
    update();
    return loaded ? 1 : 0;
}

BOOL CSkinSlider::SetBitmapThumb(
    UINT normal, UINT active, BOOL transparent, COLORREF transparentColour, int x, int y)
{
    const bool loaded = LoadElement(thumb_, normal, active, transparent, transparentColour, x, y);
    UpdateGeometry();
    update();
    return loaded ? 1 : 0;
}

int CSkinSlider::EffectiveThumbWidth() const
{
    if (thumb_.set)
        return thumb_.normal.width();
    // A thumb that was asked for but did not load is drawn flat at 7 pixels; a thumb switched off
    // takes no width.
    return thumb_.requested ? kFallbackThumbWidth : 0;
}

void CSkinSlider::UpdateGeometry()
{
    // A panel may show the slider narrower than its channel; the thumb then keeps to the
    // part shown, or the top of the range would lie out of sight and out of reach.
    const int width = channel_.set ? SliderModel::ScaleWidth(channel_.normal.width(), this->width())
                                   : this->width();
    // For example, a 200-pixel channel shown 150 wide with a 7-pixel thumb gives the model W =
    // 150, so the thumb centre runs from pixel 3 to 146.
    model_.SetGeometry(width, EffectiveThumbWidth());
}

void CSkinSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateGeometry();
}

void CSkinSlider::Post(UINT message)
{
    // The message is posted, so the parent handles it later; lParam carries the position as it was
    // when posted.
    PostMessage(HandleOf(parentWidget()), message, static_cast<WPARAM>(GetDlgCtrlID()),
        static_cast<LPARAM>(model_.Pos()));
}

void CSkinSlider::mousePressEvent(QMouseEvent* event)
{
    if (!enabled_ || event->button() != Qt::LeftButton) {
        // Swallowed, not ignored: an ignored press would travel on to the panel and its
        // header, which fold on a click.
        event->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Press always starts the drag but reports only when the thumb's pixel changed, so a click on
    // the thumb's own centre posts nothing.
    if (model_.Press(static_cast<int>(event->position().x())))
        Post(WM_SKINSLIDER_DRAGGING);
    update();
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* event)
{
    // Moves after a swallowed press, or after the slider was disabled, never reach the model.
    if (!enabled_ || !model_.Dragging())
        return;
    if (model_.Move(static_cast<int>(event->position().x()))) {
        Post(WM_SKINSLIDER_DRAGGING);
        update();
    }
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!enabled_ || event->button() != Qt::LeftButton)
        return;
    // The release message goes out after each enabled left release, whether or not the thumb
    // moved.
    model_.Release();
    update();
    Post(WM_SKINSLIDER_RELEASED);
}

void CSkinSlider::keyPressEvent(QKeyEvent* event)
{
    if (!enabled_) {
        event->accept();
        return;
    }
    std::optional<SliderKey> key;
    switch (event->key()) {
    case Qt::Key_PageUp:
        key = SliderKey::PageUp;
        break;
    case Qt::Key_PageDown:
        key = SliderKey::PageDown;
        break;
    case Qt::Key_End:
        key = SliderKey::End;
        break;
    case Qt::Key_Home:
        key = SliderKey::Home;
        break;
    case Qt::Key_Left:
        key = SliderKey::Left;
        break;
    case Qt::Key_Up:
        key = SliderKey::Up;
        break;
    case Qt::Key_Right:
        key = SliderKey::Right;
        break;
    case Qt::Key_Down:
        key = SliderKey::Down;
        break;
    default:
        // Any other key goes to QWidget, which leaves it for the parent to handle.
        QWidget::keyPressEvent(event);
        return;
    }
    model_.Key(*key);
    update();
    // A key is reported as a release even when the position was already at its limit and did not
    // change.
    Post(WM_SKINSLIDER_RELEASED);
}

void CSkinSlider::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The flat thumb shows the focus, so it is repainted on every focus change.
    update();
}

void CSkinSlider::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CSkinSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int thumbCentre = model_.PosToPixel(model_.Pos());
    const int width = model_.Width();
    const int height = channel_.set ? channel_.normal.height() : this->height();

    if (channel_.set) {
        if (!channel_.active.isNull() && enabled_) {
            // The active channel covers the part left of the thumb centre and the normal one the
            // rest; with the centre at 60, pixels 0 to 59 come from the active bitmap.
            const int split = std::clamp(thumbCentre, 0, width);
            painter.drawImage(QPoint(split, 0), channel_.normal,
                QRect(split, 0, channel_.normal.width() - split, channel_.normal.height()));
            painter.drawImage(QPoint(0, 0), channel_.active,
                QRect(0, 0, std::min(split, channel_.active.width()), channel_.active.height()));
        } else {
            painter.drawImage(QPoint(0, 0), channel_.normal);
        }
    } else {
        // No channel bitmap: a flat groove, filled left of the thumb while enabled.
        const int grooveHeight = std::max(2, std::min(6, height / 2));
        const QRect groove(0, (height - grooveHeight) / 2, width, grooveHeight);
        painter.fillRect(groove, enabled_ ? QColor(150, 160, 185) : QColor(200, 200, 200));
        if (enabled_)
            painter.fillRect(QRect(groove.left(), groove.top(), std::clamp(thumbCentre, 0, width),
                                 groove.height()),
                QColor(70, 110, 190));
    }

    // A disabled slider draws only its channel or groove, never the thumb.
    if (!enabled_)
        return;
    const int thumbWidth = model_.ThumbWidth();
    // The thumb is centred on the position: a 7-pixel thumb at centre 3 starts at pixel 0.
    const int left = thumbCentre - thumbWidth / 2;
    if (thumb_.set) {
        const QImage& image
            = model_.Dragging() && !thumb_.active.isNull() ? thumb_.active : thumb_.normal;
        painter.drawImage(QPoint(left, 0), image);
    } else if (thumb_.requested) {
        SkinBitmap::PaintFlatFace(painter, QRect(left, 0, thumbWidth, height),
            model_.Dragging() ? SkinBitmap::FlatLook::Pressed
                : hasFocus()  ? SkinBitmap::FlatLook::Focus
                              : SkinBitmap::FlatLook::Normal);
    }
}
