// Scenarios of the picture side: the thumbnail strip and the Browse page (the folder in name
// order, opening by thumbnail, paging, notes, renaming and the trash), and the Image page
// (every adjustment, levels, Default, Save As and the question about unsaved edits), each
// checked on screen, in the panels' fields or by an outside reader of the files; the strip's
// frame and caption, which follow the picture shown through Deletes, a combination and
// Ctrl+O; and a multi-gigabyte file in the capture folder, shown and opened as a damaged one.
#include "CameraSteps.h"
#include "PictureSteps.h"
#include "Scenario.h"

#include "browse/BrowseToolBarDlg.h"
#include "browse/ImageInfoDlg.h"
#include "browse/ThumbnailListCtrl.h"
#include "browse/ThumbnailStripDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinSlider.h"
#include "imaging/AdjustSliders.h"
#include "imaging/FluoCombineDlg.h"
#include "imaging/ImageAdjustDlg.h"
#include "imaging/LevelsDlg.h"
#include "imaging/MultiViewDlg.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "services/ShellServices.h"
#include "support/PeakMemory.h"
#include "support/SparseFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <span>
#include <vector>

namespace {

using scenario::Input;
using scenario::Step;
using namespace scenario::steps;

namespace fs = std::filesystem;

// Converts a path through its narrow string, which QString::fromStdString reads as UTF-8, so
// failure messages and dialog input show the path as the filesystem spells it.
QString Q(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// ---------------------------------------------------------------- the Browse page

constexpr int kSeries = 14;
constexpr QSize kSeriesSize {160, 120};
// Ninety percent of a 160 by 120 picture, 19200 pixels, is 17280: enough of the colour to tell the
// picture fills the area, with room left for edges and scaling.
constexpr int kMostOfASeriesPicture = kSeriesSize.width() * kSeriesSize.height() * 9 / 10;

// Numbers carry no leading zeros, so Pic_10 sorts before Pic_2 as plain text; the strip must still
// list them by number.
QString SeriesName(int number)
{
    return QStringLiteral("Pic_%1.bmp").arg(number);
}

// Each picture of the series in a colour of its own, none of them grey.
QRgb SeriesColour(int number)
{
    // Number 1 gives (241, 33, 97) and number 14 gives (124, 202, 188); each channel moves by a
    // fixed step per number, so no two pictures of the series share a colour.
    return qRgb(250 - 9 * number, 20 + 13 * number, 90 + 7 * number);
}

// Finds a control of the information panel by its dialog id and control id; null when it is not
// there, which the Input calls taking it then refuse.
QWidget* InfoField(int id)
{
    return Input::Find(Input::Path(CImageInfoDlg::IDD, id));
}

// Passes once at least 17280 pixels of the picture area show that picture's own colour, so a
// neighbour's picture or an empty area cannot pass.
[[nodiscard]] bool ShowsSeriesPicture(int number)
{
    return WaitForPixelsOf(SeriesColour(number), kMostOfASeriesPicture,
        QStringLiteral("%1 to show in the picture area").arg(SeriesName(number)));
}

// A timed series in the capture folder, numbered without leading zeros and written in a
// shuffled order, so neither the order the folder keeps nor a plain text sort lists it as
// it was taken.
class BrowseScenario : public scenario::ScenarioSuite
{
public:
    // The pictures are written before the program starts, so its first scan of the capture folder
    // already holds the whole series.
    static void SetUpTestSuite()
    {
        // numbers holds 1 through 14.
        std::vector<int> numbers(kSeries);
        std::iota(numbers.begin(), numbers.end(), 1);
        // A fixed seed gives the same shuffled write order on every run, so a failure that depends
        // on the folder's order can be repeated.
        std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
        for (int number : numbers)
            ASSERT_TRUE(WritePicture(StartFolder() / SeriesName(number).toStdString(),
                Filled(kSeriesSize, SeriesColour(number))));
        // Started once for the whole suite; every scenario below shares this program and whatever
        // earlier scenarios left in it.
        StartProgram({.cameras = "colour"});
    }

protected:
    // Opens the series picture by its thumbnail; true once it shows, named in FileName.
    [[nodiscard]] static bool OpenSeriesPicture(int number)
    {
        // Short-circuits in order: the click, then the picture on screen, then the file name in
        // the panel, so a failure names the first of these that did not happen.
        return ClickThumbnail(SeriesName(number)) && ShowsSeriesPicture(number)
            && scenario::WaitForText(InfoField(CImageInfoDlg::IDC_FILE_NAME), SeriesName(number));
    }

    // Types `name` into the information panel's FileName, presses Save and says Yes.
    [[nodiscard]] static bool Rename(const QString& name)
    {
        // The question shows while the Save click is still being delivered, so its answer is armed
        // here, before the click, with the caption checked as well as the text.
        TheProgram().Answers().ExpectMessageBox(
            LoadString(IDS_ASK_RENAME_FILES), QMessageBox::Yes, LoadString(IDS_ATTENTION));
        // The keyboard goes back to the main window first, since an earlier question may still
        // hold it and the typed name would go elsewhere.
        return KeyboardBackToMainWindow() && TypeInto(InfoField(CImageInfoDlg::IDC_FILE_NAME), name)
            && Input::Click(InfoField(CImageInfoDlg::IDC_SAVE))
            && TheProgram().Answers().WaitAnswered();
    }
};

// The strip must list the series by its numbers, 1 to 14, though the files were written shuffled
// and named without leading zeros.
TEST_F(BrowseScenario, TheStripListsTheFolderInNameOrder)
{
    Step(QStringLiteral("go to the Browse tab"));
    // The Browse tab opens the folder's first picture in the strip's order, which the next line
    // checks is Pic_1.
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    EXPECT_TRUE(ShowsSeriesPicture(1)) << "the folder's first picture is not the one shown";

    Step(QStringLiteral("page through the strip"));
    QStringList taken;
    for (int number = 1; number <= kSeries; ++number)
        taken << SeriesName(number);
    // Both lists are joined into one string each, so a mismatch prints the whole order seen next
    // to the order expected.
    EXPECT_EQ(NamesPagedThrough().join(u' ').toStdString(), taken.join(u' ').toStdString());
}

// A thumbnail clicked on the Capture tab asks before replacing the live picture: No keeps the
// Capture page, Yes goes to the Image page with the picture.
TEST_F(BrowseScenario, OnTheCaptureTabAThumbnailAsksBeforeLeavingTheLivePicture)
{
    ASSERT_TRUE(ClickTab(IManageView::kCaptureTab));

    Step(QStringLiteral("click Pic_2, No: the Capture tab stays"));
    // The No answer is armed before the click, since the question shows while the click is being
    // handled.
    TheProgram().Answers().ExpectMessageBox(
        LoadString(IDS_ASK_SHOW_IMAGE), QMessageBox::No, LoadString(IDS_ATTENTION_SHOW));
    ASSERT_TRUE(ClickThumbnail(SeriesName(2)));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    // Several event-loop rounds pass first, so a tab change that No should have stopped has had
    // time to show before the page is checked.
    for (int round = 0; round < 5; ++round)
        scenario::Round();
    EXPECT_TRUE(WaitForPageOf(IManageView::kCaptureTab));

    Step(QStringLiteral("click Pic_2, Yes: the Image tab shows it"));
    // The same question armed again, this time with Yes, since each armed answer is used by one
    // window only.
    TheProgram().Answers().ExpectMessageBox(
        LoadString(IDS_ASK_SHOW_IMAGE), QMessageBox::Yes, LoadString(IDS_ATTENTION_SHOW));
    ASSERT_TRUE(ClickThumbnail(SeriesName(2)));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_TRUE(WaitForPageOf(IManageView::kImageTab));
    EXPECT_TRUE(ShowsSeriesPicture(2));
    EXPECT_TRUE(ClickTab(IManageView::kCaptureTab));
    // The questions took the keyboard; the next scenario types into the main window.
    EXPECT_TRUE(KeyboardBackToMainWindow());
}

// One picture goes through the whole Browse page: opened from the first and from a later page,
// given a note, renamed with the note kept, then trashed.
TEST_F(BrowseScenario, APictureIsOpenedNotedRenamedAndTrashedFromTheBrowsePage)
{
    const QString note = QStringLiteral("Stage 4, left well");
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    // Kept across steps, since the same FileName control is read again after the rename.
    QWidget* fileName = InfoField(CImageInfoDlg::IDC_FILE_NAME);
    ASSERT_NE(fileName, nullptr);

    Step(QStringLiteral("open Pic_3 by its thumbnail"));
    ASSERT_TRUE(OpenSeriesPicture(3));

    Step(QStringLiteral("page on to Pic_12 and open it"));
    // Checked first so that opening Pic_12 below has to page the strip, not click a thumbnail
    // already in view.
    ASSERT_FALSE(ShownNames().contains(SeriesName(12))) << "Pic_12 shows on the first page";
    ASSERT_TRUE(OpenSeriesPicture(12));

    Step(QStringLiteral("write a note for Pic_12 and save it"));
    ASSERT_TRUE(TypeInto(InfoField(CImageInfoDlg::IDC_NOTE), note));
    // Save is clicked without any answer armed, so a question here would show up unarmed and fail
    // the scenario.
    ASSERT_TRUE(Input::Click(InfoField(CImageInfoDlg::IDC_SAVE)));

    Step(QStringLiteral("open Pic_3, then Pic_12 again"));
    ASSERT_TRUE(OpenSeriesPicture(3));
    // Pic_3 was never noted, so an empty note shows the note is kept per picture and not left over
    // from Pic_12.
    EXPECT_TRUE(NoteShown().isEmpty()) << NoteShown().toStdString();
    ASSERT_TRUE(OpenSeriesPicture(12));
    EXPECT_EQ(NoteShown().toStdString(), note.toStdString());

    Step(QStringLiteral("rename Pic_12 to Well_A"));
    // Both paths lie in the capture folder, and the rename keeps the .bmp extension.
    const fs::path before = StartFolder() / "Pic_12.bmp";
    const fs::path after = StartFolder() / "Well_A.bmp";
    ASSERT_TRUE(Rename(QStringLiteral("Well_A")));
    // The disk is polled, since the rename may land after the question's answer returns; both the
    // new file appearing and the old one going are required.
    EXPECT_TRUE(scenario::WaitUntil([&] { return fs::exists(after) && !fs::exists(before); },
        QStringLiteral("%1 to be renamed %2 on disk").arg(Q(before), Q(after))));
    // Each call pages through the whole strip, so the new name must show up and the old one must
    // be gone anywhere in the folder's list.
    EXPECT_TRUE(NamesPagedThrough().contains(QStringLiteral("Well_A.bmp")));
    EXPECT_FALSE(NamesPagedThrough().contains(SeriesName(12)));

    Step(QStringLiteral("open Pic_3, then Well_A: the note came along"));
    ASSERT_TRUE(OpenSeriesPicture(3));
    // Opened by clicking directly, since Well_A is not one of the numbered series names; its
    // colour is still that of number 12.
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("Well_A.bmp")));
    ASSERT_TRUE(ShowsSeriesPicture(12));
    EXPECT_TRUE(scenario::WaitForText(fileName, QStringLiteral("Well_A.bmp")));
    EXPECT_EQ(NoteShown().toStdString(), note.toStdString());

