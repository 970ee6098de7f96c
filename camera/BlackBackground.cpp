// The shared background toggle.
#include "camera/BlackBackground.h"

#include "picture/ImageManager.h"
#include "services/Services.h"

#include <QWidget>

namespace camera {

int ToggleBlackBackground(Services& services, CImageManager& engine, int& black)
{
    // A set flag turns the background back to grey 189; a clear flag turns it black (0).
    const int level = black != 0 ? 189 : 0;
    services.LiveVideo().SetBackColor(level, level, level);
    if (QWidget* live = services.LiveVideo().GetWidget())
        live->update();
    engine.SetBackgroundColor(level, level, level);
    IBackPanelDlg& side = services.SideBar();
    side.SetBackColor(level, level, level);
    side.SetHighlightColor(149, 149, 149);
    side.SetLowerColor(189, 189, 189);
    services.RowBar().SetBackColor(level, level, level);
    // The picture view is repainted directly; the side and row bars repaint through the frame.
    services.PictureView().Repaint();
    // The bars are the frame's children: repainting the frame repaints them.
    if (QWidget* frame = services.MainFrame().GetWidget())
        frame->update();
    // The flag is inverted only after every colour is applied. A call with 1 paints grey and
    // returns 0; a call with 0 paints black and returns 1.
    black = black != 0 ? 0 : 1;
    return black;
}

} // namespace camera
