// The skinned combo box: selection notices, looks and the drawn text.
#include "support/WidgetTestSupport.h"

#include "controls/SkinComboBox.h"
#include "resources/MessageIds.h"

#include <QAbstractItemView>
#include <QTest>

namespace {

// The screenshot folder name that the field and frame tests share.
const QString kComboScreens = QStringLiteral("controls_fields");

// The control id that each notice must carry as its WPARAM.
constexpr int kComboId = 1501;

class Combo : public ::testing::Test
{
protected:
    Combo()
    {
        combo = new CSkinComboBox(&parent);
        combo->SetDlgCtrlID(kComboId);
        combo->setGeometry(10, 10, 129, 19);
        combo->addItems({"640 x 480", "1280 x 960", "2592 x 1944"});
        Activate(&parent);
        Pump();
        // Setup's own messages are cleared, so each test sees only what its own steps cause.
        parent.messages.clear();
    }

    RecordingParent parent;
    CSkinComboBox* combo;
};

TEST_F(Combo, OneNoticePerSelectionByKeysOrMouseAndNoneForCode)
{
    // Selecting by code sends no notice.
    combo->setCurrentIndex(1);
    Pump();
    EXPECT_TRUE(parent.messages.empty());

    QTest::keyClick(combo, Qt::Key_Down);
    // The key has already moved the selection, but the notice is posted, so it arrives only when
    // Pump delivers it.
    EXPECT_TRUE(parent.messages.empty()) << "posted, not sent";
    Pump();
    EXPECT_EQ(combo->currentIndex(), 2);
    // Exactly one notice, with the id in wParam and 0 in lParam.
    EXPECT_EQ(parent.messages, (std::vector<RecordedMessage> {{WM_COMBO_SELCHANGED, kComboId, 0}}));

    parent.messages.clear();
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    const QRect item = list->visualRect(combo->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    Pump();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(parent.messages, (std::vector<RecordedMessage> {{WM_COMBO_SELCHANGED, kComboId, 0}}));
}

// Picking the item that is already selected, whether the user or code selected it,
// changes nothing and is not announced; picking another one is.
TEST_F(Combo, PickingTheSelectedItemAgainIsNotASelectionChange)
{
    struct Case
    {
        const char* name;
        int setByCode;
        int picked;
        bool byKeys;
        bool announced;
    };
    // All cases share one combo and run in order; each sets its starting index by code and clears
    // the messages, so the count covers only the pick.
    const std::vector<Case> cases = {
        {"the same item by mouse", 1, 1, false, false},
        {"the same item by keys", 1, 1, true, false},
        {"another item by mouse", 1, 2, false, true},
        {"another item by keys", 2, 0, true, true},
        // Code moved the selection since the user's last pick: the parent knows it.
        {"what code selected", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->setCurrentIndex(c.setByCode);
        Pump();
        parent.messages.clear();
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        const QModelIndex item = combo->model()->index(c.picked, 0);
        if (c.byKeys) {
            list->setCurrentIndex(item);
            // Return picks the list's current item, just as the mouse click in the other branch
            // does.
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        }
        Pump();
        // Either kind of pick closes the popup.
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(combo->currentIndex(), c.picked);
        EXPECT_EQ(parent.Only(WM_COMBO_SELCHANGED).size(), c.announced ? 1u : 0u);
    }
}

// In a 129-pixel-wide face, x 120 and 125 are in the drop zone and x 30 is over the text; only the
// zone gives the hover look, a Leave event drops it, and a press there shows the pressed look
// until the release.
TEST_F(Combo, LooksFollowThePointer)
{
    struct Step
    {
        const char* name;
        std::function<void()> act;
        CSkinComboBox::Look look;
    };
    const std::vector<Step> steps = {
        {"over the drop zone",
            [&] {
                Move(combo, {120, 9}, Qt::NoButton);
            },
            CSkinComboBox::kLookHover},
        {"over the text",
            [&] {
                Move(combo, {30, 9}, Qt::NoButton);
            },
            CSkinComboBox::kLookNormal},
        {"back over the zone",
            [&] {
                Move(combo, {125, 9}, Qt::NoButton);
            },
            CSkinComboBox::kLookHover},
        {"leaving",
            [&] {
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(combo, &leave);
            },
            CSkinComboBox::kLookNormal},
        {"press in the zone",
            [&] {
                Press(combo, {120, 9});
            },
            CSkinComboBox::kLookPressed},
        {"release",
            [&] {
                Release(combo, {120, 9});
            },
            CSkinComboBox::kLookNormal},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(combo->GetLook(), step.look) << step.name;
    }
    combo->hidePopup();
}

// The drawn text is the first characters of the selection, as many as the limit says, and
// an ellipsis that tells the name goes on.
TEST_F(Combo, TextLimitCutsTheDrawnText)
{
    const QString longText = "Sequence capture with dark frame"; // 32 characters
    // Wide enough that the limit, not the face's width, decides where the text ends.
    combo->resize(400, combo->height());
    // Each render leaves a single item, sets the limit and grabs the face, so comparing two grabs
    // compares the drawn text.
    auto render = [&](const QString& text, int limit) {
        combo->clear();
        combo->addItem(text);
        combo->SetTextLimit(limit);
        return combo->grab().toImage();
    };
    // A limit of 100 cuts nothing, so the match shows that the default limit draws 18 characters
    // followed by an ellipsis.
    const QImage cut18 = render(longText, CSkinComboBox::kDefaultTextLimit);
    EXPECT_EQ(cut18, render(longText.left(18) + QChar(0x2026), 100));
    const QImage cut25 = render(longText, 25);
    EXPECT_EQ(cut25, render(longText.left(25) + QChar(0x2026), 100));
    EXPECT_NE(cut18, cut25);

    // With drawing turned off, the long item looks the same as an empty one.
    combo->SetDrawText(0);
    EXPECT_EQ(render(longText, 25), render(QString(), 25));
}

TEST_F(Combo, DisabledTextIsGrey)
{
    // The darkest pixel of the text area: full ink where a glyph covers a whole pixel,
    // lighter where its edge blends into the face.
    const auto darkestText = [](const QImage& shot) {
        // Scans rows 4 in from the top and bottom and columns 4..59, keeping the pixel with the
        // lowest qGray; a glyph's edges only blend lighter, so the darkest pixel is the full ink
        // colour.
        QRgb darkest = qRgb(255, 255, 255);
        for (int y = 4; y < shot.height() - 4; ++y)
            for (int x = 4; x < 60; ++x)
                if (qGray(shot.pixel(x, y)) < qGray(darkest))
                    darkest = shot.pixel(x, y);
        return darkest;
    };
    combo->setEnabled(false);
    const QRgb disabled = darkestText(Screenshot(combo, kComboScreens, "combo_disabled"));
    combo->setEnabled(true);
    const QRgb enabled = darkestText(Screenshot(combo, kComboScreens, "combo"));

    // This grey's qGray is (172*11+168*16+153*5)/32 = 167, so the disabled ink must reach at least
    // 165.
    const QRgb grey = qRgb(172, 168, 153);
    EXPECT_LT(qGray(enabled), 80) << "enabled text is black";
    EXPECT_GE(qGray(disabled), qGray(grey) - 2) << "disabled text is never darker than its grey";
    EXPECT_LT(qGray(disabled), 230) << "disabled text is drawn";
    // Red above blue tells this warm grey apart from a neutral one of similar lightness.
    EXPECT_GT(qRed(disabled), qBlue(disabled)) << "in the warm grey, not a neutral one";
}

} // namespace
