// Texts fitted to their place: a cut always ends in an ellipsis and fits, and the whole text
// goes to the tooltip without ever replacing a tooltip the widget has for another purpose.
#include "controls/FittedText.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr QChar kEllipsis(0x2026);

// The metrics of the panels' font.
QFontMetrics PanelMetrics()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return QFontMetrics(font);
}

TEST(FittedText, ACutTextFitsAndEndsInAnEllipsis)
{
    const QFontMetrics metrics = PanelMetrics();
    const QString name = QStringLiteral("SIM Mono Fluorescence 5.0MP");
    const int whole = metrics.horizontalAdvance(name);
    const struct
    {
        int width;
        int maxCharacters;
        bool elided;
    } cases[] = {
        {whole, -1, false},
        {whole + 40, -1, false},
        {whole - 1, -1, true},
        {whole / 2, -1, true},
        {0, -1, true},
        {-5, -1, true},
        // The character limit cuts too, and the width cuts further.
        {whole + 40, 8, true},
        {whole / 3, 20, true},
        {whole, int(name.size()), false},
    };
    for (const auto& c : cases) {
        const FittedText fitted = FitText(metrics, name, c.width, Qt::ElideRight, c.maxCharacters);
        SCOPED_TRACE(testing::Message() << c.width << " pixels, " << c.maxCharacters << " chars");
        EXPECT_EQ(fitted.elided, c.elided);
        EXPECT_EQ(fitted.shown == name, !c.elided);
        EXPECT_LE(metrics.horizontalAdvance(fitted.shown), std::max(c.width, 0))
            << fitted.shown.toStdString();
        if (c.elided && !fitted.shown.isEmpty()) {
            EXPECT_TRUE(fitted.shown.endsWith(kEllipsis)) << fitted.shown.toStdString();
        }
        if (c.maxCharacters >= 0) {
            EXPECT_LE(fitted.shown.size(), c.maxCharacters + 1);
        }
    }
}

// A list whose entries differ at their ends keeps both ends, by the character limit and by
// the width alike.
TEST(FittedText, AMiddleCutKeepsBothEnds)
{
    const QFontMetrics metrics = PanelMetrics();
    const QString entry = QStringLiteral("MPEG-4 part 2 Microsoft variant version 2 (MP42)");
    const int whole = metrics.horizontalAdvance(entry);
    const struct
    {
        int width;
        int maxCharacters;
    } cases[] = {
        {whole + 40, 18},
        {whole + 40, 19},
        {whole / 2, -1},
        {whole / 2, 30},
        {126, 18},
    };
    for (const auto& c : cases) {
        const FittedText fitted
            = FitText(metrics, entry, c.width, Qt::ElideMiddle, c.maxCharacters);
        SCOPED_TRACE(testing::Message() << c.width << " pixels, " << c.maxCharacters
                                        << " chars: " << fitted.shown.toStdString());
        EXPECT_TRUE(fitted.elided);
        EXPECT_LE(metrics.horizontalAdvance(fitted.shown), c.width);
        const qsizetype cut = fitted.shown.indexOf(kEllipsis);
        ASSERT_GT(cut, 0);
        EXPECT_TRUE(entry.startsWith(fitted.shown.left(cut)));
        EXPECT_TRUE(entry.endsWith(fitted.shown.mid(cut + 1)));
        EXPECT_TRUE(fitted.shown.endsWith(QStringLiteral("(MP42)")));
        if (c.maxCharacters >= 0) {
            EXPECT_LE(fitted.shown.size(), c.maxCharacters + 1);
        }
    }
}

TEST(FittedText, TheTooltipHoldsTheWholeTextOnlyWhileItIsCut)
{
    QWidget plain;
    ShowWholeTextInTip(plain, QStringLiteral("a long camera name"), true);
    EXPECT_EQ(plain.toolTip(), QStringLiteral("a long camera name"));
    ShowWholeTextInTip(plain, QStringLiteral("a longer camera name"), true);
    EXPECT_EQ(plain.toolTip(), QStringLiteral("a longer camera name"));
    ShowWholeTextInTip(plain, QStringLiteral("short"), false);
    EXPECT_TRUE(plain.toolTip().isEmpty());

    // A tooltip of the widget's own stays, cut text or not.
    QWidget helped;
    helped.setToolTip(QStringLiteral("Chooses the folder"));
    for (const bool elided : {true, false}) {
        ShowWholeTextInTip(helped, QStringLiteral("/a/very/long/path"), elided);
        EXPECT_EQ(helped.toolTip(), QStringLiteral("Chooses the folder"));
    }
}

} // namespace