    Step(QStringLiteral("delete Well_A with the browse tool bar"));
    // Where the desktop's trash keeps files under the test home; the delete must move the file
    // there, not erase it.
    const fs::path trashed = Home() / ".local/share/Trash/files/Well_A.bmp";
    TheProgram().Answers().ExpectMessageBox(
        LoadString(IDS_ASK_DELETE_IMAGE), QMessageBox::Yes, LoadString(IDS_ATTENTION));
    ASSERT_TRUE(Input::Click(
        Input::Find(Input::Path(CBrowseToolBarDlg::IDD, CBrowseToolBarDlg::IDC_DELETE))));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    // The file must leave the capture folder and show up in the trash, both checked in one
    // condition so neither passes alone.
    EXPECT_TRUE(scenario::WaitUntil([&] { return !fs::exists(after) && fs::exists(trashed); },
        QStringLiteral("%1 to move to the trash, %2").arg(Q(after), Q(trashed))));
    EXPECT_FALSE(NamesPagedThrough().contains(QStringLiteral("Well_A.bmp")));
}

// After a rename, the Image tab and the Browse tab go on showing the renamed picture under its new
// name.
TEST_F(BrowseScenario, ARenamedPictureStaysShownOnTheOtherTabs)
{
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    QWidget* fileName = InfoField(CImageInfoDlg::IDC_FILE_NAME);
    ASSERT_NE(fileName, nullptr);

    Step(QStringLiteral("open Pic_5 and rename it to Renamed_5"));
    ASSERT_TRUE(OpenSeriesPicture(5));
    ASSERT_TRUE(Rename(QStringLiteral("Renamed_5")));
    // The file itself is waited for before switching tabs, so the check below sees the tabs after
    // the rename has landed.
    ASSERT_TRUE(scenario::WaitUntil([] { return fs::exists(StartFolder() / "Renamed_5.bmp"); },
        QStringLiteral("Renamed_5.bmp on disk")));

    Step(QStringLiteral("click the Image tab"));
    ASSERT_TRUE(ClickTab(IManageView::kImageTab));
    EXPECT_TRUE(ShowsSeriesPicture(5));

    Step(QStringLiteral("back to the Browse tab"));
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    EXPECT_TRUE(ShowsSeriesPicture(5));
    EXPECT_TRUE(scenario::WaitForText(fileName, QStringLiteral("Renamed_5.bmp")));
}

// A picture whose name is as long as a file name may be (255 bytes) beside a short one.
const QString kLongName = QStringLiteral("Stage_4_left_well_%1.bmp").arg(QString(233, u'n'));
// Two colours far apart, so the picture area tells the long-named picture from Short.bmp.
constexpr QRgb kLongColour = qRgb(30, 140, 220);
constexpr QRgb kShortColour = qRgb(220, 120, 40);

class LongNameScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        // The prefix Stage_4_left_well_ is 18 bytes, the n's 233 and .bmp 4, so the name is 255
        // bytes in UTF-8, as long as a file name may be.
        ASSERT_EQ(kLongName.toUtf8().size(), 255);
        std::error_code error;
        // Clears the capture folder of earlier suites' pictures; the error_code overload does not
        // throw, so a folder that is absent is no failure.
        fs::remove_all(StartFolder(), error);
        // Each picture is a plain fill in its own colour, which is all the open checks below look
        // for.
        for (const auto& [name, colour] : {std::pair {kLongName, kLongColour},
                 std::pair {QStringLiteral("Short.bmp"), kShortColour}}) {
            QImage picture(kSeriesSize, QImage::Format_RGB32);
            picture.fill(colour);
            ASSERT_TRUE(WritePicture(StartFolder() / name.toStdString(), picture));
        }
        StartProgram({.cameras = "colour"});
    }
};

// The note files of the data folder that hold `note` for the picture `name`, as an outside
// reader of those files finds them.
int NoteFilesHolding(const QString& name, const QString& note)
{
    // The data folder under the test home where the notes are kept, read here the way an outside
    // program would read it.
    const fs::path folder = Home() / ".local/share/Quillmoor/PicRecord";
    // For the picture Short.bmp and the note used below, this is "[Short.bmp]\nNote=Stage 4, left
    // well\n": the picture's section line and the Note line right after it.
    const std::string wanted = "[" + name.toStdString() + "]\nNote=" + note.toStdString() + "\n";
    int found = 0;
    std::error_code error;
    // With the error_code overload, a missing folder ends the loop at once instead of throwing, so
    // the count is 0 and the expectation fails.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        QFile file(Q(entry.path()));
        // A file that cannot be opened counts as not holding the note; any file whose bytes
        // contain the text counts once, however often it holds it.
        if (file.open(QIODevice::ReadOnly)
            && file.readAll().toStdString().find(wanted) != std::string::npos)
            ++found;
    }
    return found;
}

// A note saved for a picture with a 255-byte name is stored under that full name and shows again
// when the picture is opened later.
TEST_F(LongNameScenario, ANoteOnAPictureWithALongNameIsKept)
{
    const QString note = QStringLiteral("Stage 4, left well");
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    // Opening checks the click, most of the area in the picture's colour, and the full name in
    // FileName, in that order.
    const auto open = [](const QString& name, QRgb colour) {
        return ClickThumbnail(name)
            && WaitForPixelsOf(colour, kMostOfASeriesPicture, name + QStringLiteral(" to show"))
            && scenario::WaitForText(InfoField(CImageInfoDlg::IDC_FILE_NAME), name);
    };

    Step(QStringLiteral("open the long-named picture, type a note, Save"));
    ASSERT_TRUE(open(kLongName, kLongColour));
    ASSERT_TRUE(TypeInto(InfoField(CImageInfoDlg::IDC_NOTE), note));
    ASSERT_TRUE(Input::Click(InfoField(CImageInfoDlg::IDC_SAVE)));
    // Exactly one, so a note stored under a cut name (zero) or written to two files (two) both
    // fail.
    EXPECT_EQ(NoteFilesHolding(kLongName, note), 1) << "the note is not stored";

    Step(QStringLiteral("open Short.bmp, then the long-named picture again"));
    ASSERT_TRUE(open(QStringLiteral("Short.bmp"), kShortColour));
    // Short.bmp has no note, so the field is empty between the two opens of the long-named
    // picture.
    EXPECT_TRUE(NoteShown().isEmpty()) << NoteShown().toStdString();
    ASSERT_TRUE(open(kLongName, kLongColour));
    EXPECT_EQ(NoteShown().toStdString(), note.toStdString());
}

// ---------------------------------------------------------------- the Image page

constexpr QSize kSpecimenSize {200, 150};
// The key band is the top 20 rows of a specimen.
constexpr int kKeyRows = 20;
// The band along a specimen's top in a colour its pattern never has: which picture shows.
constexpr QRgb kKeyA = qRgb(250, 20, 200);
constexpr QRgb kKeyB = qRgb(20, 240, 60);
// Ninety percent of the key band, 200 by 20 pixels, is 3600: enough band on screen to tell which
// specimen shows.
constexpr int kMostOfAKey = kSpecimenSize.width() * kKeyRows * 9 / 10;

