// The program draws in the same font on every machine with the project's packages.
#include "platform/ui/SystemFonts.h"

#include <QApplication>
#include <QFontInfo>
#include <gtest/gtest.h>

TEST(SystemFonts, WindowsFacesResolveToInstalledFamilies)
{
    for (const char* face : {"Arial", "arial", "Times New Roman", "Courier New"}) {
        const QFont font(SystemFonts::ResolveFace(QString::fromLatin1(face)), 9);
        EXPECT_TRUE(QFontInfo(font).exactMatch()) << face << " -> " << font.family().toStdString();
    }
    EXPECT_EQ(
        SystemFonts::ResolveFace(QStringLiteral("No Such Face")), QStringLiteral("No Such Face"));
}

TEST(SystemFonts, ApplicationDrawsInTheMenuFontNotTheDesktopDefault)
{
    // The shared test main installs it, as the program's main does.
    const QFont font = QApplication::font();
    EXPECT_EQ(font.family(), SystemFonts::ResolveFace(QStringLiteral("Arial")));
    EXPECT_EQ(font.pointSize(), 9);
    EXPECT_EQ(QFontInfo(font).family(), font.family());
}
