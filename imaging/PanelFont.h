// The font the processing panels' templates are set in.
#pragma once

#include <QFont>

namespace imaging {

// Arial 8 (or its metric twin), so texts keep the widths the layouts were made for.
QFont PanelFont();

} // namespace imaging
