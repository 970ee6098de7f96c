// The skinned combo box.
#include "controls/SkinComboBox.h"

#include "controls/FittedText.h"
#include "controls/SkinBitmap.h"
#include "resources/MessageIds.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr QRgb kDisabledText = qRgb(172, 168, 153);

// The closed combo without its bitmap: a flat face with a drop arrow in the drop zone.
void PaintFlatCombo(QPainter& painter, const QRect& client, SkinBitmap::FlatLook look)
{
    SkinBitmap::PaintFlatFace(painter, client, look);
    const QRect zone(client.right() - CSkinComboBox::kDropZoneWidth + 1, client.top(),
        CSkinComboBox::kDropZoneWidth, client.height());
    painter.save();
    painter.setPen(QColor(150, 160, 185));
    painter.drawLine(zone.topLeft() + QPoint(0, 3), zone.bottomLeft() - QPoint(0, 3));
    QPainterPath arrow;
    const QPointF centre = QRectF(zone).center();
    arrow.moveTo(centre + QPointF(-4, -2));
    arrow.lineTo(centre + QPointF(4, -2));
    arrow.lineTo(centre + QPointF(0, 2.5));
    arrow.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(
        arrow, look == SkinBitmap::FlatLook::Disabled ? QColor(185, 185, 185) : QColor(40, 50, 70));
    painter.restore();
}

} // namespace

CSkinComboBox::CSkinComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setMouseTracking(true);
    // A selection by the user, with the mouse or the keys; a selection set by code is
    // not announced, as the parent made it itself. Qt also reports the user picking the
    // item that is already selected, which changes nothing and is not announced either:
    // the selection is noted as each input arrives (so whatever code set before counts)
    // and compared with the one picked.
    installEventFilter(this);
    QAbstractItemView* list = view(); // the popup, made now so its input can be watched
    for (QObject* popupPart : {static_cast<QObject*>(list), static_cast<QObject*>(list->viewport()),
             static_cast<QObject*>(list->parentWidget())}) {
        if (popupPart)
            popupPart->installEventFilter(this);
    }
    // Typing into an editable combo drops any hover or pressed look.
    connect(this, &QComboBox::editTextChanged, this, [this] { SetLook(kLookNormal); });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        SetLook(kLookNormal);
        if (index == indexBeforeInput_)
            return;
        indexBeforeInput_ = index;
        PostMessage(
            HandleOf(parentWidget()), WM_COMBO_SELCHANGED, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    });
}

bool CSkinComboBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // An editable combo's line edit picks items with Enter.
        if (watched == this) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (qobject_cast<QLineEdit*>(child))
                child->installEventFilter(this);
        }
        break;
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        indexBeforeInput_ = currentIndex();
        break;
    default:
        break;
    }
    return QComboBox::eventFilter(watched, event);
}

CSkinComboBox::~CSkinComboBox() = default;

void CSkinComboBox::SetBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled)
{
    bitmaps_[kNormal] = SkinBitmap::Load(normal);
    bitmaps_[kPressed] = SkinBitmap::Load(pressed);
    bitmaps_[kHover] = SkinBitmap::Load(hover);
    bitmaps_[kDisabled] = SkinBitmap::Load(disabled != 0 ? disabled : normal);
}

void CSkinComboBox::SetDrawText(BOOL draw)
{
    drawText_ = draw != 0;
}

void CSkinComboBox::SetTextCentered(BOOL centred)
{
    textCentred_ = centred != 0;
}

void CSkinComboBox::SetTextLimit(int characters)
{
    textLimit_ = characters;
}

void CSkinComboBox::SetElideMode(Qt::TextElideMode mode)
{
    elideMode_ = mode;
}

void CSkinComboBox::SetLook(Look look)
{
    look_ = look;
    update();
}

bool CSkinComboBox::InDropZone(const QPoint& point) const
{
    return rect().contains(point) && point.x() >= width() - kDropZoneWidth;
}