// A picture every adjustment changes: colour gradients (brightness, contrast, gamma,
// saturation, levels) over a fine checker (sharpen), under its key band.
QImage Specimen(QRgb key)
{
    // Drawn in RGB32, so each pixel set here reads back as the same qRgb.
    QImage picture(kSpecimenSize, QImage::Format_RGB32);
    // Below the band, red runs 40 to 189 across the width and green 60 to 189 down the rows; at
    // (100, 50) a pixel is (115, 90, 70), blue taking 70 or 180 in alternating 3-by-3 cells.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y,
                y < kKeyRows ? key
                             : qRgb(40 + x * 150 / kSpecimenSize.width(),
                                 40 + y * 150 / kSpecimenSize.height(),
                                 ((x / 3 + y / 3) % 2) != 0 ? 70 : 180));
    return picture;
}

// What brightness `amount` makes of a picture: every sample raised by it, within 0..255.
QImage Brightened(const QImage& picture, int amount)
{
    // Converted so pixel and setPixel work in plain RGB, whatever the format the picture came in.
    QImage result = picture.convertToFormat(QImage::Format_RGB32);
    // Sample 200 raised by 80 clamps at 255, and a negative amount stops at 0.
    const auto raise = [amount](int sample) { return std::clamp(sample + amount, 0, 255); };
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = result.pixel(x, y);
            result.setPixel(
                x, y, qRgb(raise(qRed(pixel)), raise(qGreen(pixel)), raise(qBlue(pixel))));
        }
    return result;
}

CSkinSlider* AdjustSlider(int id)
{
    // Looks the slider up by its control id in the adjustment panel and casts to CSkinSlider; null
    // if it is missing or of another class.
    return Input::Find<CSkinSlider>(Input::Path(CImageAdjustDlg::IDD, id));
}

QWidget* AdjustButton(int id)
{
    return Input::Find(Input::Path(CImageAdjustDlg::IDD, id));
}

// The brightness slider a quarter of its length to the right; the amount it shows.
[[nodiscard]] int Brighten()
{
    // The first entry of the adjustment table is taken as the brightness slider.
    const imaging::AdjustSlider& entry = imaging::kAdjustSliders[0];
    CSkinSlider* slider = AdjustSlider(entry.sliderId);
    QWidget* value = Input::Find(Input::Path(CImageAdjustDlg::IDD, entry.editId));
    // The drag starts at the thumb's current pixel and ends a quarter of the slider's width
    // further right; any missing control or failed drag gives 0.
    if (slider == nullptr || value == nullptr
        || !DragSlider(slider, slider->PosToPixel(slider->GetPos()) + slider->width() / 4))
        return 0;
    // The amount is read from the value edit, as a user would see it; text that is not a whole
    // number also reads as 0, which callers reject with ASSERT_GT.
    return scenario::ShownText(value).toInt();
}

// The picture area shows exactly `expected` again.
[[nodiscard]] bool WaitForScreen(const QImage& expected, const QString& what)
{
    // The wait compares the whole picture area pixel for pixel, so a restore that leaves even one
    // pixel changed keeps waiting.
    QWidget* area = PictureArea();
    return scenario::WaitUntil([&] { return scenario::ScreenPixels(area) == expected; }, what,
        [&] {
            // Only computed on failure: the number of pixels that differ, which tells a nearly
            // restored picture from one still edited.
            const QImage shown = scenario::ScreenPixels(area);
            int differing = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    differing += shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            return QStringLiteral("%1 pixels differ").arg(differing);
        });
}

// What a slider's value edit shows at the neutral position: gamma as a factor, sharpen in
// tenths, the others as whole numbers.
QString NeutralText(imaging::Adjustment kind)
{
    // The switch falls to the whole-number text for every kind but gamma and sharpen.
    switch (kind) {
    case imaging::Adjustment::Gamma:
        return QStringLiteral("1.00");
    case imaging::Adjustment::Sharpen:
        return QStringLiteral("0.0");
    default:
        return QStringLiteral("0");
    }
}

// The five sliders as a user sees them: each one's pixels on screen and its value text.
struct SliderLook
{
    CSkinSlider* slider = nullptr;
    QWidget* value = nullptr;
    QImage drawn;
    QString text;
};

std::vector<SliderLook> SlidersShown()
{
    std::vector<SliderLook> looks;
    // One look per entry, in the table's order, so index i of a look and of kAdjustSliders name
    // the same slider.
    for (const imaging::AdjustSlider& entry : imaging::kAdjustSliders) {
        SliderLook look;
        look.slider = AdjustSlider(entry.sliderId);
        look.value = Input::Find(Input::Path(CImageAdjustDlg::IDD, entry.editId));
        // A missing slider or edit leaves the look's image null and its text empty; the
        // comparisons below then report it as astray.
        if (look.slider != nullptr && look.value != nullptr) {
            look.drawn = scenario::ScreenPixels(look.slider);
            look.text = scenario::ShownText(look.value);
        }
        looks.push_back(look);
    }
    return looks;
}

// Waits until every slider is drawn as in `neutral` (its thumb where it was before any
// edit) and shows its neutral value text.
[[nodiscard]] bool WaitForNeutralSliders(const std::vector<SliderLook>& neutral)
{
    // Builds the failure text itself; an empty string means every slider is back, so the same
    // lambda serves as both condition and message.
    const auto astray = [&neutral] {
        QStringList names;
        const std::vector<SliderLook> now = SlidersShown();
        for (std::size_t i = 0; i < now.size(); ++i) {
            const imaging::AdjustSlider& entry = imaging::kAdjustSliders[i];
            // The thumb is judged by the slider's pixels, so a value reset while the thumb stays
            // drawn in place still fails.
            if (now[i].drawn != neutral[i].drawn)
                names << QStringLiteral("slider %1 drawn elsewhere").arg(entry.sliderId);
            if (now[i].text != NeutralText(entry.kind))
                names << QStringLiteral("value %1 shows \"%2\"").arg(entry.editId).arg(now[i].text);
        }
        return names.join(QStringLiteral(", "));
    };
    return scenario::WaitUntil([&] { return astray().isEmpty(); },
        QStringLiteral("every slider back at its neutral place and value"), astray);
}

// The levels editor: `low` typed as the dark level, then OK or Cancel.
void AnswerLevels(scenario::Modals& answers, int low, int button)
{
    // The answer is meant for the levels editor only; a window with another object name is refused
    // without input, and Modals then closes it.
    answers.Expect(QStringLiteral("the levels editor"), [low, button](QWidget& dialog) {
        const auto control = [](int id) { return Input::Find(Input::Path(CLevelsDlg::IDD, id)); };
        // The dark level goes into the LOW control, then `button` (IDOK or IDCANCEL) is clicked by
        // its id.
        return dialog.objectName() == QString::number(CLevelsDlg::IDD)
            && TypeInto(control(CLevelsDlg::IDC_LOW), QString::number(low))
            && Input::Click(control(button));
    });
}

// Two specimens in the capture folder, A listed (and opened) first; each scenario starts
// on the Image tab with A shown and nothing edited.
class ImagePageScenario : public scenario::ScenarioSuite
{
public:
    // Named so that Specimen_A comes first in the folder's order.
    static void SetUpTestSuite()
    {
        std::error_code error;
        fs::remove_all(StartFolder(), error);
        ASSERT_TRUE(WritePicture(StartFolder() / "Specimen_A.bmp", Specimen(kKeyA)));
        ASSERT_TRUE(WritePicture(StartFolder() / "Specimen_B.bmp", Specimen(kKeyB)));
        StartProgram({.cameras = "colour"});
    }

protected:
    // Each scenario reopens Specimen_A on the Image tab and waits for its key band, so it starts
    // from a known picture.
    void SetUp() override
    {
        ScenarioSuite::SetUp();
        ASSERT_TRUE(ClickTab(IManageView::kImageTab));
        ASSERT_TRUE(ClickThumbnail(QStringLiteral("Specimen_A.bmp")));
        ASSERT_TRUE(WaitForPixelsOf(kKeyA, kMostOfAKey, QStringLiteral("Specimen_A to show")));
    }
};

