// The push button every panel and dialog of the Image page uses: the shared button skin,
// its control id as the name tests and screenshots know it by.
#pragma once

#include <QRect>
#include <QString>

class CSkinButton;
class QWidget;

CSkinButton* MakePanelButton(QWidget* parent, int id, const QString& text, QRect geometry);
