// The Image page's push button.
#include "imaging/PanelButton.h"

#include "controls/SkinButton.h"

CSkinButton* MakePanelButton(
    QWidget* parent, int id, const QString& text, QRect geometry, bool stretch)
{
    auto* button = new CSkinButton(parent);
    button->SetDlgCtrlID(id);
    // The object name is the id as decimal text, so a findChild lookup by QString::number(id)
    // finds this button.
    button->setObjectName(QString::number(id));
    button->setText(text);
    button->setGeometry(geometry);
    // Only one flag argument depends on stretch, 1 or 0; the skin image ids are the same for every
    // panel button.
    button->SetBitmaps(194, 196, 195, 197, 0, 0, stretch ? 1 : 0, 0, 4);
    return button;
}
