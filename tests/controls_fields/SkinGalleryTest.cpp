// The controls set up as the panels set them up, with the program's skin bitmaps, on a
// panel background: a picture to look at. Where a bitmap is missing the controls fall
// back to their flat look, so nothing here depends on the skin files.
#include "support/WidgetTestSupport.h"

#include "controls/SkinComboBox.h"
#include "controls/SkinEdit.h"
#include "controls/SkinNumberEdit.h"
#include "controls/TimeSpanEdit.h"
#include "platform/ui/ResourceFiles.h"

namespace {

// Saved in the same screenshot folder as the other field-control tests.
const QString kGalleryScreens = QStringLiteral("controls_fields");

TEST(SkinGallery, PanelControls)
{
    QWidget panel;
    panel.resize(420, 110);
    FillAsPanel(panel);
    panel.setFont(QFont(QStringLiteral("Liberation Sans"), 9));

    auto* combo = new CSkinComboBox(&panel);
    combo->setGeometry(8, 8, 129, 19);
    // The numbers are resource IDs handed over as they stand. A bitmap that fails to load leaves
    // the control flat, so the picture still renders.
    combo->SetBitmaps(303, 300, 302, 301);
    combo->addItems({"2592 x 1944", "1280 x 960"});
    auto* disabledCombo = new CSkinComboBox(&panel);
    disabledCombo->setGeometry(145, 8, 55, 19);
    disabledCombo->SetBitmaps(307, 304, 306, 305);
    disabledCombo->addItem("TIFF");
    // Disabled so the gallery also shows the disabled combo look.
    disabledCombo->setEnabled(false);

    auto* edit = new CSkinEdit(&panel);
    edit->setGeometry(210, 8, 159, 19);
    edit->SetBitmaps(297, 296);
    edit->setText("Sample_0001");
    auto* number = new CSkinNumberEdit(&panel);
    number->setGeometry(375, 8, 39, 19);
    number->SetBitmaps(294, 295);
    number->SetRange(0, 255);
    number->setText("128");

    auto* interval = new CTimeSpanEdit();
    // Create with bitmap IDs is expected to succeed exactly when both bitmaps 319 and 320 load.
    // When it fails, the entry is created again from the fixed sizes 36x19 and 19x19 so that its
    // fields still exist.
    const BOOL created = interval->Create(&panel, QRect(8, 40, 160, 27), 1300, 319, 320);
    EXPECT_EQ(created != 0, !LoadBitmapResource(319).isNull() && !LoadBitmapResource(320).isNull());
    if (!created)
        interval->Create(&panel, QRect(8, 40, 160, 27), 1300, QSize(36, 19), QSize(19, 19));
    auto* exposure = new CTimeSpanEditUs();
    // The exposure entry uses the same fallback, but its first Create result is not checked.
    if (!exposure->Create(&panel, QRect(175, 40, 200, 27), 1301, 319, 320))
        exposure->Create(&panel, QRect(175, 40, 200, 27), 1301, QSize(36, 19), QSize(19, 19));
    // Both entry kinds are handled through their shared base, so each receives the same edit and
    // button bitmaps.
    for (TimeSpanEntryWidget* entry : {static_cast<TimeSpanEntryWidget*>(interval),
             static_cast<TimeSpanEntryWidget*>(exposure)}) {
        entry->SetEditBitmaps(319, 318);
        entry->SetUpButtonBitmaps(317, 314, 316, 315);
        entry->SetDownButtonBitmaps(313, 310, 312, 311);
        entry->SetConfirmButtonBitmaps(320, 320, 320, 320);
    }
    interval->SetRange(1, 3'600'000);
    // 90'250 ms lies inside 1 to 3'600'000. The last check confirms that showing and painting the
    // entry leaves this value unchanged.
    interval->SetValue(90'250);
    exposure->SetRange(100, 2'000'000);
    exposure->SetValue(1'234'500);
    // Disabled so the picture also shows a disabled entry beside an enabled one.
    exposure->Enable(0);

    panel.show();
    Pump();
    const QImage shot = Screenshot(&panel, kGalleryScreens, "gallery");
    EXPECT_EQ(shot.size(), panel.size());
    EXPECT_EQ(interval->GetValue(), 90'250u);
}

} // namespace
