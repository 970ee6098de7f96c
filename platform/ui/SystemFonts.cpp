// Windows face names resolved to installed families, and the program's default font.
#include "platform/ui/SystemFonts.h"

#include <QApplication>
#include <QFontDatabase>

#include <array>
#include <utility>

namespace SystemFonts {

namespace {

// The metric twins that scripts/install-deps installs (fonts-liberation).
constexpr std::array<std::pair<const char*, const char*>, 3> kTwins {{
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
}};

constexpr int kMenuPointSize = 9;

} // namespace

QString ResolveFace(const QString& windowsFace)
{
    if (QFontDatabase::hasFamily(windowsFace))
        return windowsFace;
    for (const auto& [face, twin] : kTwins)
        if (windowsFace.compare(QLatin1String(face), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(twin);
    return windowsFace;
}

QFont MenuFont(const QString& windowsFace)
{
    QFont font(ResolveFace(windowsFace), kMenuPointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void InstallApplicationFont()
{
    QApplication::setFont(MenuFont());
}

} // namespace SystemFonts
