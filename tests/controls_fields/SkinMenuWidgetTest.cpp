// The owner-drawn menu: which items it draws itself, and how a cell looks.
#include "support/WidgetTestSupport.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinMenu.h"

#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

namespace {

const QString kMenuScreens = QStringLiteral("controls_fields");

// These are COLORREF values; pixel checks compare them through SkinBitmap::ToColor(...).rgb().
constexpr COLORREF kBack = SkinBitmap::Rgb(216, 220, 227);
constexpr COLORREF kHighlight = SkinBitmap::Rgb(178, 183, 190);

class Menu : public ::testing::Test
{
protected:
    // Each test draws cells with black text on kBack, and white text on kHighlight when selected.
    Menu()
    {
        menu.SetTextColor(SkinBitmap::Rgb(0, 0, 0));
        menu.SetBackColor(kBack);
        menu.SetHighlightColor(kHighlight);
        menu.SetHighlightTextColor(SkinBitmap::Rgb(255, 255, 255));
    }

    // The image is filled green first, so any pixel DrawItem leaves untouched stays green.
    // DrawItem always gets the standard cell rectangle, even when the image is wider, so a wider
    // image shows whether drawing spills past the cell.
    QImage Cell(UINT state, const QString& text, int width = CSkinMenu::kItemWidth)
    {
        QImage image(width, CSkinMenu::kItemHeight, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter painter(&image);
        CSkinMenuItem item;
        item.text = text;
        menu.DrawItem(
            painter, QRect(0, 0, CSkinMenu::kItemWidth, CSkinMenu::kItemHeight), state, &item);
        return image;
    }

    // A negative toX means the full width. Only exact colour matches count.
    static bool Has(const QImage& image, QRgb colour, int fromX = 0, int toX = -1)
    {
        toX = toX < 0 ? image.width() : toX;
        for (int y = 0; y < image.height(); ++y)
            for (int x = fromX; x < toX; ++x)
                if (image.pixel(x, y) == colour)
                    return true;
        return false;
    }

    // Counts a pixel as dark, and so as text, below gray 110, the same threshold as the edit
    // tests.
    static bool HasDark(const QImage& image, int fromX, int toX)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = fromX; x < toX; ++x)
                if (qGray(image.pixel(x, y)) < 110)
                    return true;
        return false;
    }

    // Scans column by column from the left and returns the first column holding a pixel that
    // differs from background. It returns -1 when the whole image is background.
    static int FirstColumnOf(const QImage& image, QRgb background)
    {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != background)
                    return x;
        return -1;
    }

    CSkinMenu menu;
};

// A plain MF_STRING item stays an ordinary action with no item record. An icon or MF_OWNERDRAW
// gives it a CSkinMenuItem behind a QWidgetAction. The separator also counts as an action, making
// four.
TEST_F(Menu, OwnerDrawnWhenAskedOrGivenAnIcon)
{
    menu.AppendMenu(MF_STRING, 101, "Plain");
    menu.AppendMenu(MF_STRING, 102, "With icon", 3);
    menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 103, "A rather long help menu item text");
    menu.AppendMenu(MF_SEPARATOR, 0, {});
    ASSERT_EQ(menu.actions().size(), 4);

    EXPECT_EQ(menu.ItemOf(menu.ActionOf(101)), nullptr);
    EXPECT_EQ(qobject_cast<QWidgetAction*>(menu.ActionOf(101)), nullptr);
    const CSkinMenuItem* withIcon = menu.ItemOf(menu.ActionOf(102));
    ASSERT_NE(withIcon, nullptr);
    EXPECT_EQ(withIcon->icon, 3);
    const CSkinMenuItem* long_ = menu.ItemOf(menu.ActionOf(103));
    ASSERT_NE(long_, nullptr);
    // The full text is kept, not cut short.
    EXPECT_EQ(long_->text, "A rather long help menu item text"); // not cut at 31
    EXPECT_FALSE(menu.ActionOf(103)->isEnabled());

    // The item's cell widget is 100x30, the same size MeasureItem reports.
    auto* cell = qobject_cast<QWidgetAction*>(menu.ActionOf(103))->defaultWidget();
    EXPECT_EQ(cell->size(), QSize(100, 30));
    EXPECT_EQ(menu.MeasureItem(), QSize(100, 30));

    // DestroyMenu removes every action, plain, owner-drawn and separator alike.
    menu.DestroyMenu();
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(Menu, CellLooks)
{
    const QRgb back = SkinBitmap::ToColor(kBack).rgb();
    const QRgb highlight = SkinBitmap::ToColor(kHighlight).rgb();

    const QImage normal = Cell(0, "Help");
    EXPECT_EQ(normal.pixel(0, 0), back);
    EXPECT_TRUE(Has(normal, qRgb(0, 0, 0)));
    // Without an image list the text starts two pixels in.
    EXPECT_GE(FirstColumnOf(normal, back), 2);
    EXPECT_LE(FirstColumnOf(normal, back), 4);

    const QImage selected = Cell(ODS_SELECTED, "Help");
    EXPECT_EQ(selected.pixel(0, 0), highlight);
    EXPECT_TRUE(Has(selected, qRgb(255, 255, 255)));

    // Grayed: grey text over a white copy one pixel right and below, selected or not.
    const QRgb grey = SkinBitmap::ToColor(SkinBitmap::kGrayText).rgb();
    // In both states the grayed text draws no black, only grey and white. The background still
    // follows the selection.
    for (UINT state : {ODS_GRAYED, ODS_GRAYED | ODS_SELECTED}) {
        const QImage grayed = Cell(state, "Help");
        EXPECT_EQ(grayed.pixel(0, 0), state & ODS_SELECTED ? highlight : back);
        EXPECT_TRUE(Has(grayed, grey));
        EXPECT_TRUE(Has(grayed, qRgb(255, 255, 255)));
        EXPECT_FALSE(Has(grayed, qRgb(0, 0, 0)));
    }

    // A long text stays inside its cell.
    const QImage wide = Cell(0, "About this program and its many features", 300);
    EXPECT_FALSE(Has(wide, back, 100, 300));
    EXPECT_FALSE(HasDark(wide, 100, 300));
    EXPECT_TRUE(HasDark(wide, 70, 100));

    // Drawing an empty text twice must give the same pixels, with no black anywhere.
    EXPECT_EQ(Cell(0, QString()), Cell(0, QString()));
    EXPECT_FALSE(Has(Cell(0, QString()), qRgb(0, 0, 0)));
}

