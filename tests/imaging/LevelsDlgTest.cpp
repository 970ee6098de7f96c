// The levels editor: Cancel brings back the pair in force at open whatever happened in
// between, out-of-range and crossing numbers are never applied, dragged markers keep a
// step apart, and tiny or flat pictures draw and stretch without a fault.
#include "ImagingFixture.h"

#include "controls/RangeSliderWnd.h"
#include "controls/SkinNumberEdit.h"
#include "imaging/LevelsDlg.h"

#include <QKeyEvent>

namespace imaging_test {
namespace {

using imaging::LevelPair;

// Loads a picture into the fixture's engine, reads back the pair the engine currently holds, and
// moves the dialog's markers the way a drag would.
class LevelsDlgTest : public ImagingTest
{
protected:
    void Load(int width, int height, bool ramp)
    {
        CxImage picture;
        ASSERT_TRUE(picture.Create(width, height, 24));
        // With ramp set, each column x gets the grey 40 + x*150/(width-1), so a 64-wide picture
        // runs from 40 at x=0 to 190 at x=63. Otherwise every pixel is 90, and max(width-1, 1)
        // keeps a one-column picture from dividing by zero.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    picture.GetRow(y)[3 * x + c]
                        = std::uint8_t(ramp ? 40 + (x * 150) / std::max(width - 1, 1) : 90);
        ASSERT_TRUE(picture.Save(File("levels.png")));
        ASSERT_EQ(engine.LoadImage(File("levels.png").c_str(), 1), 1);
    }

    LevelPair Requested() const
    {
        // Starting at -1 makes any value GetLevels leaves unwritten show up as -1 in a failure.
        short low = -1;
        short high = -1;
        engine.GetLevels(&low, &high);
        return {low, high};
    }

