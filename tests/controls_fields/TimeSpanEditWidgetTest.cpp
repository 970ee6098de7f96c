// The time-span entries as widgets: layout, spin buttons held and clicked, typing and
// leaving a field.
#include "support/WidgetTestSupport.h"

#include "controls/SkinNumberEdit.h"
#include "controls/SpinRepeatButton.h"
#include "controls/TimeSpanEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"

#include <QFocusEvent>
#include <QTest>

#include <functional>

namespace {

const QString kTimeSpanScreens = QStringLiteral("controls_fields");

// The entry's own control ID. It stays on the window even when Create fails.
constexpr UINT kEntryId = 1300;
// Sizes passed to Create in place of bitmap IDs, so the layout depends only on these two sizes.
const QSize kEditBitmap(36, 19);
const QSize kButtonBitmap(19, 19);

// Joins the field edits' texts with ':', for example "59:30:500" for 3'570'500 ms.
QString Shown(const TimeSpanEntryWidget& entry)
{
    QStringList texts;
    for (int field = 0; field < entry.FieldCount(); ++field)
        texts << entry.FieldEdit(field)->text();
    return texts.join(':');
}

// Right and bottom are exclusive. Edges(5, 5, 31, 21) is 26 by 16 pixels, so an edit ending at 31
// and a spin column starting at 31 touch without overlapping.
QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

// Each field has an edit followed by a spin column. The up button covers rows 3 to 11 and the down
// button rows 13 to 21. The hidden confirm button covers rows 3 to 21 of the same column. The
// millisecond fields start 51 pixels apart, and the microsecond edits are narrower and closer
// together.
TEST(TimeSpanEntryLayout, FieldsAndSpinColumnsFromTheBitmapSizes)
{
    struct Expected
    {
        int editLeft, editRight, spinLeft, spinRight;
    };
    RecordingParent parent;
    CTimeSpanEdit ms;
    ASSERT_TRUE(ms.Create(&parent, QRect(0, 0, 160, 27), kEntryId, kEditBitmap, kButtonBitmap));
    CTimeSpanEditUs us;
    ASSERT_TRUE(us.Create(&parent, QRect(0, 30, 200, 27), kEntryId, kEditBitmap, kButtonBitmap));

    const std::vector<Expected> msFields
        = {{5, 31, 31, 50}, {56, 82, 82, 101}, {107, 133, 133, 152}};
    const std::vector<Expected> usFields
        = {{5, 29, 29, 48}, {54, 78, 78, 97}, {103, 126, 126, 145}, {151, 174, 174, 193}};
    auto check = [](const TimeSpanEntryWidget& entry, const std::vector<Expected>& fields) {
        for (int field = 0; field < entry.FieldCount(); ++field) {
            SCOPED_TRACE(field);
            const Expected& e = fields[field];
            EXPECT_EQ(entry.FieldEdit(field)->geometry(), Edges(e.editLeft, 5, e.editRight, 21));
            EXPECT_EQ(entry.UpButton(field)->geometry(), Edges(e.spinLeft, 3, e.spinRight, 12));
            EXPECT_EQ(entry.DownButton(field)->geometry(), Edges(e.spinLeft, 13, e.spinRight, 22));
            EXPECT_EQ(
                entry.ConfirmButton(field)->geometry(), Edges(e.spinLeft, 3, e.spinRight, 22));
            EXPECT_FALSE(entry.ConfirmButton(field)->isVisibleTo(&entry));
        }
    };
    check(ms, msFields);
    check(us, usFields);
    EXPECT_EQ(ms.UpButton(1)->GetDlgCtrlID(), 2006);
    EXPECT_EQ(us.ConfirmButton(3)->GetDlgCtrlID(), 3015);
    EXPECT_EQ(us.FieldEdit(3)->GetDlgCtrlID(), 3003);
}

// With bitmap 0 Create fails and builds no field edits, but the entry window still exists with its
// ID.
TEST(TimeSpanEntryLayout, MissingBitmapsLeaveAnEmptyWindow)
{
    RecordingParent parent;
    CTimeSpanEdit entry;
    EXPECT_FALSE(entry.Create(&parent, QRect(0, 0, 160, 27), kEntryId, 0u, 320u));
    EXPECT_EQ(entry.FieldEdit(0), nullptr);
    EXPECT_EQ(entry.GetDlgCtrlID(), static_cast<int>(kEntryId));
}

class CaptureInterval : public ::testing::Test
{
protected:
    CaptureInterval()
    {
        entry = new CTimeSpanEdit();
        entry->Create(&parent, QRect(10, 10, 160, 27), kEntryId, kEditBitmap, kButtonBitmap);
        // A range of 1 ms to one hour.
        entry->SetRange(1, 3'600'000);
        Activate(&parent);
    }