TEST_F(ImagePageScenario, EveryAdjustmentAndLevelsChangeThePictureAndDefaultRestoresIt)
{
    QWidget* area = PictureArea();
    ASSERT_NE(area, nullptr);
    // The picture as shown before any edit; every Default below must bring back exactly these
    // pixels.
    const QImage original = scenario::ScreenPixels(area);
    // The sliders' neutral looks are captured before any edit, for the thumb positions checked
    // after each Default.
    const std::vector<SliderLook> neutral = SlidersShown();
    for (std::size_t i = 0; i < neutral.size(); ++i) {
        ASSERT_TRUE(neutral[i].slider != nullptr && neutral[i].value != nullptr);
        EXPECT_EQ(neutral[i].text, NeutralText(imaging::kAdjustSliders[i].kind))
            << "slider " << imaging::kAdjustSliders[i].sliderId << " before any edit";
    }

    // Each slider is moved and reset in turn, so every change and every restore is due to that
    // slider alone.
    for (std::size_t i = 0; i < neutral.size(); ++i) {
        CSkinSlider* slider = neutral[i].slider;
        Step(QStringLiteral("drag slider %1 and press Default")
                 .arg(imaging::kAdjustSliders[i].sliderId));
        // A quarter of its length to the right of where the thumb is drawn.
        ASSERT_TRUE(DragSlider(slider, slider->PosToPixel(slider->GetPos()) + slider->width() / 4));
        // Expected, not asserted, so a slider that changes nothing is reported and the loop goes
        // on to the next.
        EXPECT_TRUE(
            scenario::WaitForChange(area, original, QStringLiteral("the picture to change")));
        EXPECT_TRUE(scenario::WaitForChange(
            slider, neutral[i].drawn, QStringLiteral("the thumb to move on screen")));
        // Default after every slider, so the next one starts from the neutral picture.
        ASSERT_TRUE(Input::Click(AdjustButton(CImageAdjustDlg::IDC_DEFAULT)));
        EXPECT_TRUE(WaitForScreen(original, QStringLiteral("Default to restore the picture")));
        ASSERT_TRUE(WaitForNeutralSliders(neutral));
    }

    Step(QStringLiteral("Levels: a dark level of 60, OK, then Default"));
    // The answer is armed before the Levels button opens the editor.
    AnswerLevels(TheProgram().Answers(), 60, IDOK);
    ASSERT_TRUE(Input::Click(AdjustButton(CImageAdjustDlg::IDC_LEVELS)));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    // A dark level of 60 must change the picture, and Default must undo levels as it does the
    // sliders.
    EXPECT_TRUE(scenario::WaitForChange(area, original, QStringLiteral("the picture to change")));
    ASSERT_TRUE(Input::Click(AdjustButton(CImageAdjustDlg::IDC_DEFAULT)));
    EXPECT_TRUE(WaitForScreen(original, QStringLiteral("Default to restore the picture")));
    EXPECT_TRUE(WaitForNeutralSliders(neutral));

    Step(QStringLiteral("brighten, then Save As Adjusted.png"));
    const fs::path saved = StartFolder() / "Adjusted.png";
    // Only brightness is changed here, so the saved file can be predicted with Brightened.
    const int amount = Brighten();
    ASSERT_GT(amount, 0);
    // The file dialog's answer types the full path of Adjusted.png and presses Enter.
    TheProgram().Answers().ExpectFileDialog(Q(saved));
    ASSERT_TRUE(Input::Click(
        Input::Find(Input::Path(CBrowseToolBarDlg::IDD, CBrowseToolBarDlg::IDC_SAVE_AS))));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    // The dialog closing is not enough; the file must exist on disk before it is read back.
    ASSERT_TRUE(scenario::WaitForFile(saved));

    Step(QStringLiteral("read Adjusted.png back"));
    // Read through QImage, as an outside program would read it, in RGB32 like the expected
    // picture.
    const QImage read = QImage(Q(saved)).convertToFormat(QImage::Format_RGB32);
    // The prediction is the unedited specimen with every sample raised by the amount the edit
    // shows, key band included.
    const QImage expected = Brightened(Specimen(kKeyA), amount);
    ASSERT_EQ(read.size(), expected.size());
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            if (read.pixel(x, y) != expected.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << "the first at (" << first.x() << ", " << first.y() << ")";
}

// After Default has taken an edit back, switching pictures must ask nothing; a question would show
// up unarmed and fail the scenario.
TEST_F(ImagePageScenario, EditsTakenBackLeaveNothingToSave)
{
    Step(QStringLiteral("brighten, then press Default"));
    QWidget* area = PictureArea();
    const QImage original = scenario::ScreenPixels(area);
    ASSERT_GT(Brighten(), 0);
    ASSERT_TRUE(scenario::WaitForChange(area, original, QStringLiteral("the picture to change")));
    ASSERT_TRUE(Input::Click(AdjustButton(CImageAdjustDlg::IDC_DEFAULT)));
    // The restore must be exact before moving on, otherwise a leftover edit could make the switch
    // below ask.
    ASSERT_TRUE(WaitForScreen(original, QStringLiteral("Default to restore the picture")));

    Step(QStringLiteral("open Specimen_B: no question"));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("Specimen_B.bmp")));
    EXPECT_TRUE(WaitForPixelsOf(kKeyB, kMostOfAKey, QStringLiteral("Specimen_B to show")));

    Step(QStringLiteral("Levels: a dark level of 60, then Cancel"));
    // The levels editor is answered with Cancel, which must leave nothing to save.
    AnswerLevels(TheProgram().Answers(), 60, IDCANCEL);
    ASSERT_TRUE(Input::Click(AdjustButton(CImageAdjustDlg::IDC_LEVELS)));
    // Waited for so the Cancel has been given before Specimen_A is opened.
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());

    Step(QStringLiteral("open Specimen_A: no question"));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("Specimen_A.bmp")));
    EXPECT_TRUE(WaitForPixelsOf(kKeyA, kMostOfAKey, QStringLiteral("Specimen_A to show")));
}

TEST_F(ImagePageScenario, ACancelledSaveKeepsTheEditedPictureOpen)
{
    Step(QStringLiteral("brighten Specimen_A"));
    const int amount = Brighten();
    ASSERT_GT(amount, 0);
    // The colour of the key band once brightened: with an amount of 20, kKeyA (250, 20, 200)
    // becomes (255, 40, 220).
    const QRgb brightKey = Brightened(Specimen(kKeyA), amount).pixel(0, 0);
    ASSERT_TRUE(WaitForPixelsOf(brightKey, kMostOfAKey, QStringLiteral("the brighter key band")));

    Step(QStringLiteral("open Specimen_B, say OK to saving, cancel the file dialog"));
    // Armed in the order they show: the question about the unsaved edit, answered Ok, then the
    // Save As dialog it opens, cancelled.
    TheProgram().Answers().ExpectMessageBox(LoadString(IDS_ASK_SAVE_EDITED), QMessageBox::Ok);
    TheProgram().Answers().ExpectFileDialogCancelled();
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("Specimen_B.bmp")));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());

    Step(QStringLiteral("Specimen_A stays, with its edit"));
    // Ten rounds let a wrong switch to Specimen_B happen first, since the checks below look for
    // something that should not appear.
    for (int round = 0; round < 10; ++round)
        scenario::Round();
    const QImage shown = scenario::ScreenPixels(PictureArea());
    // No pixel of B's key band may show at all.
    EXPECT_EQ(PixelsOf(shown, kKeyB), 0) << "Specimen_B was opened";
    EXPECT_GE(PixelsOf(shown, brightKey), kMostOfAKey) << "the edited Specimen_A is gone";
    // The brightness value edit must still read the amount, so the cancel kept the edit in the
    // panel too.
    EXPECT_EQ(scenario::ShownText(Input::Find(
                  Input::Path(CImageAdjustDlg::IDD, imaging::kAdjustSliders[0].editId))),
        QString::number(amount))
        << "the brightness slider lost the edit";

    Step(QStringLiteral("Default takes the edit back"));
    ASSERT_TRUE(Input::Click(AdjustButton(CImageAdjustDlg::IDC_DEFAULT)));
    // After Default the unbrightened key band shows again, so the edit was still there and still
    // undoable.
    EXPECT_TRUE(WaitForPixelsOf(kKeyA, kMostOfAKey, QStringLiteral("Specimen_A as it was")));
}

TEST_F(ImagePageScenario, DeletingAnEditedPictureAsksFirstAndCancelKeepsIt)
{
    const fs::path file = StartFolder() / "Specimen_A.bmp";
    const fs::path trashed = Home() / ".local/share/Trash/files/Specimen_A.bmp";
    // The strip's caption, which names the current picture.
    QWidget* caption
        = Input::Find(Input::Path(CThumbnailStripDlg::IDD, CThumbnailStripDlg::IDC_CAPTION));
    ASSERT_NE(caption, nullptr);

    Step(QStringLiteral("brighten Specimen_A"));
    const int amount = Brighten();
    ASSERT_GT(amount, 0);
    const QRgb brightKey = Brightened(Specimen(kKeyA), amount).pixel(0, 0);
    ASSERT_TRUE(WaitForPixelsOf(brightKey, kMostOfAKey, QStringLiteral("the brighter key band")));

    Step(QStringLiteral("Delete, Yes, then Cancel at the question about the edits"));
    // Two questions armed in order: the delete confirmation answered Yes, then the unsaved-edit
    // question answered Cancel, which must call off the delete.
    TheProgram().Answers().ExpectMessageBox(
        LoadString(IDS_ASK_DELETE_IMAGE), QMessageBox::Yes, LoadString(IDS_ATTENTION));
    TheProgram().Answers().ExpectMessageBox(LoadString(IDS_ASK_SAVE_EDITED), QMessageBox::Cancel);
    ASSERT_TRUE(Input::Click(
        Input::Find(Input::Path(CBrowseToolBarDlg::IDD, CBrowseToolBarDlg::IDC_DELETE))));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());

    Step(QStringLiteral("Specimen_A stays: on disk, shown with its edit, named and framed"));
    for (int round = 0; round < 10; ++round)
        scenario::Round();
    // Cancel keeps the file in the capture folder and out of the trash.
    EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_FALSE(fs::exists(trashed)) << trashed;
    const QImage shown = scenario::ScreenPixels(PictureArea());
    EXPECT_GE(PixelsOf(shown, brightKey), kMostOfAKey) << "the edited Specimen_A is gone";
    EXPECT_EQ(PixelsOf(shown, kKeyB), 0) << "Specimen_B was opened";
    // The caption is the resource text followed directly by the file name; trimmed, since only its
    // words are compared.
    EXPECT_EQ(scenario::ShownText(caption).trimmed().toStdString(),
        (LoadString(IDS_CURRENT_PICTURE) + QStringLiteral("Specimen_A.bmp")).toStdString());
    EXPECT_EQ(FramedName().toStdString(), "Specimen_A.bmp");
    EXPECT_TRUE(NamesPagedThrough().contains(QStringLiteral("Specimen_A.bmp")));

    Step(QStringLiteral("Default takes the edit back"));
    ASSERT_TRUE(Input::Click(AdjustButton(CImageAdjustDlg::IDC_DEFAULT)));
    EXPECT_TRUE(WaitForPixelsOf(kKeyA, kMostOfAKey, QStringLiteral("Specimen_A as it was")));
}