    void DragMarkers(CLevelsDlg& dialog, int low, int high)
    {
        // Sets both markers and then calls OnRangeChanged directly, the notification a drag would
        // produce.
        dialog.RangeSlider()->SetLowHigh(low, high);
        dialog.OnRangeChanged();
    }
};

TEST_F(LevelsDlgTest, CancelRestoresThePairInForceAtOpen)
{
    Load(64, 64, true);
    // This is the pair in force before the dialog exists; the constructor reads it into both
    // edits.
    engine.SetLevels(20, 230);
    CLevelsDlg dialog(engine);
    EXPECT_EQ(dialog.LowEdit()->text(), QStringLiteral("20"));
    EXPECT_EQ(dialog.HighEdit()->text(), QStringLiteral("230"));

    DragMarkers(dialog, 50, 230);
    EXPECT_EQ(Requested(), (LevelPair {50, 230}));
    EXPECT_EQ(dialog.LowEdit()->text(), QStringLiteral("50"));
    EXPECT_EQ(dialog.HighEdit()->text(), QStringLiteral("230"));

    // Typing into the high edit applies the pair at once and moves the slider's high marker with
    // it.
    dialog.HighEdit()->setText(QStringLiteral("180"));
    EXPECT_EQ(Requested(), (LevelPair {50, 180}));
    EXPECT_EQ(dialog.RangeSlider()->GetHigh(), 180);

    // Auto picks a pair from the picture's levels. For this ramp it differs from 50..180, and the
    // low edit follows it.
    dialog.OnAuto();
    const LevelPair automatic = Requested();
    EXPECT_NE(automatic, (LevelPair {50, 180}));
    EXPECT_EQ(dialog.LowEdit()->text(), QString::number(automatic.low));

    // Rejecting brings back 20..230 despite the drag, the typed number and the automatic pair in
    // between.
    dialog.reject();
    EXPECT_EQ(Requested(), (LevelPair {20, 230}));
}

TEST_F(LevelsDlgTest, OkKeepsTheLastPair)
{
    Load(64, 64, true);
    CLevelsDlg dialog(engine);
    DragMarkers(dialog, 30, 210);
    dialog.accept();
    EXPECT_EQ(Requested(), (LevelPair {30, 210}));
}

TEST_F(LevelsDlgTest, EscapeCancelsAndEnterConfirms)
{
    Load(16, 16, true);
    for (const bool escape : {true, false}) {
        // The engine is reset each round, so the pair the Escape round applies cannot carry into
        // the Return round.
        engine.SetLevels(0, 255);
        CLevelsDlg dialog(engine);
        DragMarkers(dialog, 60, 120);
        QKeyEvent key(QEvent::KeyPress, escape ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &key);
        EXPECT_EQ(dialog.result(), escape ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(Requested(), escape ? (LevelPair {0, 255}) : (LevelPair {60, 120}));
    }
}

TEST_F(LevelsDlgTest, NumbersOutsideTheRangeAreReplacedAndNotApplied)
{
    Load(16, 16, true);
    engine.SetLevels(10, 200);
    CLevelsDlg dialog(engine);
    // 300 is above 255, so the edit falls back to the last value, 200, and neither the engine nor
    // the marker moves.
    dialog.HighEdit()->setText(QStringLiteral("300"));
    EXPECT_EQ(dialog.HighEdit()->text(), QStringLiteral("200"));
    EXPECT_EQ(Requested(), (LevelPair {10, 200}));
    EXPECT_EQ(dialog.RangeSlider()->GetHigh(), 200);
}

TEST_F(LevelsDlgTest, LowAtOrAboveHighIsNeverApplied)
{
    Load(16, 16, true);
    engine.SetLevels(10, 200);
    CLevelsDlg dialog(engine);

    // Typed: the crossing pair waits, the engine and the markers keep the last sound one.
    dialog.LowEdit()->setText(QStringLiteral("220"));
    EXPECT_EQ(Requested(), (LevelPair {10, 200}));
    EXPECT_EQ(dialog.RangeSlider()->GetLow(), 10);
    // Low equal to high is no more applied than low above high.
    dialog.LowEdit()->setText(QStringLiteral("200"));
    EXPECT_EQ(Requested(), (LevelPair {10, 200}));
    // 120 is below 200, so the pair waiting in the edits is applied.
    dialog.LowEdit()->setText(QStringLiteral("120"));
    EXPECT_EQ(Requested(), (LevelPair {120, 200}));

    // Dragged: the moving marker stops one step short of the other.
    DragMarkers(dialog, 200, 200);
    // Dragged onto 200, the low marker stops at 199, and the marker and the edit show the same
    // kept value.
    EXPECT_EQ(Requested(), (LevelPair {199, 200}));
    EXPECT_EQ(dialog.RangeSlider()->GetLow(), 199);
    EXPECT_EQ(dialog.LowEdit()->text(), QStringLiteral("199"));
}

TEST_F(LevelsDlgTest, TinyAndFlatPicturesDrawAndStretchSafely)
{
    for (const bool ramp : {true, false}) {
        Load(7, 5, ramp); // 35 pixels: the mean count per level is 0
        CLevelsDlg dialog(engine);
        const QImage shot = dialog.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        // On tiny and flat pictures alike, Auto must still produce low below high, and the edits
        // must match what was applied.
        dialog.OnAuto();
        const LevelPair pair = Requested();
        EXPECT_LT(pair.low, pair.high) << "ramp " << ramp;
        EXPECT_EQ(dialog.LowEdit()->text(), QString::number(pair.low));
        EXPECT_EQ(dialog.HighEdit()->text(), QString::number(pair.high));
        // The engine must be able to apply the automatic pair to the loaded picture.
        EXPECT_EQ(engine.ApplyPendingAdjustments(), 1);
        dialog.reject();
    }
}

TEST_F(LevelsDlgTest, WithoutAPictureTheEditorStillWorks)
{
    // No picture is loaded here, so the drag, Auto and the drawing all run on an empty engine.
    CLevelsDlg dialog(engine);
    DragMarkers(dialog, 5, 250);
    EXPECT_EQ(dialog.GetPair(), (LevelPair {5, 250}));
    EXPECT_EQ(dialog.LowEdit()->text(), QStringLiteral("5"));
    dialog.OnAuto();
    EXPECT_FALSE(dialog.grab().isNull());
    dialog.reject();
    // After rejecting, the pair returns to 0..255, the pair in force when the dialog opened on a
    // fresh engine.
    EXPECT_EQ(dialog.GetPair(), (LevelPair {0, 255}));
}

} // namespace
} // namespace imaging_test
