// The camera panels of the Capture page's sections.
#include "camera/CapturePagePanels.h"

#include "camera/ColorAdjustDlg.h"
#include "camera/CoolingDlg.h"
#include "camera/DyeDlg.h"
#include "camera/ExposureDlg.h"
#include "camera/HistogramDlg.h"

namespace camera {

// Sections 0, 1 and 7 are built by the page itself, and any other number outside 2 to 6 also gives
// null. Each panel is created as a child of the header it is given.
QWidget* MakeSectionPanel(int section, Services& services, QWidget* header)
{
    switch (section) {
    case 2:
        return new CExposureDlg(services, header);
    case 3:
        return new CColorAdjustDlg(services, header);
    case 4:
        return new CHistogramDlg(services, header);
    case 5:
        return new CCoolingDlg(services, header);
    case 6:
        return new CDyeDlg(services, header);
    default:
        return nullptr;
    }
}

} // namespace camera
