// The skinned edit and number edit as widgets: what the parent hears while the user
// types, clicks and leaves the field.
#include "support/WidgetTestSupport.h"

#include "controls/SkinEdit.h"
#include "controls/SkinNumberEdit.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QFocusEvent>
#include <QTest>

namespace {

const QString kScreens = QStringLiteral("controls_fields");

constexpr int kEditId = 1234;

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

    void Type(const char* keys)
    {
        parent.messages.clear();
        QTest::keyClicks(edit, QString::fromLatin1(keys));
    }

    RecordingParent parent;
    CSkinNumberEdit* edit;
};

const RecordedMessage kNumberChanged {WM_NUMEDIT_CHANGED, kEditId, 0};
const RecordedMessage kTextChanged {WM_SKINEDIT_CHANGED, kEditId, 0};

TEST_F(NumberEditTyping, AcceptedDigitNotifiesAndARefusedOneRestoresTheLastValue)
{
    edit->SetRange(1, 800);
    edit->setText("25");
    edit->setCursorPosition(2);
    Type("0");
    EXPECT_EQ(edit->text(), "250");
    EXPECT_EQ(parent.messages, (std::vector<RecordedMessage> {kNumberChanged, kTextChanged}));

    Type("0");
    EXPECT_EQ(edit->text(), "250");
    EXPECT_EQ(edit->cursorPosition(), 3);
    // The restored text is validated and reported before the refused one.
    EXPECT_EQ(parent.messages,
        (std::vector<RecordedMessage> {kNumberChanged, kTextChanged, kTextChanged}));
}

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

TEST_F(NumberEditTyping, DoubleZeroBecomesZeroWithTheCaretAtTheStart)
{
    edit->SetRange(0, 255);
    edit->clear();
    Type("00");
    EXPECT_EQ(edit->text(), "0");
    EXPECT_EQ(edit->cursorPosition(), 0);
}

TEST_F(NumberEditTyping, OutOfRangeBeforeAnyValidValueRestoresTheMinimum)
{
    edit->SetRange(1, 10000);
    edit->setText("20000");
    EXPECT_EQ(edit->text(), "1");
    EXPECT_EQ(edit->cursorPosition(), 1);
}

TEST_F(NumberEditTyping, InvertedRangeDoesNotLoop)
{
    edit->SetRange(0, 100);
    edit->setText("42");
    edit->SetRange(10, 5);
    edit->setText("7");
    EXPECT_EQ(edit->text(), "42");
}

TEST_F(NumberEditTyping, DigitsOnlyRefusesOtherTypedCharacters)
{
    edit->SetRange(0, 1000);
    edit->SetDigitsOnly(true);
    edit->clear();
    Type("1a2-");
    EXPECT_EQ(edit->text(), "12");
}

TEST_F(NumberEditTyping, LeavingTheFieldSendsItsIdWithKillFocus)
{
    parent.messages.clear();
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(parent.messages, (std::vector<RecordedMessage> {{WM_KILLFOCUS, kEditId, 0}}));
}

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

TEST(SkinEdit, LooksWithoutBitmaps)
{
    QWidget panel;
    panel.resize(180, 40);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, QColor(195, 205, 227));
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);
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

} // namespace