// Three owner-drawn cells and one plain item are shown as a real popup. After 202 becomes active,
// a point 95 pixels into its cell, mapped to menu coordinates, must show the highlight, while the
// same point in 201's cell shows the plain background.
TEST_F(Menu, ShownMenuHighlightsTheActiveCell)
{
    menu.AppendMenu(MF_OWNERDRAW, 201, "Help Topics");
    menu.AppendMenu(MF_OWNERDRAW, 202, "Check for updates");
    menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 203, "Register");
    menu.AppendMenu(MF_STRING, 204, "Plain item");
    menu.popup(QPoint(50, 50));
    Pump();
    menu.setActiveAction(menu.ActionOf(202));
    Pump();
    const QImage shot = Screenshot(&menu, kMenuScreens, "menu");
    QWidget* cell = qobject_cast<QWidgetAction*>(menu.ActionOf(202))->defaultWidget();
    const QPoint inCell = cell->mapTo(&menu, QPoint(95, 2));
    EXPECT_EQ(shot.pixel(inCell), SkinBitmap::ToColor(kHighlight).rgb());
    QWidget* other = qobject_cast<QWidgetAction*>(menu.ActionOf(201))->defaultWidget();
    EXPECT_EQ(shot.pixel(other->mapTo(&menu, QPoint(95, 2))), SkinBitmap::ToColor(kBack).rgb());
    menu.hide();
}

// The cells only paint: choosing one, by the mouse or with the keys, is still the menu's
// choice of its item, and TrackPopupMenu returns the item's command.
TEST_F(Menu, ChoosingAnOwnerDrawnItemReturnsItsCommand)
{
    menu.AppendMenu(MF_OWNERDRAW, 301, "Help Topics");
    menu.AppendMenu(MF_STRING, 302, "Plain item");
    menu.AppendMenu(MF_OWNERDRAW, 303, "Check for updates");
    menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, 304, "Register");
    struct Case
    {
        const char* name;
        UINT command;
        bool byKeys;
    };
    const std::vector<Case> cases = {
        {"first item by mouse", 301, false},
        {"later item by mouse", 303, false},
        {"first item by keys", 301, true},
        {"later item by keys", 303, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* target = menu.ActionOf(c.command);
        // Queued before TrackPopupMenu is called, so it runs from the event loop only once the
        // menu is up, as its first assertion checks.
        QTimer::singleShot(0, &menu, [&] {
            ASSERT_TRUE(menu.isVisible());
            if (c.byKeys) {
                // Down from nothing selected, past the plain item, to the target.
                for (int step = 0; step < menu.actions().size() && menu.activeAction() != target;
                     ++step)
                    QTest::keyClick(&menu, Qt::Key_Down);
                EXPECT_EQ(menu.activeAction(), target);
                QTest::keyClick(&menu, Qt::Key_Return);
            } else {
                const QPoint centre = menu.actionGeometry(target).center();
                // The pointer moves onto the item before the click so the menu makes it active
                // first.
                QTest::mouseMove(&menu, centre);
                QTest::mouseClick(&menu, Qt::LeftButton, {}, centre);
            }
            if (menu.isVisible())
                menu.hide(); // a failed choice ends the menu instead of hanging the test
        });
        // Commands 301 and 303 are both owner-drawn, and reaching 303 by keys passes over the
        // plain item 302.
        EXPECT_EQ(menu.TrackPopupMenu(QPoint(50, 50)), c.command);
    }
}

} // namespace
