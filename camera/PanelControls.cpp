// Makes the skinned controls of a camera panel.
#include "camera/PanelControls.h"

#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"

#include <QLabel>

namespace camera {

QLabel* PanelControls::Label(int id, const QString& text, QRect place) const
{
    // Parented to the panel, which deletes it with itself. The other makers follow the same rule.
    auto* widget = new QLabel(text, panel_);
    // Find looks controls up by this decimal name. With a duplicate id, which control Find returns
    // is not defined.
    widget->setObjectName(QString::number(id));
    widget->setGeometry(place);
    // Lets the panel's skin bitmap show behind the text.
    widget->setAttribute(Qt::WA_TranslucentBackground);
    return widget;
}

CSkinButton* PanelControls::Button(int id, const QString& text, QRect place,
    ButtonBehaviour behaviour, const ButtonSkin& skin, int textMargin) const
{
    auto* widget = new CSkinButton(panel_, behaviour);
    // The id is set both as the control's dialog id and as its object name.
    widget->SetDlgCtrlID(id);
    widget->setObjectName(QString::number(id));
    widget->setText(text);
    widget->setGeometry(place);
    widget->SetBitmaps(
        skin.normal, skin.pressed, skin.hover, skin.disabled, 0, 0, 0, 0, textMargin);
    return widget;
}

CSkinSlider* PanelControls::Slider(
    int id, QPoint topLeft, int width, UINT channel, UINT activeChannel) const
{
    auto* slider = new CSkinSlider(panel_);
    slider->SetDlgCtrlID(id);
    slider->setObjectName(QString::number(id));
    slider->SetBitmapChannel(channel, activeChannel, 0, 0, 0, 0);
    slider->SetBitmapThumb(165, 165, 1, CSkinSlider::kColourAtPoint, 0, 0);
    slider->move(topLeft);
    // A width of 0 or less keeps the slider's own width. The height is never changed.
    if (width > 0)
        slider->resize(width, slider->height());
    return slider;
}

CSkinEdit* PanelControls::ValueText(int id, QRect place) const
{
    auto* edit = new CSkinEdit(panel_);
    edit->SetDlgCtrlID(id);
    edit->setObjectName(QString::number(id));
    edit->SetBitmaps(294, 295);
    edit->SetClickFocus(1, nullptr);
    edit->setGeometry(place);
    return edit;
}

QWidget* PanelControls::Find(int id) const
{
    // Only direct children of the panel are searched. An unknown id gives null.
    return panel_->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void PanelControls::Enable(std::initializer_list<int> ids, bool enable) const
{
    // Ids with no matching child are skipped silently.
    for (int id : ids)
        if (QWidget* widget = Find(id)) {
            // A skinned slider keeps its own enabled look besides the widget's state.
            if (auto* slider = dynamic_cast<CSkinSlider*>(widget))
                slider->Enable(enable ? 1 : 0);
            // Runs for every found control, after a slider's own Enable, so both states agree.
            widget->setEnabled(enable);
        }
}

} // namespace camera