void CSkinComboBox::paintEvent(QPaintEvent*)
{
    // An editable combo's edit writes its text straight over the skin.
    if (QLineEdit* edit = lineEdit();
        edit && edit->palette().color(QPalette::Base) != Qt::transparent) {
        edit->setFrame(false);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        edit->setPalette(palette);
    }
    QPainter painter(this);
    const QRect client = rect();
    const QImage* bitmap = &bitmaps_[kDisabled];
    SkinBitmap::FlatLook flatLook = SkinBitmap::FlatLook::Disabled;
    if (isEnabled()) {
        switch (look_) {
        case kLookPressed:
            bitmap = &bitmaps_[kPressed];
            flatLook = SkinBitmap::FlatLook::Pressed;
            break;
        case kLookHover:
            bitmap = &bitmaps_[kHover];
            flatLook = SkinBitmap::FlatLook::Hover;
            break;
        default:
            bitmap = &bitmaps_[kNormal];
            flatLook = SkinBitmap::FlatLook::Normal;
            break;
        }
    }
    if (!bitmap->isNull())
        painter.drawImage(
            QRect(client.left(), client.top(), client.width() + 2, bitmap->height() + 2), *bitmap);
    else
        PaintFlatCombo(painter, client, flatLook);

    if (QLineEdit* edit = lineEdit()) {
        // The field scrolls a name longer than itself; the tooltip holds it whole.
        const QRect field = edit->contentsRect().marginsRemoved(edit->textMargins());
        ShowWholeTextInTip(*this, edit->text(),
            edit->fontMetrics().horizontalAdvance(edit->text()) > field.width() - 4);
    }
    if (!drawText_)
        return;
    const FittedText fitted = FitSelectedText();
    ShowWholeTextInTip(*this, currentText(), fitted.elided);
    painter.setFont(TextFont());
    painter.setPen(isEnabled() ? QColor(Qt::black) : QColor(kDisabledText));
    const Qt::Alignment across = textCentred_ ? Qt::AlignHCenter : Qt::AlignLeft;
    painter.drawText(TextRect(), across | Qt::AlignTop | Qt::TextSingleLine, fitted.shown);
}

QFont CSkinComboBox::TextFont() const
{
    return parentWidget() ? parentWidget()->font() : font();
}

QRect CSkinComboBox::TextRect() const
{
    const int left = textCentred_ ? 0 : 4;
    return QRect(left, 3, std::max(width() - kDropZoneWidth - left, 0), height() - 3);
}

FittedText CSkinComboBox::FitSelectedText() const
{
    const QString text = currentText();
    return FitText(
        QFontMetrics(TextFont()), text, TextRect().width(), elideMode_, std::max(textLimit_, 0));
}

QString CSkinComboBox::ShownText() const
{
    return FitSelectedText().shown;
}

void CSkinComboBox::showPopup()
{
    // Left to itself, the list of an editable combo is as narrow as the combo and cuts a
    // long name the user gave; the other lists already open as wide as they need.
    QAbstractItemView* list = view();
    int widest = list->sizeHintForColumn(modelColumn());
    if (list->verticalScrollBar()->isVisible() || count() > maxVisibleItems())
        widest += list->verticalScrollBar()->sizeHint().width();
    widest += 2 * list->frameWidth();
    if (const QScreen* shown = screen())
        widest = std::min(widest, shown->availableGeometry().width());
    list->setMinimumWidth(widest);
    QComboBox::showPopup();
}

void CSkinComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && InDropZone(event->position().toPoint()))
        SetLook(kLookPressed);
    QComboBox::mousePressEvent(event);
}

void CSkinComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetLook(kLookNormal);
    QComboBox::mouseReleaseEvent(event);
}

void CSkinComboBox::mouseMoveEvent(QMouseEvent* event)
{
    SetLook(InDropZone(event->position().toPoint()) ? kLookHover : kLookNormal);
    QComboBox::mouseMoveEvent(event);
}

void CSkinComboBox::leaveEvent(QEvent* event)
{
    // The opening list takes the pointer; the combo stays pressed until the release.
    if (look_ != kLookPressed || !view()->isVisible())
        SetLook(kLookNormal);
    QComboBox::leaveEvent(event);
}

void CSkinComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    SetLook(kLookNormal);
}

void CSkinComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Opening the list hands the focus to the popup; the combo keeps its pressed look.
    if (event->reason() != Qt::PopupFocusReason && !view()->isVisible())
        SetLook(kLookNormal);
}