    // Posts a WM_LBUTTONDOWN to the entry with the button's ID as wParam. Pump then lets the
    // posted message be handled before the checks.
    void Spin(UINT buttonId)
    {
        PostMessage(entry->GetSafeHwnd(), WM_LBUTTONDOWN, buttonId, 0);
        Pump();
    }

    size_t Notices() const { return parent.Only(WM_TIMECTRL_CHANGED).size(); }

    RecordingParent parent;
    CTimeSpanEdit* entry; // owned by the parent
};

TEST_F(CaptureInterval, SpinStepsShowTheFieldsAndTellTheParent)
{
    // 59 × 60'000 + 30'500 = 3'570'500 ms, shown as 59:30:500. Minutes up reaches 60 and clears
    // the lower fields, giving 3'600'000, the maximum, with one notice.
    entry->SetValue(59 * 60'000 + 30'500);
    EXPECT_EQ(Shown(*entry), "59:30:500");
    parent.messages.clear();
    Spin(entry->UpId(0));
    EXPECT_EQ(Shown(*entry), "60:0:0");
    EXPECT_EQ(entry->GetValue(), 3'600'000u);
    EXPECT_EQ(parent.Only(WM_TIMECTRL_CHANGED),
        (std::vector<RecordedMessage> {{WM_TIMECTRL_CHANGED, kEntryId, 0}}));

    Spin(entry->UpId(1));
    Spin(entry->UpId(2));
    Spin(entry->ConfirmId(2)); // the confirm buttons start no step
    EXPECT_EQ(Shown(*entry), "60:0:0");

    // At 1 ms, minutes down and seconds down are refused, and no notice is sent. Milliseconds down
    // is taken even though the value stays 1, so it sends one notice.
    entry->SetValue(1);
    parent.messages.clear();
    Spin(entry->DownId(0));
    Spin(entry->DownId(1));
    EXPECT_EQ(Notices(), 0u);
    Spin(entry->DownId(2));
    EXPECT_EQ(Shown(*entry), "0:0:1");
    EXPECT_EQ(Notices(), 1u);
}

// Under the manual clock, a press released after 30 ms makes no step. A held button makes its
// first step at 50 ms, and 100 ms later two more, so 10 becomes 13. No step follows the release.
TEST_F(CaptureInterval, HeldButtonStepsEvery50MsAndAQuickClickDoesNothing)
{
    ManualClock clock;
    entry->SetValue(10'000); // 0:10:0
    CSpinRepeatButton* up = entry->UpButton(1);
    const QPoint centre = up->rect().center();

    Press(up, centre);
    clock.Advance(30);
    Release(up, centre);
    clock.Advance(200);
    Pump();
    EXPECT_EQ(Shown(*entry), "0:10:0");

    Press(up, centre);
    clock.Advance(49);
    Pump();
    EXPECT_EQ(Shown(*entry), "0:10:0");
    clock.Advance(1);
    Pump();
    EXPECT_EQ(Shown(*entry), "0:11:0");
    clock.Advance(100);
    Pump();
    EXPECT_EQ(Shown(*entry), "0:13:0");
    Release(up, centre);
    clock.Advance(200);
    Pump();
    EXPECT_EQ(entry->GetValue(), 13'000u);
}

// Typing in a field swaps its spin buttons for the confirm button and notifies the parent. The
// value is applied only when focus leaves the field: 60 minutes becomes 60:0:0, and one notice
// follows.
TEST_F(CaptureInterval, TypingShowsConfirmAndLeavingAppliesTheField)
{
    entry->SetValue(30'000); // 0:30:0
    CSkinNumberEdit* minutes = entry->FieldEdit(0);
    minutes->setFocus();
    ASSERT_TRUE(minutes->hasFocus());
    parent.messages.clear();
    minutes->selectAll();
    QTest::keyClicks(minutes, "60");
    EXPECT_TRUE(entry->ConfirmButton(0)->isVisible());
    EXPECT_FALSE(entry->UpButton(0)->isVisible());
    EXPECT_FALSE(entry->DownButton(0)->isVisible());
    EXPECT_GE(Notices(), 1u);
    EXPECT_EQ(entry->GetValue(), 30'000u) << "not applied while typing";

    parent.messages.clear();
    entry->FieldEdit(1)->setFocus(); // leaving the minutes applies them
    EXPECT_EQ(Shown(*entry), "60:0:0");
    EXPECT_EQ(entry->GetValue(), 3'600'000u);
    EXPECT_FALSE(entry->ConfirmButton(0)->isVisible());
    EXPECT_TRUE(entry->UpButton(0)->isVisible());
    EXPECT_EQ(Notices(), 1u);

    // Typing zero everywhere leaves one millisecond.
    entry->SetValue(1'000);
    CSkinNumberEdit* seconds = entry->FieldEdit(1);
    seconds->setFocus();
    seconds->selectAll();
    QTest::keyClicks(seconds, "0");
    entry->FieldEdit(2)->setFocus();
    EXPECT_EQ(Shown(*entry), "0:0:1");
    EXPECT_EQ(entry->GetValue(), 1u);
}

TEST_F(CaptureInterval, SetValueAboveTheMaximumShowsTheMaximum)
{
    // 61 minutes and 1 second, 3'661'000 ms, is above the one-hour maximum, so the maximum 60:0:0
    // is shown and reported.
    entry->SetValue(61 * 60'000 + 1'000);
    EXPECT_EQ(Shown(*entry), "60:0:0");
    EXPECT_EQ(entry->GetValue(), 3'600'000u);
}

// A minimum of a second or more must not become a field limit: the field's edit would
// then show a number the fields do not hold, and leaving it would add it to the value.
TEST(TimeSpanEntryValue, WholeSecondsAndMinutesShowAsSetAndSurviveLeavingEachField)
{
    struct Case
    {
        bool micro;
        UINT minimum;
        UINT maximum;
        // 61'001'001 µs is 1:1:1:1, and 61'001 ms is 1:1:1. Every field starts nonzero, so each
        // one that the value then clears must change its text.
        UINT before; // shown first, so that every field's text changes
        UINT value;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {true, 1'000, 4'200'000'000u, 61'001'001, 2'000'000, "0:2:0:0"},
        {true, 1'000, 4'200'000'000u, 61'001'001, 180'000'000, "3:0:0:0"},
        {true, 61'001'001, 4'200'000'000u, 61'001'001, 2'000'000, "0:2:0:0"},
        {false, 1'000, 3'600'000, 61'001, 120'000, "2:0:0"},
        {false, 61'001, 3'600'000, 61'001, 5'000, "0:5:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        RecordingParent parent;
        TimeSpanEntryWidget* entry = c.micro
            ? static_cast<TimeSpanEntryWidget*>(new CTimeSpanEditUs())
            : new CTimeSpanEdit();
        entry->Create(&parent, QRect(0, 0, 200, 27), kEntryId, kEditBitmap, kButtonBitmap);
        entry->SetRange(c.minimum, c.maximum);
        entry->SetValue(c.before);
        entry->SetValue(c.value);
        Activate(&parent);
        EXPECT_EQ(Shown(*entry).toStdString(), c.shown);
        EXPECT_EQ(entry->GetValue(), c.value);
        // Each field in turn is focused and then left for the next one, wrapping from the last to
        // the first. The display and the value must survive every leave.
        for (int field = 0; field < entry->FieldCount(); ++field) {
            entry->FieldEdit(field)->setFocus();
            entry->FieldEdit((field + 1) % entry->FieldCount())->setFocus();
            EXPECT_EQ(Shown(*entry).toStdString(), c.shown) << "after leaving field " << field;
            EXPECT_EQ(entry->GetValue(), c.value) << "after leaving field " << field;
        }
    }
}

// Under one second the milliseconds are the only field; its limits are the range, and
// nothing the user or the caller does takes the value out of it.
TEST(TimeSpanEntryValue, RangeBelowOneSecondHoldsTheValueInside)
{
    struct Case
    {
        const char* name;
        UINT value;
        std::function<void(CTimeSpanEdit&)> act;
        const char* shown;
    };
    // Selects the milliseconds from `from` to the end, types over them and leaves.
    auto typeAndLeave = [](int from, const char* keys) {
        return [from, keys](CTimeSpanEdit& entry) {
            CSkinNumberEdit* millis = entry.FieldEdit(2);
            millis->setFocus();
            millis->setSelection(from, static_cast<int>(millis->text().size()) - from);
            if (*keys)
                QTest::keyClicks(millis, keys);
            else
                QTest::keyClick(millis, Qt::Key_Backspace);
            entry.FieldEdit(1)->setFocus();
        };
    };
    // With a range of 250 to 900: typed 100 is refused and 400 stays; an emptied field gives 250;
    // "5" over the last digit of 400 gives 405; SetValue(100) shows 250; SetValue(5'000) shows
    // 900.
    const std::vector<Case> cases = {
        {"a typed number below the minimum is refused", 400, typeAndLeave(0, "100"), "0:0:400"},
        {"an emptied field gives the minimum", 400, typeAndLeave(0, ""), "0:0:250"},
        {"a digit typed over the last one is taken", 400, typeAndLeave(2, "5"), "0:0:405"},
        {"down at the minimum stays there", 250,
            [](CTimeSpanEdit& entry) {
                PostMessage(entry.GetSafeHwnd(), WM_LBUTTONDOWN, entry.DownId(2), 0);
                Pump();
            },
            "0:0:250"},
        {"a value below the range shows the minimum", 400,
            [](CTimeSpanEdit& entry) { entry.SetValue(100); }, "0:0:250"},
        {"a value above the range shows the maximum", 400,
            [](CTimeSpanEdit& entry) { entry.SetValue(5'000); }, "0:0:900"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingParent parent;
        auto* entry = new CTimeSpanEdit();
        entry->Create(&parent, QRect(0, 0, 160, 27), kEntryId, kEditBitmap, kButtonBitmap);
        entry->SetRange(250, 900);
        entry->SetValue(c.value);
        Activate(&parent);
        c.act(*entry);
        EXPECT_EQ(Shown(*entry).toStdString(), c.shown);
        const UINT value = entry->GetValue();
        // Below one second the milliseconds field alone holds the value, so its text must equal
        // GetValue.
        EXPECT_EQ(QString::number(value), entry->FieldEdit(2)->text());
        EXPECT_GE(value, 250u);
        EXPECT_LE(value, 900u);
    }
}

// With a range of 20 to 2'000'000 µs, microseconds down from 50 is refused without a notice. From
// 100 it steps to nothing and lands on 1, sending one notice.
TEST(ExposureEntry, MicrosecondsStepByAHundred)
{
    RecordingParent parent;
    auto* entry = new CTimeSpanEditUs();
    entry->Create(&parent, QRect(0, 0, 200, 27), kEntryId, kEditBitmap, kButtonBitmap);
    entry->SetRange(20, 2'000'000);
    entry->SetValue(50);
    PostMessage(entry->GetSafeHwnd(), WM_LBUTTONDOWN, entry->DownId(3), 0);
    Pump();
    EXPECT_EQ(Shown(*entry), "0:0:0:50");
    EXPECT_TRUE(parent.Only(WM_TIMECTRL_CHANGED).empty());

    entry->SetValue(100);
    PostMessage(entry->GetSafeHwnd(), WM_LBUTTONDOWN, entry->DownId(3), 0);
    Pump();
    EXPECT_EQ(Shown(*entry), "0:0:0:1");
    EXPECT_EQ(parent.Only(WM_TIMECTRL_CHANGED).size(), 1u);

    entry->SetValue(1'234'567);
    EXPECT_EQ(Shown(*entry), "0:1:234:567");
    // Enable(0) disables the field edits and buttons, but the entry widget itself stays enabled.
    entry->Enable(0);
    EXPECT_FALSE(entry->FieldEdit(2)->isEnabled());
    EXPECT_FALSE(entry->UpButton(3)->isEnabled());
    EXPECT_TRUE(entry->isEnabled());
    // The parent is resized to hold the 200-pixel entry before the disabled and enabled
    // screenshots are taken.
    parent.resize(210, 30);
    parent.show();
    Screenshot(&parent, kTimeSpanScreens, "timespan_us_disabled");
    entry->Enable(1);
    Screenshot(&parent, kTimeSpanScreens, "timespan_us");
}

} // namespace
