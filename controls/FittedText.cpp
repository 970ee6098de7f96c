// Texts fitted to their place.
#include "controls/FittedText.h"

#include <QFontMetrics>
#include <QVariant>
#include <QWidget>

namespace {

// Marks a tooltip set here, so a tooltip of the widget's own is never taken away.
constexpr const char* kElidedTipProperty = "qmElidedTip";

constexpr QChar kEllipsis(0x2026);

} // namespace

FittedText FitText(const QFontMetrics& metrics, const QString& text, int width,
    Qt::TextElideMode mode, int maxCharacters)
{
    QString shown = text;
    if (maxCharacters >= 0 && text.size() > maxCharacters) {
        switch (mode) {
        case Qt::ElideLeft:
            shown = kEllipsis + text.right(maxCharacters);
            break;
        case Qt::ElideMiddle: {
            const int head = (maxCharacters + 1) / 2;
            shown = text.left(head) + kEllipsis + text.right(maxCharacters - head);
            break;
        }
        default:
            shown = text.left(maxCharacters) + kEllipsis;
            break;
        }
    }
    // Cut further by width from the whole text: a part that is wider than the limit's cut
    // is never chosen then, and the ellipsis stays where the mode puts it.
    if (metrics.horizontalAdvance(shown) > width)
        shown = metrics.elidedText(text, mode, std::max(width, 0));
    return {shown, shown != text};
}

void ShowWholeTextInTip(QWidget& widget, const QString& whole, bool elided)
{
    const bool ours = widget.property(kElidedTipProperty).toBool();
    if (!ours && !widget.toolTip().isEmpty())
        return;
    if (elided) {
        if (widget.toolTip() != whole)
            widget.setToolTip(whole);
        widget.setProperty(kElidedTipProperty, true);
    } else if (ours) {
        widget.setToolTip(QString());
        widget.setProperty(kElidedTipProperty, false);
    }
}