// ---------------------------------------------------------------- the channel panes

constexpr QSize kChannelSize {160, 120};
// One grey level for the whole channel picture, so its pixels are recognised exactly.
constexpr int kChannelGrey = 59;

// The fluorescence channel panes seen by a user: one grey picture, the first channel after
// the program started.
class ChannelPaneScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        std::error_code error;
        fs::remove_all(StartFolder(), error);
        // Greyscale8 stores the level once per pixel; a pane showing it untinted draws (59, 59,
        // 59).
        QImage grey(kChannelSize, QImage::Format_Grayscale8);
        grey.fill(kChannelGrey);
        ASSERT_TRUE(WritePicture(StartFolder() / "Channel_Grey.png", grey));
        ASSERT_TRUE(WritePicture(StartFolder() / "Dim_Ramp.png", DimRamp()));
        StartProgram({.cameras = "colour"});
    }

    // A dim grey channel: its levels run from 100 at the left edge to 150 at the right.
    static constexpr int kDimLow = 100;
    // Neither end reaches 0 or 255, so a stretch of the levels shows up in the combined picture.
    static constexpr int kDimHigh = 150;
    static QImage DimRamp()
    {
        QImage ramp(kChannelSize, QImage::Format_Grayscale8);
        for (int y = 0; y < ramp.height(); ++y)
            for (int x = 0; x < ramp.width(); ++x)
                ramp.scanLine(y)[x]
                    = uchar(kDimLow + (kDimHigh - kDimLow) * x / (ramp.width() - 1));
        return ramp;
    }
};

// The top-left pane as it shows on screen: the top-left quarter of the panes' container.
QImage TopLeftPane(const QWidget* panes)
{
    // The four panes are taken to split the container into equal quarters.
    return scenario::ScreenPixels(panes).copy(0, 0, panes->width() / 2, panes->height() / 2);
}

// The box around the pixels that `shows` accepts.
QRect ExtentOf(const QImage& image, const std::function<bool(QRgb)>& shows)
{
    // An empty QRect united with each matching 1-by-1 rectangle becomes their bounding box; it
    // stays empty when no pixel matches.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (shows(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool IsChannelGrey(QRgb pixel)
{
    // The alpha byte is masked off both sides, so only red, green and blue are compared.
    return (pixel & 0xFFFFFF) == (qRgb(kChannelGrey, kChannelGrey, kChannelGrey) & 0xFFFFFF);
}

bool IsPureRed(QRgb pixel)
{
    // Any red level above zero counts, since tinting a grey of 59 red need not keep the level at
    // 59.
    return qRed(pixel) > 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0;
}

// Start puts the one grey picture in the top-left pane, fitted to it, and Apply Color tints it red
// there without any further step.
TEST_F(ChannelPaneScenario, TheFirstChannelFillsItsPaneAndApplyColorTintsItAtOnce)
{
    const QString section = LoadString(IDS_SECTION_FLUORESCENCE);
    ASSERT_TRUE(ClickTab(IManageView::kImageTab));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("Channel_Grey.png")));
    // The image processing section is closed first, and the fluorescence section opened, so the
    // combine panel is the one on show.
    ASSERT_TRUE(CloseImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
    ASSERT_TRUE(OpenImageSection(section));
    auto* panel = Input::Find<CFluoCombineDlg>(QString::number(CFluoCombineDlg::IDD));
    QWidget* panes = Input::Find(QString::number(CMultiViewDlg::IDD));
    ASSERT_TRUE(panel != nullptr && panes != nullptr);
    const auto button = [](int id) { return Input::Find(Input::Path(CFluoCombineDlg::IDD, id)); };

    Step(QStringLiteral("press Start: the grey picture fills the top-left pane"));
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_START)));
    // The panes show only after Start, so this waits for them before any pixel is read.
    ASSERT_TRUE(scenario::WaitUntil(
        [panes] { return panes->isVisible(); }, QStringLiteral("the channel panes to show")));
    // Fitted, the picture reaches across the pane's width or height but for its scroll bar.
    const auto fills = [panes] {
        const QImage pane = TopLeftPane(panes);
        const QRect drawn = ExtentOf(pane, IsChannelGrey);
        // For a 400 by 300 pane, the grey must span at least 360 pixels across or 270 down.
        return drawn.width() * 10 >= pane.width() * 9 || drawn.height() * 10 >= pane.height() * 9;
    };
    EXPECT_TRUE(scenario::WaitUntil(fills, QStringLiteral("the picture to fill its pane"), [panes] {
        const QImage pane = TopLeftPane(panes);
        const QRect drawn = ExtentOf(pane, IsChannelGrey);
        return QStringLiteral("%1 x %2 drawn in a pane of %3 x %4")
            .arg(drawn.width())
            .arg(drawn.height())
            .arg(pane.width())
            .arg(pane.height());
    }));
    // The exact count of grey pixels, used below to check the red tint covers as much.
    const int greyPixels
        = PixelsOf(TopLeftPane(panes), qRgb(kChannelGrey, kChannelGrey, kChannelGrey));
    ASSERT_GT(greyPixels, 0);

    Step(QStringLiteral("choose the top-left pane, the red swatch, Apply Color"));
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_POSITION_FIRST)));
    QWidget* red = panel->Control(CFluoCombineDlg::IDC_SWATCH_FIRST);
    ASSERT_NE(red, nullptr);
    // The swatch's geometry is in its parent's coordinates, so the click lands on the panel at the
    // swatch's centre.
    ASSERT_TRUE(Input::Click(panel, red->geometry().center()));
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_APPLY_COLOR)));
    EXPECT_TRUE(scenario::WaitUntil(
        [panes, greyPixels] {
            const QImage pane = TopLeftPane(panes);
            const QRect tinted = ExtentOf(pane, IsPureRed);
            // Not one grey pixel may remain, and the red area must cover at least 90 percent of
            // the grey pixels counted before.
            return ExtentOf(pane, IsChannelGrey).isEmpty()
                && tinted.width() * tinted.height() >= greyPixels * 9 / 10;
        },
        QStringLiteral("the pane to show the picture tinted red"),
        [panes] {
            const QImage pane = TopLeftPane(panes);
            // On failure the middle pixel is printed as six hex digits, zero-padded.
            return QStringLiteral("the middle of the pane shows #%1")
                .arg(pane.pixel(pane.width() / 2, pane.height() / 2) & 0xFFFFFF, 6, 16,
                    QLatin1Char('0'));
        }));

    Step(QStringLiteral("Close All"));
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_CLOSE_ALL)));
    EXPECT_TRUE(scenario::WaitUntil(
        [panes] { return !panes->isVisible(); }, QStringLiteral("the channel panes to go")));
    // The sections are set back to how the other scenarios expect them.
    EXPECT_TRUE(CloseImageSection(section));
    EXPECT_TRUE(OpenImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
}

// The quarter of the panes' container where channel pane `index` shows (0 top left, 1 top
// right, 2 bottom left, 3 bottom right).
QImage PaneShown(const QWidget* panes, int index)
{
    const int width = panes->width() / 2;
    // Pane 3 is the copy starting at (width, height); pane 1 at (width, 0).
    const int height = panes->height() / 2;
    return scenario::ScreenPixels(panes).copy(
        (index % 2) * width, (index / 2) * height, width, height);
}

