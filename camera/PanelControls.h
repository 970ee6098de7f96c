// Makes the skinned controls of a camera panel: each named by its id (the object name is
// the id in decimal, so tests and the panel find it again), placed and skinned in one call.
#pragma once

#include "controls/SkinButtonLogic.h"
#include "platform/ui/WinTypes.h"

#include <QRect>
#include <QString>

class CSkinButton;
class CSkinEdit;
class CSkinSlider;
class QLabel;
class QWidget;

namespace camera {

// The skin bitmaps of a button: normal, pressed, hover, disabled.
struct ButtonSkin
{
    UINT normal, pressed, hover, disabled;
};
inline constexpr ButtonSkin kCheckSkin {180, 179, 0, 181};
inline constexpr ButtonSkin kRadioSkin {183, 182, 0, 184};
inline constexpr ButtonSkin kSmallButtonSkin {194, 196, 195, 197};
inline constexpr ButtonSkin kWideButtonSkin {677, 676, 679, 678};

class PanelControls
{
public:
    explicit PanelControls(QWidget* panel)
        : panel_(panel)
    { }

    // A label whose background lets the panel's skin show through.
    QLabel* Label(int id, const QString& text, QRect place) const;
    CSkinButton* Button(int id, const QString& text, QRect place, ButtonBehaviour behaviour,
        const ButtonSkin& skin, int textMargin = 4) const;
    // A slider with the usual channel (168, active 169) and thumb (165) unless told.
    CSkinSlider* Slider(
        int id, QPoint topLeft, int width, UINT channel = 168, UINT activeChannel = 169) const;
    // A value text whose click sends the focus back to the page.
    CSkinEdit* ValueText(int id, QRect place) const;

    // The panel's child with this id, or null.
    QWidget* Find(int id) const;
    void Enable(std::initializer_list<int> ids, bool enable) const;

private:
    QWidget* panel_;
};

} // namespace camera
