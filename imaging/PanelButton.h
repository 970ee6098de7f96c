// The push button every panel and dialog of the Image page uses: the shared button skin,
// its control id as the name tests and screenshots know it by.
#pragma once

#include <QRect>
#include <QString>

class CSkinButton;
class QWidget;

// The skin is drawn at its own size unless `stretch` spreads it over a wider button.
CSkinButton* MakePanelButton(
    QWidget* parent, int id, const QString& text, QRect geometry, bool stretch = false);