TEST_F(ChannelPaneScenario, OnlyThePicturesTheUserPicksFillChannelPanes)
{
    const QString section = LoadString(IDS_SECTION_FLUORESCENCE);
    const fs::path file = StartFolder() / "Channel_Grey.png";
    ASSERT_TRUE(ClickTab(IManageView::kImageTab));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("Channel_Grey.png")));
    ASSERT_TRUE(CloseImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
    ASSERT_TRUE(OpenImageSection(section));
    QWidget* panes = Input::Find(QString::number(CMultiViewDlg::IDD));
    ASSERT_NE(panes, nullptr);
    const auto control = [](int id) { return Input::Find(Input::Path(CFluoCombineDlg::IDD, id)); };
    // Panes 1 to 3 must show no grey and pane 0 must, so a picture put into any other pane fails.
    const auto onlyTheFirstPaneIsFilled = [panes] {
        for (int pane = 1; pane < 4; ++pane)
            if (!ExtentOf(PaneShown(panes, pane), IsChannelGrey).isEmpty())
                return false;
        return !ExtentOf(PaneShown(panes, 0), IsChannelGrey).isEmpty();
    };
    const auto filled = [panes] {
        QStringList which;
        for (int pane = 0; pane < 4; ++pane)
            if (!ExtentOf(PaneShown(panes, pane), IsChannelGrey).isEmpty())
                which << QString::number(pane);
        return QStringLiteral("panes showing the picture: %1").arg(which.join(u' '));
    };
    // Reads the button after the first position; after Start it is expected checked, since the
    // picture went to the first pane.
    const auto positionIsTopRight = [&control] {
        auto* topRight
            = dynamic_cast<CSkinButton*>(control(CFluoCombineDlg::IDC_POSITION_FIRST + 1));
        return topRight != nullptr && topRight->GetCheck() != 0;
    };

    Step(QStringLiteral("press Start: the picture fills the top-left pane"));
    ASSERT_TRUE(Input::Click(control(CFluoCombineDlg::IDC_START)));
    ASSERT_TRUE(scenario::WaitUntil(onlyTheFirstPaneIsFilled,
        QStringLiteral("the top-left pane alone to show the picture"), filled));
    ASSERT_TRUE(positionIsTopRight());

    Step(QStringLiteral("Browse, then Image: no pane takes the picture the tabs show again"));
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(ClickTab(IManageView::kImageTab));
    // Ten rounds let a pane pick up the picture the tabs show again before the wait checks.
    for (int round = 0; round < 10; ++round)
        scenario::Round();
    EXPECT_TRUE(scenario::WaitUntil(
        onlyTheFirstPaneIsFilled, QStringLiteral("the top-left pane alone to be filled"), filled));
    EXPECT_TRUE(positionIsTopRight()) << "the position moved on";

    Step(QStringLiteral("Delete in the browse tool bar, Yes: refused while combining"));
    // Both answers armed in order: Yes to the delete question, then Ok to the message that refuses
    // it during a combination.
    TheProgram().Answers().ExpectMessageBox(
        LoadString(IDS_ASK_DELETE_IMAGE), QMessageBox::Yes, LoadString(IDS_ATTENTION));
    TheProgram().Answers().ExpectMessageBox(
        LoadString(IDS_FLUO_SYNTHESIS_INCOMPLETE), QMessageBox::Ok);
    ASSERT_TRUE(Input::Click(
        Input::Find(Input::Path(CBrowseToolBarDlg::IDD, CBrowseToolBarDlg::IDC_DELETE))));
    // Expected, not asserted, so the file and pane checks still run when the answers went wrong.
    EXPECT_TRUE(TheProgram().Answers().WaitAnswered());
    for (int round = 0; round < 10; ++round)
        scenario::Round();
    EXPECT_TRUE(fs::exists(file)) << file << " went to the trash";
    EXPECT_TRUE(onlyTheFirstPaneIsFilled()) << filled().toStdString();

    Step(QStringLiteral("Combine All: the sum is the one channel the user picked"));
    const fs::path combined = StartFolder() / "combine.png";
    ASSERT_TRUE(Input::Click(control(CFluoCombineDlg::IDC_COMBINE_ALL)));
    // Combine All writes combine.png in the capture folder; its existence is awaited before the
    // panes are checked.
    ASSERT_TRUE(scenario::WaitForFile(combined));
    ASSERT_TRUE(scenario::WaitUntil(
        [panes] { return !panes->isVisible(); }, QStringLiteral("the channel panes to go")));
    const QImage sum = QImage(Q(combined)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(sum.size(), kChannelSize);
    // All 19200 pixels must be the channel's grey, so the sum holds only the one picture the user
    // chose, untinted.
    EXPECT_EQ(PixelsOf(sum, qRgb(kChannelGrey, kChannelGrey, kChannelGrey)),
        kChannelSize.width() * kChannelSize.height())
        << "the centre reads #" << std::hex << (sum.pixel(80, 60) & 0xFFFFFF);
    EXPECT_TRUE(CloseImageSection(section));
    EXPECT_TRUE(OpenImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
}

// The lowest and the highest byte of a picture's red, green and blue, and whether each
// pixel is a grey.
struct LevelSpan
{
    // Starts inverted, so the first pixel sets both ends.
    int low = 255;
    int high = 0;
    bool grey = true;
};

LevelSpan SpanOf(const QImage& picture)
{
    LevelSpan span;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            for (int level : {qRed(pixel), qGreen(pixel), qBlue(pixel)}) {
                span.low = std::min(span.low, level);
                span.high = std::max(span.high, level);
            }
            // One pixel with unequal channels makes the whole picture count as tinted.
            span.grey = span.grey && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
        }
    return span;
}

TEST_F(ChannelPaneScenario, CombineAllStretchesAnUntintedChannelOnlyWithOptimizeTicked)
{
    const QString section = LoadString(IDS_SECTION_FLUORESCENCE);
    ASSERT_TRUE(ClickTab(IManageView::kImageTab));
    ASSERT_TRUE(CloseImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
    ASSERT_TRUE(OpenImageSection(section));
    QWidget* panes = Input::Find(QString::number(CMultiViewDlg::IDD));
    auto* optimize = Input::Find<CSkinButton>(
        Input::Path(CFluoCombineDlg::IDD, CFluoCombineDlg::IDC_OPTIMIZE));
    ASSERT_TRUE(panes != nullptr && optimize != nullptr);
    const auto control = [](int id) { return Input::Find(Input::Path(CFluoCombineDlg::IDD, id)); };
    QWidget* caption
        = Input::Find(Input::Path(CThumbnailStripDlg::IDD, CThumbnailStripDlg::IDC_CAPTION));

    struct Case
    {
        bool optimize;
        int low;
        int high;
    };
    // Unticked last, the box is left as the program started.
    const Case cases[] = {{true, 0, 255}, {false, kDimLow, kDimHigh}};
    // Each case reopens Dim_Ramp.png and starts a new combination, since Combine All closes the
    // panes.
    for (const Case& c : cases) {
        const QString tick = c.optimize ? QStringLiteral("ticked") : QStringLiteral("unticked");
        SCOPED_TRACE(("Optimize " + tick).toStdString());

        Step(QStringLiteral("open Dim_Ramp.png and press Start"));
        ASSERT_TRUE(ClickThumbnail(QStringLiteral("Dim_Ramp.png")));
        // The caption is matched untrimmed here, so the expected text starts with a space before
        // the resource text.
        ASSERT_TRUE(scenario::WaitForText(
            caption, QStringLiteral(" %1Dim_Ramp.png").arg(LoadString(IDS_CURRENT_PICTURE))));
        ASSERT_TRUE(Input::Click(control(CFluoCombineDlg::IDC_START)));
        ASSERT_TRUE(scenario::WaitUntil(
            [panes] { return panes->isVisible(); }, QStringLiteral("the channel panes to show")));

        Step(QStringLiteral("choose the top-left pane; Optimize %1; no Apply Color").arg(tick));
        ASSERT_TRUE(Input::Click(control(CFluoCombineDlg::IDC_POSITION_FIRST)));
        // The box toggles on click, so it is clicked only when its state differs from the case's.
        if ((optimize->GetCheck() != 0) != c.optimize) {
            ASSERT_TRUE(Input::Click(optimize));
        }
        ASSERT_EQ(optimize->GetCheck() != 0, c.optimize);

        Step(QStringLiteral("press Combine All"));
        // The folder's files before Combine All, so the combined picture is found as the new .png,
        // whatever name it got.
        const std::set<fs::path> before = FilesIn(StartFolder());
        ASSERT_TRUE(Input::Click(control(CFluoCombineDlg::IDC_COMBINE_ALL)));
        fs::path combined;
        ASSERT_TRUE(scenario::WaitUntil(
            [&] {
                // Polled until a new .png shows; combined stays empty until then.
                combined = NewFile(StartFolder(), before, QStringLiteral(".png"));
                return !combined.empty();
            },
            QStringLiteral("the combined picture to be written")));
        ASSERT_TRUE(scenario::WaitForFile(combined));
        // The combined file's name must start with combine.
        EXPECT_TRUE(combined.filename().string().starts_with("combine")) << combined;
        ASSERT_TRUE(scenario::WaitUntil(
            [panes] { return !panes->isVisible(); }, QStringLiteral("the channel panes to go")));

        Step(QStringLiteral("read it back: an untinted grey spanning %1 to %2")
                 .arg(c.low)
                 .arg(c.high));
        const QImage sum = QImage(Q(combined)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(sum.size(), kChannelSize) << combined;
        const LevelSpan span = SpanOf(sum);
        EXPECT_TRUE(span.grey) << combined << " is tinted";
        EXPECT_EQ(span.low, c.low) << combined;
        // The levels are compared exactly, so a partial stretch fails as well as none.
        EXPECT_EQ(span.high, c.high) << combined;
    }
    EXPECT_TRUE(CloseImageSection(section));
    EXPECT_TRUE(OpenImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
}

// ---------------------------------------------------------------- the current picture

constexpr int kSlides = 24;
constexpr QSize kSlideSize {160, 120};
// Ninety percent of a 160 by 120 slide: 17280 pixels.
constexpr int kMostOfASlide = kSlideSize.width() * kSlideSize.height() * 9 / 10;

QString SlideName(int number)
{
    // Padded to two digits: 5 gives g05.png and 24 gives g24.png, so text order matches number
    // order.
    return QStringLiteral("g%1.png").arg(number, 2, 10, QLatin1Char('0'));
}

QRgb SlideColour(int number)
{
    // Slide 1 is (232, 39, 76) and slide 24 is (48, 246, 214); each channel steps evenly, so every
    // slide has a colour of its own.
    return qRgb(240 - 8 * number, 30 + 9 * number, 70 + 6 * number);
}

// More slides than a page of the strip holds, each of a colour of its own; and Outside.png,
// in a folder the strip does not browse.
class CurrentPictureScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        std::error_code error;
        fs::remove_all(StartFolder(), error);
        for (int number = 1; number <= kSlides; ++number)
            ASSERT_TRUE(WritePicture(StartFolder() / SlideName(number).toStdString(),
                Filled(kSlideSize, SlideColour(number))));
        // Outside.png lies under the home folder, outside the capture folder the strip browses.
        ASSERT_TRUE(WritePicture(Outside(), Filled(kSlideSize, kOutsideColour)));
        StartProgram({.cameras = "colour"});
    }

protected:
    static constexpr QRgb kOutsideColour = qRgb(20, 160, 150);

    // Each scenario ends back on the Capture tab, so the next one starts from it.
    void TearDown() override
    {
        EXPECT_TRUE(ClickTab(IManageView::kCaptureTab));
        ScenarioSuite::TearDown();
    }

    static fs::path Outside() { return Home() / "Elsewhere/Outside.png"; }

    static QWidget* Caption()
    {
        // The strip's caption, looked up afresh on each call.
        return Input::Find(Input::Path(CThumbnailStripDlg::IDD, CThumbnailStripDlg::IDC_CAPTION));
    }

    // The strip's caption reads "Current Picture:" and `name`.
    [[nodiscard]] static bool CaptionNames(const QString& name)
    {
        // The resource text and the name run together with no separator; the shown text is trimmed
        // before comparing.
        const QString wanted = LoadString(IDS_CURRENT_PICTURE) + name;
        return scenario::WaitUntil(
            [wanted] { return scenario::ShownText(Caption()).trimmed() == wanted; },
            QStringLiteral("the strip's caption to read \"%1\"").arg(wanted),
            [] { return QStringLiteral("it reads \"%1\"").arg(scenario::ShownText(Caption())); });
    }

    // The thumbnail framed as the current picture is the one named `name` (none for empty).
    [[nodiscard]] static bool Framed(const QString& name)
    {
        // An empty name waits until no thumbnail is framed.
        return scenario::WaitUntil([name] { return FramedName() == name; },
            name.isEmpty() ? QStringLiteral("no thumbnail to be framed")
                           : QStringLiteral("the thumbnail of %1 to be framed").arg(name),
            [] {
                const QString framed = FramedName();
                return framed.isEmpty() ? QStringLiteral("none is framed")
                                        : QStringLiteral("%1 is framed").arg(framed);
            });
    }

    // The picture area shows slide `number`, the strip frames and names it, and so does
    // the information panel.
    [[nodiscard]] static bool ShowsAndMarks(int number)
    {
        // Checked in order: the picture's colour on screen, the frame in the strip, the caption,
        // then the information panel.
        return WaitForPixelsOf(SlideColour(number), kMostOfASlide,
                   QStringLiteral("%1 to show").arg(SlideName(number)))
            && Framed(SlideName(number)) && CaptionNames(SlideName(number))
            && scenario::WaitForText(InfoField(CImageInfoDlg::IDC_FILE_NAME), SlideName(number));
    }

    // The name under the thumbnail in slot `slot` of the page shown.
    static QString NameInSlot(int slot)
    {
        const QStringList names = ShownNames();
        // A slot outside the page gives an empty name, whose number then reads as 0.
        return slot >= 0 && slot < names.size() ? names[slot] : QString();
    }

    // Right-clicks the thumbnail of `name` on the page shown, chooses Delete and answers
    // Yes; true once the file went to the trash.
    [[nodiscard]] static bool DeleteByMenu(const QString& name)
    {
        CThumbnailListCtrl* list = StripList();
        // indexOf gives -1 when the name is not on the page shown, which fails the step before
        // anything is armed.
        const int slot = int(ShownNames().indexOf(name));
        if (list == nullptr || slot < 0) {
            ADD_FAILURE() << "Step \"" << scenario::CurrentStep().toStdString()
                          << "\": the page shown has no " << name.toStdString();
            return false;
        }
        // Two answers in order: the popup menu's Delete item, then Yes to the delete question it
        // asks.
        TheProgram().Answers().ExpectMenuItem(LoadString(IDS_MENU_DELETE));
        TheProgram().Answers().ExpectMessageBox(
            LoadString(IDS_ASK_DELETE_IMAGE), QMessageBox::Yes, LoadString(IDS_ATTENTION));
        const fs::path file = StartFolder() / name.toStdString();
        // The right-click at the centre of the slot's cell opens the strip's menu; true only once
        // the file is gone from the capture folder.
        return Input::Click(list, CThumbnailListCtrl::ItemRect(slot).center(), Qt::RightButton)
            && TheProgram().Answers().WaitAnswered()
            && scenario::WaitUntil([file] { return !fs::exists(file); },
                QStringLiteral("%1 to go to the trash").arg(name));
    }

    // The slide number of a name the strip shows.
    static int NumberOf(const QString& name) { return name.mid(1, 2).toInt(); }
};

TEST_F(CurrentPictureScenario, ADeleteFromTheStripKeepsTheShownPictureFramedAndNamed)
{
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));

    Step(QStringLiteral("click g02: it shows, framed and named"));
    ASSERT_TRUE(ClickThumbnail(SlideName(2)));
    ASSERT_TRUE(ShowsAndMarks(2));

    Step(QStringLiteral("delete g01 before it with the strip's menu"));
    // g01 comes before the shown g02, so the delete shifts every thumbnail after it; the frame and
    // the names must stay on g02.
    ASSERT_TRUE(DeleteByMenu(SlideName(1)));
    EXPECT_TRUE(ShowsAndMarks(2));

    Step(QStringLiteral("delete g04 after it with the strip's menu"));
    ASSERT_TRUE(DeleteByMenu(SlideName(4)));
    EXPECT_TRUE(ShowsAndMarks(2));

    Step(QStringLiteral("page on, click the page's second thumbnail"));
    QWidget* next
        = Input::Find(Input::Path(CThumbnailStripDlg::IDD, CThumbnailStripDlg::IDC_PAGE_NEXT));
    ASSERT_TRUE(Input::Click(next));
    // The second slot on the new page; its number must be above 2, or the page did not change.
    const int picked = NumberOf(NameInSlot(1));
    ASSERT_GT(picked, 2) << "the strip did not page on";
    ASSERT_TRUE(ClickThumbnail(SlideName(picked)));
    ASSERT_TRUE(ShowsAndMarks(picked));

    Step(QStringLiteral("delete the thumbnail before it on that page"));
    // Found on the current page by position, the slot before the picked picture; since the picked
    // one came from slot 1, this is normally slot 0.
    ASSERT_TRUE(DeleteByMenu(NameInSlot(int(ShownNames().indexOf(SlideName(picked))) - 1)));
    EXPECT_TRUE(ShowsAndMarks(picked));
}

