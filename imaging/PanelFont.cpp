// The processing panels' font.
#include "imaging/PanelFont.h"

#include "platform/ui/SystemFonts.h"

namespace imaging {

QFont PanelFont()
{
    QFont face = SystemFonts::MenuFont(QStringLiteral("Arial"));
    face.setPointSize(8);
    return face;
}

} // namespace imaging
