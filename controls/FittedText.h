// Texts drawn into a place of a given width: cut with an ellipsis where they do not fit,
// and the whole text in the control's tooltip meanwhile, so a long name is never clipped
// mid-glyph nor lost.
#pragma once

#include <QString>
#include <Qt>

class QFontMetrics;
class QWidget;

struct FittedText
{
    QString shown;
    bool elided = false;
};

// `text` as it fits into `width` pixels in the font of `metrics`; at most `maxCharacters`
// characters of it are kept (negative: no limit). The ellipsis stands where `mode` cuts: at
// the end, at the start, or in the middle, keeping both ends.
FittedText FitText(const QFontMetrics& metrics, const QString& text, int width,
    Qt::TextElideMode mode = Qt::ElideRight, int maxCharacters = -1);

// Shows the whole text of an elided caption in the widget's tooltip, and takes that tooltip
// away once the caption fits again. A tooltip the widget was given for another purpose
// stays as it was.
void ShowWholeTextInTip(QWidget& widget, const QString& whole, bool elided);
