// The camera panels of the Capture page's sections after the main one, each made as the
// child of its section header.
#pragma once

class QWidget;
class Services;

namespace camera {

// The panel of section `section` (the page's section order), or null for a section whose
// panel is built elsewhere.
QWidget* MakeSectionPanel(int section, Services& services, QWidget* header);

} // namespace camera
