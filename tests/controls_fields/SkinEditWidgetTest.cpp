// The skinned edit and number edit as widgets: what the parent hears while the user
// types, clicks and leaves the field.
#include "support/WidgetTestSupport.h"

#include "controls/SkinEdit.h"
#include "controls/SkinNumberEdit.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QFocusEvent>
#include <QTest>

#include <algorithm>

namespace {

const QString kScreens = QStringLiteral("controls_fields");

// Dialog control ID given to the number edit; each message the fixture expects from it carries
// this ID as its second value.
constexpr int kEditId = 1234;

// Puts a number edit inside a recording parent that logs every message the edit sends. Focus is
// set only after the parent is activated, so QTest key clicks reach the edit.
class NumberEditTyping : public ::testing::Test
{
protected:
    NumberEditTyping()
    {
        edit = new CSkinNumberEdit(&parent);
        edit->SetDlgCtrlID(kEditId);
        edit->setGeometry(10, 10, 60, 20);
        Activate(&parent);
        edit->setFocus();
    }

    // Clears the log first, so a check sees only the messages these keys caused.
    void Type(const char* keys)
    {
        parent.messages.clear();
        QTest::keyClicks(edit, QString::fromLatin1(keys));
    }

    RecordingParent parent;
    CSkinNumberEdit* edit;
};

// The two notices a typed change is expected to produce. Each has the edit's ID and zero as its
// third value.
const RecordedMessage kNumberChanged {WM_NUMEDIT_CHANGED, kEditId, 0};
const RecordedMessage kTextChanged {WM_SKINEDIT_CHANGED, kEditId, 0};

// Range 1 to 800. Typing "0" after "25" gives 250, which is inside the range, so both notices
// follow. A second "0" would give 2500, above 800, so the edit puts back 250 with the caret at its
// end, position 3.
TEST_F(NumberEditTyping, AcceptedDigitNotifiesAndARefusedOneRestoresTheLastValue)
{
    edit->SetRange(1, 800);
    edit->setText("25");
    edit->setCursorPosition(2);
    Type("0");
    EXPECT_EQ(edit->text(), "250");
    // The number notice comes before the text notice.
    EXPECT_EQ(parent.messages, (std::vector<RecordedMessage> {kNumberChanged, kTextChanged}));

    Type("0");
    EXPECT_EQ(edit->text(), "250");
    EXPECT_EQ(edit->cursorPosition(), 3);
    // The restored text is validated and reported before the refused one.
    EXPECT_EQ(parent.messages,
        (std::vector<RecordedMessage> {kNumberChanged, kTextChanged, kTextChanged}));
}

// Clearing the field is still a text change, but it sends no number notice and leaves no last
// valid value, which reads as -1. A lone "0" is below the minimum of 1, so it is refused and the
// field stays empty.
TEST_F(NumberEditTyping, EmptyingIsSilentAndAZeroThenStaysEmpty)
{
    edit->SetRange(1, 800);
    edit->setText("25");
    parent.messages.clear();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(parent.messages, (std::vector<RecordedMessage> {kTextChanged}));
    EXPECT_EQ(edit->GetLastValid(), -1);

    Type("0");
    EXPECT_EQ(edit->text(), "");
    EXPECT_TRUE(parent.Only(WM_NUMEDIT_CHANGED).empty());
}

// With a minimum of 0, typing "00" collapses to a single "0" with the caret put back before it.
TEST_F(NumberEditTyping, DoubleZeroBecomesZeroWithTheCaretAtTheStart)
{
    edit->SetRange(0, 255);
    edit->clear();
    Type("00");
    EXPECT_EQ(edit->text(), "0");
    EXPECT_EQ(edit->cursorPosition(), 0);
}

// 20000 is above the maximum of 10000, and no valid value was ever held. The edit therefore falls
// back to the minimum, "1", with the caret after it.
TEST_F(NumberEditTyping, OutOfRangeBeforeAnyValidValueRestoresTheMinimum)
{
    edit->SetRange(1, 10000);
    edit->setText("20000");
    EXPECT_EQ(edit->text(), "1");
    EXPECT_EQ(edit->cursorPosition(), 1);
}

// After SetRange(10, 5) the minimum is above the maximum. Text set then is refused, and the last
// valid "42" stays instead of the edit searching without end.
TEST_F(NumberEditTyping, InvertedRangeDoesNotLoop)
{
    edit->SetRange(0, 100);
    edit->setText("42");
    edit->SetRange(10, 5);
    edit->setText("7");
    EXPECT_EQ(edit->text(), "42");
}

// With digits only, "a" and "-" are dropped and the digits either side of them join up as "12".
TEST_F(NumberEditTyping, DigitsOnlyRefusesOtherTypedCharacters)
{
    edit->SetRange(0, 1000);
    edit->SetDigitsOnly(true);
    edit->clear();
    Type("1a2-");
    EXPECT_EQ(edit->text(), "12");
}

// The focus-out event goes straight to the edit, without moving real focus. The parent must
// receive WM_KILLFOCUS with the edit's ID as its second value.
TEST_F(NumberEditTyping, LeavingTheFieldSendsItsIdWithKillFocus)
{
    parent.messages.clear();
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(parent.messages, (std::vector<RecordedMessage> {{WM_KILLFOCUS, kEditId, 0}}));
}

// Both setText from code and a typed "!" must each produce one WM_SKINEDIT_CHANGED with ID 77. The
// second half shows that SetClickFocus(1, &target) sends a click's focus to the target, placed
// well right of the edit, while SetClickFocus(0, nullptr) lets the click focus the edit itself.
TEST(SkinEdit, ReportsEveryTextChangeAndClickFocusMovesAway)
{
    RecordingParent parent;
    QWidget target(&parent);
    target.setFocusPolicy(Qt::StrongFocus);
    target.setGeometry(200, 10, 20, 20);
    auto* edit = new CSkinEdit(&parent);
    edit->SetDlgCtrlID(77);
    edit->setGeometry(10, 10, 100, 20);
    Activate(&parent);

    edit->setText("by code");
    QTest::keyClicks(edit, "!");
    EXPECT_EQ(parent.Only(WM_SKINEDIT_CHANGED),
        (std::vector<RecordedMessage> {
            {WM_SKINEDIT_CHANGED, 77, 0}, {WM_SKINEDIT_CHANGED, 77, 0}}));

    edit->SetClickFocus(1, &target);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(target.hasFocus());
    edit->SetClickFocus(0, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(edit->hasFocus());
}

// Neither edit has bitmaps set, and the number edit is also disabled. Point (80, 12) lies inside
// the text edit, which spans x 5 to 84 and y 10 to 28, so it must be the field's white.
TEST(SkinEdit, LooksWithoutBitmaps)
{
    QWidget panel;
    panel.resize(180, 40);
    FillAsPanel(panel);
    auto* edit = new CSkinEdit(&panel);
    edit->setGeometry(5, 10, 80, 19);
    edit->setText("Sample 12");
    auto* number = new CSkinNumberEdit(&panel);
    number->setGeometry(95, 10, 49, 19);
    number->SetRange(0, 255);
    number->setText("128");
    number->setEnabled(false);
    panel.show();
    const QImage shot = Screenshot(&panel, kScreens, "edits");
    // A missing bitmap leaves a plain field, not the panel showing through.
    EXPECT_EQ(shot.pixel(80, 12), qRgb(255, 255, 255));
}

// The skin's field bitmap stands from above the control to short of its foot; the text's
// letters, descenders too, stay inside the box as drawn, on a panel of any field height.
TEST(SkinEdit, TheTextStaysInsideTheFieldsBox)
{
    // Each case gives a field height, the bitmap ID for SetBitmaps, and whether the wide
    // background is used.
    const struct
    {
        const char* what;
        int height;
        UINT bitmap; // 0: the flat field
        bool wide;
    } cases[] = {
        {"an 18-pixel field", 18, 294, false},
        {"a 19-pixel field", 19, 294, false},
        {"a 24-pixel field", 24, 294, false},
        {"a time entry's field", 19, 294, true},
        {"a field without its bitmap", 19, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget panel;
        panel.resize(120, 40);
        FillAsPanel(panel);
        // A fixed 8-point Arial font makes the glyph heights the same from one case to the next.
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        panel.setFont(font);
        auto* edit = new CSkinNumberEdit(&panel);
        edit->setGeometry(10, 10, 80, c.height);
        edit->SetBitmaps(c.bitmap, 0);
        edit->SetWideBackground(c.wide ? 1 : 0);
        edit->setText(QStringLiteral("Igpq"));
        panel.show();
        Pump();
        // The grab is converted to RGB32 so that pixel() returns plain colours for the gray tests
        // below.
        const QImage shot = edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The box's inside is the light part of a column right of the text.
        int top = -1;
        // The light band is found in a column 8 pixels in from the right edge, where no text is
        // drawn. top is the first row brighter than gray 235 and bottom is the last.
        int bottom = -1;
        for (int y = 0; y < shot.height(); ++y)
            if (qGray(shot.pixel(shot.width() - 8, y)) > 235) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        ASSERT_GE(top, 0) << "no box drawn";
        // Ink is any pixel darker than gray 110 in the left half of the edit, where "Igpq" is
        // drawn; its first and last rows bound the text.
        int inkTop = shot.height();
        int inkBottom = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width() / 2; ++x)
                if (qGray(shot.pixel(x, y)) < 110) {
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        ASSERT_GE(inkBottom, 0) << "no text drawn";
        // Every ink row, descenders of g, p and q included, must lie within the light band's rows.
        EXPECT_GE(inkTop, top) << "the box's inside is rows " << top << " to " << bottom;
        EXPECT_LE(inkBottom, bottom) << "the box's inside is rows " << top << " to " << bottom;
    }
}

} // namespace