TEST_F(CurrentPictureScenario, DuringACombinationADeleteFramesNoOtherPicture)
{
    const QString section = LoadString(IDS_SECTION_FLUORESCENCE);
    ASSERT_TRUE(ClickTab(IManageView::kImageTab));
    // Earlier scenarios of this suite may have deleted slides, so the names are taken from the
    // strip as it stands.
    QStringList shown = ShownNames();
    ASSERT_GE(shown.size(), 3);
    const int first = NumberOf(shown[0]);
    const int second = NumberOf(shown[1]);
    const QString third = shown[2];

    Step(QStringLiteral("click the second thumbnail, %1").arg(SlideName(second)));
    ASSERT_TRUE(ClickThumbnail(SlideName(second)));
    ASSERT_TRUE(ShowsAndMarks(second));

    // The panes show pictures of their own over the picture view: the strip marks none.
    Step(QStringLiteral("start a combination: the channel panes show, nothing is framed"));
    ASSERT_TRUE(CloseImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
    ASSERT_TRUE(OpenImageSection(section));
    QWidget* panes = Input::Find(QString::number(CMultiViewDlg::IDD));
    ASSERT_NE(panes, nullptr);
    ASSERT_TRUE(
        Input::Click(Input::Find(Input::Path(CFluoCombineDlg::IDD, CFluoCombineDlg::IDC_START))));
    ASSERT_TRUE(scenario::WaitUntil(
        [panes] { return panes->isVisible(); }, QStringLiteral("the channel panes to show")));
    // While the panes show, no thumbnail is framed.
    EXPECT_TRUE(Framed(QString()));

    Step(QStringLiteral("delete the first thumbnail, %1, with the strip's menu")
             .arg(SlideName(first)));
    ASSERT_TRUE(DeleteByMenu(SlideName(first)));
    for (int round = 0; round < 10; ++round)
        scenario::Round();
    // Deleting the first shifts every thumbnail up a slot; the frame must not follow a slot onto
    // the picture now there.
    EXPECT_NE(FramedName().toStdString(), third.toStdString())
        << "the frame moved onto the picture that took the deleted one's place";
    EXPECT_TRUE(Framed(QString()));
    EXPECT_FALSE(scenario::ShownText(Caption()).contains(third))
        << "the caption names " << third.toStdString();

    Step(QStringLiteral("Close All: the picture view shows %1 again, framed and named")
             .arg(SlideName(second)));
    ASSERT_TRUE(Input::Click(
        Input::Find(Input::Path(CFluoCombineDlg::IDD, CFluoCombineDlg::IDC_CLOSE_ALL))));
    EXPECT_TRUE(scenario::WaitUntil(
        [panes] { return !panes->isVisible(); }, QStringLiteral("the channel panes to go")));
    // Close All brings back the picture shown before the combination, framed and named again.
    EXPECT_TRUE(ShowsAndMarks(second));
    EXPECT_TRUE(CloseImageSection(section));
    EXPECT_TRUE(OpenImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
}

TEST_F(CurrentPictureScenario, CtrlOOfAPictureOutsideTheFolderNamesItAndFramesNone)
{
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    // value returns an empty name when the page has fewer than two thumbnails, and its number then
    // reads as 0.
    const int number = NumberOf(ShownNames().value(1));

    Step(QStringLiteral("click %1: it shows, framed and named").arg(SlideName(number)));
    ASSERT_TRUE(ClickThumbnail(SlideName(number)));
    ASSERT_TRUE(ShowsAndMarks(number));

    Step(QStringLiteral("Ctrl+O and choose Outside.png in another folder"));
    // The dialog's answer types Outside.png's full path and presses Enter.
    TheProgram().Answers().ExpectFileDialog(Q(Outside()));
    // The keyboard goes to the main window first, so Ctrl+O reaches it.
    ASSERT_TRUE(KeyboardBackToMainWindow());
    ASSERT_TRUE(Input::Key(Qt::Key_O, Qt::ControlModifier));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_TRUE(
        WaitForPixelsOf(kOutsideColour, kMostOfASlide, QStringLiteral("Outside.png to show")));
    EXPECT_TRUE(scenario::WaitForText(
        InfoField(CImageInfoDlg::IDC_FILE_NAME), QStringLiteral("Outside.png")));
    EXPECT_TRUE(CaptionNames(QStringLiteral("Outside.png")));
    // Outside.png is not in the strip, so no thumbnail may stay framed, not even the one shown
    // before.
    EXPECT_TRUE(Framed(QString()));

    Step(QStringLiteral("click %1 again").arg(SlideName(number)));
    // The file dialog took the keyboard; it is given back before the click.
    ASSERT_TRUE(KeyboardBackToMainWindow());
    ASSERT_TRUE(ClickThumbnail(SlideName(number)));
    EXPECT_TRUE(ShowsAndMarks(number));
}

// ---------------------------------------------------------------- a huge file

// A complete small picture with gigabytes of nothing after it, as a sparse file.
constexpr std::uint64_t kHugeFile = 3ull << 30;
constexpr QSize kKeySize {160, 120};
// Ninety percent of a 160 by 120 picture: 17280 pixels.
constexpr int kMostOfAKeyPicture = kKeySize.width() * kKeySize.height() * 9 / 10;
// The colour of the huge file's picture, which never shows; and of a good picture beside it.
constexpr QRgb kHugeKey = qRgb(230, 120, 20);
// Colours far apart, told apart in thumbnails and in the picture area alike.
constexpr QRgb kGoodKey = qRgb(30, 200, 90);

// The thumbnail of `name` as the strip shows it now; null when it is not on the page.
QImage ThumbnailShown(const QString& name)
{
    CThumbnailListCtrl* list = StripList();
    const int slot = int(ShownNames().indexOf(name));
    if (list == nullptr || slot < 0)
        return {};
    // The slot's picture cell, copied from the list's pixels on screen.
    return scenario::ScreenPixels(list).copy(CThumbnailListCtrl::ImageRect(slot));
}

// A cell with its picture or placeholder drawn, not the white one that holds its place.
bool Drawn(const QImage& cell)
{
    // A cell counts as drawn when fewer than half its pixels are white.
    return !cell.isNull() && PixelsOf(cell, qRgb(255, 255, 255)) * 2 < cell.width() * cell.height();
}

// The capture folder holds, in name order, the huge file (so the start opens it and the
// thumbnail pass draws it first), a damaged file and a good picture. The peak of resident
// memory is measured from before the start.
class HugeFileScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        std::error_code error;
        fs::remove_all(StartFolder(), error);
        QImage key(kKeySize, QImage::Format_RGB32);
        key.fill(kHugeKey);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        // The whole BMP of the key picture, held in memory to become the start of the huge file.
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && key.save(&buffer, "BMP"));
        ASSERT_TRUE(WritePicture(StartFolder() / "C_Good.bmp", [] {
            QImage good(kKeySize, QImage::Format_RGB32);
            good.fill(kGoodKey);
            return good;
        }()));
        // Begins like a BMP with its first two bytes, but holds no picture.
        std::ofstream(StartFolder() / "B_Damaged.bmp") << "BM and nothing of a picture";
        // A_Huge.bmp starts with that complete BMP and runs to kHugeFile bytes, 3 GiB in all.
        huge_ = std::make_unique<test_support::SparseFile>(StartFolder() / "A_Huge.bmp",
            std::span(reinterpret_cast<const std::uint8_t*>(bmp.constData()), bmp.size()),
            kHugeFile);
        ASSERT_TRUE(huge_->Made());
        // The meter is made before the program starts, so the peak includes the start's own open
        // of the huge file.
        peak_ = std::make_unique<test_support::PeakMemory>();
        StartProgram({.cameras = "colour"});
    }
    static void TearDownTestSuite()
    {
        // The base suite's teardown runs first; the huge file and the meter go after it.
        ScenarioSuite::TearDownTestSuite();
        huge_.reset();
        peak_.reset();
    }

protected:
    static inline std::unique_ptr<test_support::SparseFile> huge_;
    static inline std::unique_ptr<test_support::PeakMemory> peak_;
};

TEST_F(HugeFileScenario, AHugeFileShowsAndOpensAsADamagedOneWithinTheMemoryBudget)
{
    const QString huge = QStringLiteral("A_Huge.bmp");
    const QString damaged = QStringLiteral("B_Damaged.bmp");
    const QString good = QStringLiteral("C_Good.bmp");

    Step(QStringLiteral("the strip draws the huge file's thumbnail as the damaged file's"));
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [&] {
            // The good picture's thumbnail must show its colour, the damaged one's must be drawn,
            // and the huge file's must match the damaged file's cell exactly.
            return PixelsOf(ThumbnailShown(good), kGoodKey) > 0 && Drawn(ThumbnailShown(damaged))
                && ThumbnailShown(huge) == ThumbnailShown(damaged);
        },
        QStringLiteral("the thumbnails of %1 and %2 to be alike").arg(huge, damaged),
        [&] {
            return QStringLiteral("%1 pixels of its picture in the huge file's thumbnail")
                .arg(PixelsOf(ThumbnailShown(huge), kHugeKey));
        }));
    // The start opened the huge file first, since it comes first by name; none of its picture may
    // show.
    EXPECT_TRUE(WaitForNoPixelsOf(kHugeKey, QStringLiteral("no picture from the start's open")));

    Step(QStringLiteral("open the good picture, then the damaged file, then the good again"));
    ASSERT_TRUE(ClickThumbnail(good));
    ASSERT_TRUE(WaitForPixelsOf(kGoodKey, kMostOfAKeyPicture, QStringLiteral("C_Good to show")));
    ASSERT_TRUE(ClickThumbnail(damaged));
    ASSERT_TRUE(WaitForNoPixelsOf(kGoodKey, QStringLiteral("C_Good to go")));
    // What opening a damaged file leaves in the picture area, recorded as the look the huge file
    // must give.
    const QImage damagedOpened = scenario::ScreenPixels(PictureArea());
    // The good picture is opened again in between, so the huge file's open must itself bring back
    // the damaged look, rather than find it already on screen.
    ASSERT_TRUE(ClickThumbnail(good));
    ASSERT_TRUE(WaitForPixelsOf(kGoodKey, kMostOfAKeyPicture, QStringLiteral("C_Good to show")));

    Step(QStringLiteral("open the huge file: the picture area shows what the damaged file left"));
    ASSERT_TRUE(ClickThumbnail(huge));
    EXPECT_TRUE(
        scenario::WaitUntil([&] { return scenario::ScreenPixels(PictureArea()) == damagedOpened; },
            QStringLiteral("the picture area to show what opening a damaged file shows"),
            [&] {
                const QImage shown = scenario::ScreenPixels(PictureArea());
                return QStringLiteral("%1 pixels of the huge file's picture, %2 of C_Good's")
                    .arg(PixelsOf(shown, kHugeKey))
                    .arg(PixelsOf(shown, kGoodKey));
            }));

    Step(QStringLiteral("the program answers at once: open the good picture again"));
    ASSERT_TRUE(ClickThumbnail(good));
    EXPECT_TRUE(WaitForPixelsOf(kGoodKey, kMostOfAKeyPicture, QStringLiteral("C_Good to show")));

    Step(QStringLiteral("the program's memory never came near the huge file's size"));
    // A quarter of 3 GiB is 768 MiB; the growth is shifted right by 20 to print it in MiB.
    EXPECT_LT(peak_->GrowthBytes(), kHugeFile / 4)
        << "resident peak " << (peak_->GrowthBytes() >> 20) << " MiB since the start";
}

} // namespace
