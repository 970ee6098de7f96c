// The image manager: loading, the live re-render, commits and reverts, geometry, saving by
// extension, the file information, histogram and levels.
#include "picture/ImageManager.h"
#include "ManagerHandle.h"
#include "MessageLog.h"
#include "PictureTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace picture_test;

Manager NewManager()
{
    Manager m(CImageManager::NewInstance());
    m->SetRenderThreads(2);
    return m;
}

class ImageManagerTest : public ::testing::Test
{
protected:
    // A 24-bit and an 8-bit grey picture as files.
    void SetUp() override
    {
        colour_ = RandomColourPicture(33, 21);
        ASSERT_TRUE(colour_.Save(folder_.File("colour.bmp"), ImageFormat::Bmp));
        grey_ = RandomGreyPicture(17, 9);
        ASSERT_TRUE(grey_.Save(folder_.File("grey.bmp"), ImageFormat::Bmp));
    }

    TempFolder folder_;
    CxImage colour_;
    CxImage grey_;
};

// A successful load displays the file's pixels unchanged and reports its size; a failed load of
// any kind leaves the manager with no picture, even when one was loaded just before.
TEST_F(ImageManagerTest, LoadFillsTheThreeSlotsOrLeavesNoPicture)
{
    Manager m = NewManager();
    EXPECT_FALSE(m->HasImage());
    // HasImage is false on a new manager, so this load is what gives it a picture; colour.bmp is
    // 33 by 21, the size checked below.
    ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
    EXPECT_TRUE(m->HasImage());
    EXPECT_TRUE(SamePixels(DisplayedImage(*m), colour_));
    int w = 0, h = 0;
    m->GetImageSize(&w, &h);
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 21);

    // No extension, a missing file, content the kit cannot read: no picture afterwards.
    std::ofstream(folder_.File("junk.png")) << "not a picture";
    for (const char* bad : {"noextension", "missing.bmp", "junk.png"}) {
        // The good picture is reloaded before each bad name, so each failure has to clear an
        // existing picture rather than just never set one.
        ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
        EXPECT_EQ(m->LoadImage(folder_.File(bad).c_str(), true), 0) << bad;
        EXPECT_FALSE(m->HasImage()) << bad;
        // The sentinels -1 and -5 stay in place only if GetImageSize and GetImageInfo write
        // nothing when there is no picture.
        w = h = -1;
        m->GetImageSize(&w, &h);
        EXPECT_EQ(w, -1);
        ImageInfo info;
        info.width = -5;
        m->GetImageInfo(&info);
        EXPECT_EQ(info.width, -5);
    }

    // An extension the kit does not know: the content decides.
    std::filesystem::copy_file(folder_.File("colour.bmp"), folder_.File("colour.xyz"));
    // Unlike junk.png, whose known extension fails on bad content, and the name with no extension,
    // which fails too, an unknown extension on readable BMP content loads.
    EXPECT_EQ(m->LoadImage(folder_.File("colour.xyz").c_str(), true), 1);
}

// Each adjustment request marks itself pending and the picture edited, and ApplyPendingAdjustments
// clears the pending mark; without a picture nothing changes.
TEST_F(ImageManagerTest, RequestsNeedAPictureAndClearTheSavedFlag)
{
    Manager m = NewManager();
    // With no picture loaded, these setters leave nothing pending and keep the saved flag, and
    // ApplyPendingAdjustments returns 0.
    m->SetBrightness(50);
    m->SetLevels(10, 20);
    EXPECT_FALSE(m->IsBrightnessPending());
    EXPECT_FALSE(m->IsLevelsPending());
    EXPECT_TRUE(m->IsSaved());
    EXPECT_EQ(m->ApplyPendingAdjustments(), 0);

    ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
    // Pointer-to-member pairs let every setter and its pending test go through the same checks in
    // one loop.
    const struct
    {
        const char* what;
        void (CImageManager::*set)(int);
        BOOL (CImageManager::*pending)() const;
        int value;
    } requests[] = {
        {"brightness", &CImageManager::SetBrightness, &CImageManager::IsBrightnessPending, 10},
        {"gamma", &CImageManager::SetGamma, &CImageManager::IsGammaPending, 120},
        {"contrast", &CImageManager::SetContrast, &CImageManager::IsContrastPending, 10},
        {"saturation", &CImageManager::SetSaturation, &CImageManager::IsSaturationPending, 10},
        {"sharpen", &CImageManager::SetSharpen, &CImageManager::IsSharpenPending, 10},
    };
    for (const auto& r : requests) {
        // The previous pass left the flag cleared, so it is set again here to see this request
        // clear it on its own.
        m->SetSaved();
        (m.get()->*r.set)(r.value);
        EXPECT_TRUE((m.get()->*r.pending)()) << r.what;
        EXPECT_FALSE(m->IsSaved()) << r.what;
        // One render takes up the request, so it is no longer pending afterwards.
        EXPECT_EQ(m->ApplyPendingAdjustments(), 1);
        EXPECT_FALSE((m.get()->*r.pending)()) << r.what;
    }
    // After a reset the levels are the full range, low 0 and high 255.
    m->ResetAdjustments();
    short low = -1, high = -1;
    m->GetLevels(&low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
}

// The picture is edited while it differs from what was last loaded or saved: edits taken
// back leave nothing to save, edits applied or saved count until saved or taken back.
TEST_F(ImageManagerTest, ThePictureIsEditedOnlyWhileItDiffersFromWhatWasSaved)
{
    // One output file shared by the cases that write; each case overwrites it.
    const std::string out = folder_.File("out.png");
    // A separate 5 by 4 picture, so SaveImageAs writes something other than the manager's own
    // picture.
    CxImage other = RandomColourPicture(5, 4);
    const struct
    {
        const char* what;
        // std::function rather than a function pointer, because some edits capture out, other and
        // folder_ by reference.
        std::function<void(CImageManager&)> edit;
        bool saved;
    } cases[] = {
        {"nothing done", [](CImageManager&) {}, true},
        {"a slider moved", [](CImageManager& m) { m.SetBrightness(30); }, false},
        {"a slider moved and back",
            [](CImageManager& m) {
                m.SetBrightness(30);
                // Brightness back to 0 matches what was loaded, so the picture counts as saved
                // again.
                m.SetBrightness(0);
            },
            true},
        {"sliders moved, then Default",
            [](CImageManager& m) {
                m.SetGamma(150);
                m.SetSharpen(5);
                m.RevertEdit();
            },
            true},
        {"levels changed, then the ones before (Cancel)",
            [](CImageManager& m) {
                m.SetLevels(20, 200);
                // Levels (0, 255) are the ones in force after the load, so nothing is left to
                // save.
                m.SetLevels(0, 255);
            },
            true},
        {"levels previewed", [](CImageManager& m) { m.ApplyLevels(20, 200); }, false},
        {"Apply with nothing changed", [](CImageManager& m) { m.CommitEdit(); }, true},
        {"Apply of an edit",
            [](CImageManager& m) {
                m.SetContrast(20);
                m.CommitEdit();
            },
            false},
        {"Apply of an edit, then Default",
            [](CImageManager& m) {
                m.SetContrast(20);
                m.CommitEdit();
                // Default goes back to the committed picture, which already holds the contrast, so
                // the picture stays edited.
                m.RevertEdit();
            },
            false},
        {"Apply of an edit, then saved",
            [](CImageManager& m) {
                m.SetContrast(20);
                m.CommitEdit();
                m.SetSaved();
            },
            true},
        {"an edit written",
            [&](CImageManager& m) {
                m.SetBrightness(30);
                // SaveImage writes the displayed, brightened picture, so that state becomes the
                // saved one.
                ASSERT_NE(m.SaveImage(out.c_str()), 0);
            },
            true},
        {"an edit written, then taken back",
            [&](CImageManager& m) {
                m.SetBrightness(30);
                ASSERT_NE(m.SaveImage(out.c_str()), 0);
                // Now the picture differs from the file just written, so it counts as edited
                // again.
                m.SetBrightness(0);
            },
            false},
        {"an edit written, then applied",
            [&](CImageManager& m) {
                m.SetBrightness(30);
                ASSERT_NE(m.SaveImage(out.c_str()), 0);
                // Committing keeps what was written, so nothing new needs saving.
                m.CommitEdit();
            },
            true},
        {"an edit, and another picture written",
            [&](CImageManager& m) {
                m.SetBrightness(30);
                // Writing another picture does not save this manager's pending brightness.
                ASSERT_NE(m.SaveImageAs(&other, out.c_str()), 0);
            },
            false},
        {"an edit, then a picture loaded",
            [&](CImageManager& m) {
                m.SetBrightness(30);
                // A new picture starts out saved, whatever was pending on the old one.
                ASSERT_EQ(m.LoadImage(folder_.File("grey.bmp").c_str(), true), 1);
            },
            true},
        {"an edit, then a load that fails",
            [&](CImageManager& m) {
                m.SetBrightness(30);
                // A failed load leaves no picture, as the first test shows, and with no picture
                // nothing counts as edited.
                ASSERT_EQ(m.LoadImage(folder_.File("missing.bmp").c_str(), true), 0);
            },
            true},
    };
    // Each case gets a fresh manager and load, so flags cannot carry over from one case to the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Manager m = NewManager();
        ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
        ASSERT_TRUE(m->IsSaved());
        c.edit(*m);
        // IsSaved returns a BOOL-style int, so it is turned into a bool before the comparison.
        EXPECT_EQ(m->IsSaved() != 0, c.saved);
    }
}

// Each render starts from the source, not from the last display, so undoing a request gives back
// exactly the source.
TEST_F(ImageManagerTest, ReRenderStartsFromTheSourceEachTime)
{
    Manager m = NewManager();
    ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
    m->SetBrightness(50);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    EXPECT_TRUE(SamePixels(DisplayedImage(*m), ReferenceRender(colour_, {.brightness = 50})));
    // A return to 0 still differs from what is shown (brightness 50), so it is pending and needs
    // one more render.
    m->SetBrightness(0);
    EXPECT_TRUE(m->IsBrightnessPending());
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    EXPECT_TRUE(SamePixels(DisplayedImage(*m), colour_));
    EXPECT_FALSE(m->IsBrightnessPending());

    // Levels back to (0, 255) after (20, 200): one more run, then nothing is pending.
    m->SetLevels(20, 200);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    EXPECT_TRUE(SamePixels(
        DisplayedImage(*m), ReferenceRender(colour_, {.levelsLow = 20, .levelsHigh = 200})));
    m->SetLevels(0, 255);
    EXPECT_TRUE(m->IsLevelsPending());
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    EXPECT_FALSE(m->IsLevelsPending());
    EXPECT_TRUE(SamePixels(DisplayedImage(*m), colour_));

    // All at once, in the fixed order.
    const picture::AdjustmentSettings all {.brightness = 10,
        .contrast = 20,
        .gamma = 90,
        .saturation = 40,
        .sharpen = 15,
        .levelsLow = 5,
        .levelsHigh = 250};
    // Six requests pending at once are rendered in a single run, and the result must match
    // ReferenceRender with all seven values.
    m->SetBrightness(all.brightness);
    m->SetContrast(all.contrast);
    m->SetGamma(all.gamma);
    m->SetSaturation(all.saturation);
    m->SetSharpen(all.sharpen);
    m->SetLevels(all.levelsLow, all.levelsHigh);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    EXPECT_TRUE(SamePixels(DisplayedImage(*m), ReferenceRender(colour_, all)));
}

// CommitEdit makes the adjusted picture the new source; RevertEdit drops only what was requested
// after the commit.
TEST_F(ImageManagerTest, CommitKeepsTheAdjustedPictureAndDefaultBringsTheCommittedBack)
{
    Manager m = NewManager();
    ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
    m->SetGamma(150);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    // The adjusted pixels are copied before the commit so they can be compared with later renders.
    const CxImage adjusted = DisplayedImage(*m);
    m->CommitEdit();
    EXPECT_FALSE(m->IsGammaPending());
    short low = 0, high = 0;
    m->GetLevels(&low, &high);
    // The commit resets the levels to the full range, so high is 255 again.
    EXPECT_EQ(high, 255);
    // The committed picture is the new neutral state: a further request starts from it.
    m->SetBrightness(5);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    // Brightness 5 is applied to the gamma-adjusted committed picture, not to the loaded one.
    EXPECT_TRUE(SamePixels(DisplayedImage(*m), ReferenceRender(adjusted, {.brightness = 5})));

    m->RevertEdit();
    // Default drops the uncommitted brightness and shows the committed picture, with nothing left
    // pending.
    EXPECT_TRUE(SamePixels(DisplayedImage(*m), adjusted));
    EXPECT_FALSE(m->IsBrightnessPending());
}

// Each turn applies to both the source and the display, so the pending adjustment is not applied
// twice on the next render.
TEST_F(ImageManagerTest, GeometryTurnsSourceAndDisplayAlike)
{
    Manager m = NewManager();
    ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
    m->SetBrightness(30);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);

    // The expected turn is applied to turned cumulatively, in step with the manager, whose turns
    // accumulate as well.
    const struct
    {
        const char* what;
        int (CImageManager::*op)();
        bool (*expected)(CxImage&);
    } ops[] = {
        {"flip", &CImageManager::Flip, [](CxImage& p) { return p.Flip(false, true); }},
        {"mirror", &CImageManager::Mirror, [](CxImage& p) { return p.Mirror(false, true); }},
        {"left", &CImageManager::RotateLeft, [](CxImage& p) { return p.RotateLeft(); }},
        {"right", &CImageManager::RotateRight, [](CxImage& p) { return p.RotateRight(); }},
    };
    CxImage turned = colour_;
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        ASSERT_NE((m.get()->*op.op)(), 0);
        op.expected(turned);
        // The display equals the turned source with brightness 30, so the display was turned
        // together with the source.
        EXPECT_TRUE(SamePixels(DisplayedImage(*m), ReferenceRender(turned, {.brightness = 30})));
        // The next re-render applies the brightness once, not on top of the turned display.
        m->SetContrast(10);
        ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
        EXPECT_TRUE(SamePixels(
            DisplayedImage(*m), ReferenceRender(turned, {.brightness = 30, .contrast = 10})));
        // Contrast is reset and rendered, so the next turn starts with only brightness 30 shown.
        m->SetContrast(0);
        ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    }
    // Default brings back the committed, unturned picture.
    m->RevertEdit();
    // Even after four turns, Default gives back the loaded picture, without brightness and without
    // the turns.
    EXPECT_TRUE(SamePixels(DisplayedImage(*m), colour_));

    Manager empty = NewManager();
    // With no picture the turns return 0.
    EXPECT_EQ(empty->Flip(), 0);
    EXPECT_EQ(empty->RotateLeft(), 0);
}

TEST_F(ImageManagerTest, AFailedTurnLeavesSourceAndDisplayAsTheyWere)
{
    // A tool left a smaller display; a pixel limit between the two sizes lets the display
    // turn while the source cannot, as when memory for the source's copy runs out.
    const struct
    {
        const char* what;
        int (CImageManager::*op)();
    } ops[] = {{"left", &CImageManager::RotateLeft}, {"right", &CImageManager::RotateRight}};
    // 4 by 3 is 12 pixels, while the source is 33 by 21, or 693; a limit of 100 falls between the
    // two.
    const CxImage small = RandomColourPicture(4, 3, 7);
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        Manager m = NewManager();
        ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
        // LockDisplay gives access to the display picture, whose contents are replaced here with
        // the small one while the source keeps its full size.
        m->LockDisplay().image->Copy(small);
        // The limit is process-wide, so it is restored right after the turn and before any
        // assertion can end the test early.
        const std::uint64_t limit = CxImage::PixelLimit();
        CxImage::SetPixelLimit(100);
        const int turned = (m.get()->*op.op)();
        CxImage::SetPixelLimit(limit);
        EXPECT_EQ(turned, 0);
        // The failed turn returns 0, and the display stays unturned even though it alone could
        // have turned.
        EXPECT_TRUE(SamePixels(DisplayedImage(*m), small));
        ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
        // The next render comes from the untouched source, so the full, unturned loaded picture
        // returns.
        EXPECT_TRUE(SamePixels(DisplayedImage(*m), colour_));
    }
}

TEST_F(ImageManagerTest, GreyAndPalettePicturesAreAdjustedAsWhatTheyShow)
{
    Manager m = NewManager();
    ASSERT_EQ(m->LoadImage(folder_.File("grey.bmp").c_str(), true), 1);
    m->SetSharpen(10);
    m->SetLevels(30, 220);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    const CxImage grey = DisplayedImage(*m);
    // A grey picture stays 8 bits per pixel after sharpening and levels.
    EXPECT_EQ(grey.GetBpp(), 8);
    EXPECT_TRUE(SamePixels(
        grey, ReferenceRender(grey_, {.sharpen = 10, .levelsLow = 30, .levelsHigh = 220})));

    // A small colour-palette picture (fewer than 512 pixels) is adjusted by its colours.
    const CxImage palette = RandomPalettePicture(7, 5);
    ASSERT_TRUE(CxImage(palette).Save(folder_.File("palette.bmp"), ImageFormat::Bmp));
    ASSERT_EQ(m->LoadImage(folder_.File("palette.bmp").c_str(), true), 1);
    m->SetLevels(30, 220);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);
    EXPECT_TRUE(SamePixels(
        DisplayedImage(*m), ReferenceRender(palette, {.levelsLow = 30, .levelsHigh = 220})));
}

TEST_F(ImageManagerTest, SavesByExtension)
{
    Manager m = NewManager();
    // MessageLog collects the message boxes shown while it exists, each as a text and icon pair in
    // log.shown.
    MessageLog log;
    ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
    m->SetBrightness(10);
    ASSERT_EQ(m->ApplyPendingAdjustments(), 1);

    // Unknown or missing extension: nothing written, the flag keeps the edits protected.
    for (const char* name : {"out.xyz", "out"}) {
        // Unknown or missing extensions return 0 and create no file.
        EXPECT_EQ(m->SaveImage(folder_.File(name).c_str()), 0) << name;
        EXPECT_FALSE(std::filesystem::exists(folder_.File(name))) << name;
    }
    EXPECT_FALSE(m->IsSaved());

    // A failed save (no such folder) keeps "edited".
    EXPECT_EQ(m->SaveImage(folder_.File("none/out.png").c_str()), 0);
    EXPECT_FALSE(m->IsSaved());

    // The uppercase extension is accepted, and a successful write sets the saved flag.
    ASSERT_NE(m->SaveImage(folder_.File("out.PNG").c_str()), 0);
    EXPECT_TRUE(m->IsSaved());
    CxImage back;
    ASSERT_TRUE(back.Load(folder_.File("out.PNG")));
    // The file holds the displayed pixels, brightness included.
    EXPECT_TRUE(SamePixels(back, DisplayedImage(*m)));
    EXPECT_TRUE(log.shown.empty());

    // A 24-bit picture as GIF: the true-colour notice first, then the file all the same.
    EXPECT_NE(m->SaveImage(folder_.File("out.gif").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder_.File("out.gif")));
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_TRUE(log.shown[0].first.startsWith("The image will be saved as a true color GIF!"));
    EXPECT_EQ(log.shown[0].second, MB_ICONINFORMATION);

    // An 8-bit picture as GIF: no notice.
    ASSERT_EQ(m->LoadImage(folder_.File("grey.bmp").c_str(), true), 1);
    EXPECT_NE(m->SaveImage(folder_.File("grey.gif").c_str()), 0);
    // The count stays at 1, so an 8-bit GIF adds no message.
    EXPECT_EQ(log.shown.size(), 1u);

    // A null picture is refused with 0.
    EXPECT_EQ(m->SaveImageAs(nullptr, folder_.File("x.bmp").c_str()), 0);
}

// Which writer wrote a TIFF: the deep writer's files are big-endian and uncompressed.
struct TiffFacts
{
    // Defaults stay zero when TIFFOpen fails, so a missing file fails the comparisons instead of
    // crashing.
    bool bigEndian = false;
    std::uint16_t compression = 0;
    std::uint16_t bitsPerSample = 0;
};

TiffFacts ReadTiffFacts(const std::string& path)
{
    TiffFacts facts;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return facts;
    facts.bigEndian = TIFFIsBigEndian(tif);
    // TIFFGetFieldDefaulted gives the tag's standard default when the file omits it.
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &facts.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &facts.bitsPerSample);
    TIFFClose(tif);
    return facts;
}

TEST_F(ImageManagerTest, TiffDeeperThanEightBitsTakesTheDeepWriter)
{
    Manager m = NewManager();
    ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
    // A 24-bit picture saved with .tif goes to the deep writer: big-endian, uncompressed, 8 bits
    // per sample.
    ASSERT_NE(m->SaveImage(folder_.File("deep.tif").c_str()), 0);
    const TiffFacts deep = ReadTiffFacts(folder_.File("deep.tif"));
    EXPECT_TRUE(deep.bigEndian);
    EXPECT_EQ(deep.compression, COMPRESSION_NONE);
    EXPECT_EQ(deep.bitsPerSample, 8);

    ASSERT_EQ(m->LoadImage(folder_.File("grey.bmp").c_str(), true), 1);
    // An 8-bit picture with .tiff stays with the kit's writer, told apart by its compression.
    ASSERT_NE(m->SaveImage(folder_.File("kit.tiff").c_str()), 0);
    const TiffFacts kit = ReadTiffFacts(folder_.File("kit.tiff"));
    EXPECT_NE(kit.compression, COMPRESSION_NONE); // the kit's own writer compresses

    // The same routing for a picture handed in.
    CxImage picture = colour_;
    // SaveImageAs routes a handed-in 24-bit picture the same way, which the missing compression
    // shows.
    ASSERT_NE(m->SaveImageAs(&picture, folder_.File("as.tif").c_str()), 0);
    EXPECT_EQ(ReadTiffFacts(folder_.File("as.tif")).compression, COMPRESSION_NONE);
}

// A 16-bit-per-sample RGB TIFF written with libtiff: sample value v * 257.
void WriteTiff48(const std::string& path, int width, int height, std::uint8_t value)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Multiplying by 257 spreads 8 bits over 16: 200 becomes 51400, and 255 would become 65535.
    std::vector<std::uint16_t> row(std::size_t(width) * 3, std::uint16_t(value * 257));
    for (int y = 0; y < height; ++y)
        TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0);
    TIFFClose(tif);
}

TEST_F(ImageManagerTest, FileInformationOfADeepTiffAndItsSizeText)
{
    WriteTiff48(folder_.File("camera.tif"), 6, 4, 200);
    Manager m = NewManager();
    ASSERT_EQ(m->LoadImage(folder_.File("camera.tif").c_str(), true), 1);
    ImageInfo info;
    m->GetImageInfo(&info);
    // 48 is 3 samples of 16 bits each, as written by WriteTiff48.
    EXPECT_EQ(info.bitsPerPixel, 48); // the file's depth, not the 24 bits in memory
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.fileName, "camera.tif");
    EXPECT_EQ(info.path, folder_.File("camera.tif"));
    EXPECT_EQ(info.fileSize, std::filesystem::file_size(folder_.File("camera.tif")));
    // Only the length is checked, against a sample of the same layout, because the value depends
    // on the file's time.
    EXPECT_EQ(info.timeText.size(), std::string("2013/05/07/ 14:03:09").size());

    // Saved back as TIFF it keeps 16 bits per sample.
    ASSERT_NE(m->SaveImage(folder_.File("again.tif").c_str()), 0);
    // A picture loaded from a 16-bit TIFF is written back with 16 bits per sample.
    EXPECT_EQ(ReadTiffFacts(folder_.File("again.tif")).bitsPerSample, 16);

    m->SetPathName(folder_.File("renamed.tif"));
    m->GetImageInfo(&info);
    EXPECT_EQ(info.fileName, "renamed.tif");
    // An empty path is ignored, and the previous file name stays.
    m->SetPathName("");
    m->GetImageInfo(&info);
    EXPECT_EQ(info.fileName, "renamed.tif");

    // Below 1024 the size is in bytes; below 1048576 it is in KB with one decimal, so 1048575
    // (1023.999 KB) shows as 1024.0 KB; the largest 32-bit value is 4095.999 MB, shown as 4096.0
    // MB.
    const struct
    {
        std::uint32_t bytes;
        const char* text;
    } sizes[] = {{0, "0 Byte"}, {1023, "1023 Byte"}, {1024, "1.0 KB"}, {1536, "1.5 KB"},
        {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {4294967295u, "4096.0 MB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(FormatFileSize(s.bytes), s.text) << s.bytes;
}

TEST_F(ImageManagerTest, HistogramAndAutomaticLevelsOfTheSource)
{
    Manager m = NewManager();
    // 101 x 100 pixels: threshold 1. Levels 40 and 90 present, in all three channels.
    CxImage picture = FlatPicture(101, 100, 40);
    // The first pixel of row 99 gets 90 in blue, green and red, and every other pixel stays 40.
    std::memset(picture.GetRow(99), 90, 3);
    ASSERT_TRUE(picture.Save(folder_.File("two.bmp"), ImageFormat::Bmp));
    ASSERT_EQ(m->LoadImage(folder_.File("two.bmp").c_str(), true), 1);
    m->ComputeHistogram();
    // 101 * 100 = 10100 pixels: 10099 at level 40 and one at 90, so each pixel counts once, not
    // once per channel.
    EXPECT_EQ(m->GetHistogram()[40], 101 * 100 - 1);
    EXPECT_EQ(m->GetHistogram()[90], 1);
    // Even the single pixel at 90 sets the high level.
    ASSERT_EQ(m->ApplyAutoLevels(), 1);
    short low = 0, high = 0;
    m->GetLevels(&low, &high);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 90);
    // The immediate preview: display = source through (40, 90).
    EXPECT_EQ(DisplayedImage(*m).GetRow(0)[0], 0);
    EXPECT_EQ(DisplayedImage(*m).GetRow(99)[0], 255);
    EXPECT_TRUE(m->IsLevelsPending()); // the worker re-renders with everything next

    // A colour palette counts by its colours, not its indexes.
    const CxImage palette = RandomPalettePicture(4, 1);
    // Four pixels of three bytes each, in blue, green, red order.
    std::vector<std::uint8_t> rgb(4 * 3);
    ASSERT_EQ(CImageManager::GetRgbBuffer(rgb.data(), &palette), 1);
    const CxRgbQuad first = palette.GetPixelColor(0, 0);
    EXPECT_EQ(rgb[0], first.blue);
    EXPECT_EQ(rgb[1], first.green);
    EXPECT_EQ(rgb[2], first.red);
    EXPECT_EQ(CImageManager::GetRgbBuffer(nullptr, &palette), 0);
    // A null buffer is refused with 0.
    EXPECT_EQ(m->AutoLevelsFromHistogram(nullptr, 1, 1), 0);

    Manager empty = NewManager();
    empty->ComputeHistogram();
    // Without a picture the histogram stays zero, and auto levels fail.
    EXPECT_EQ(empty->GetHistogram()[0], 0);
    EXPECT_EQ(empty->ApplyAutoLevels(), 0);
}

TEST_F(ImageManagerTest, DrawsTheHistogramAndTheLevelMarkers)
{
    Manager m = NewManager();
    QImage canvas(300, 130, QImage::Format_RGB32);
    canvas.fill(Qt::gray);
    {
        QPainter painter(&canvas);
        // Without a picture nothing is drawn, so the pixel keeps the background grey.
        m->DrawHistogram(&painter, QRect(0, 0, 258, 120)); // no picture: nothing
    }
    EXPECT_EQ(canvas.pixel(1, 118), QColor(Qt::gray).rgb());

    ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
    m->SetLevels(0, 255);
    {
        // Histogram never computed: every level drawn full height (110).
        QPainter painter(&canvas);
        m->DrawHistogram(&painter, QRect(0, 0, 258, 120));
        m->DrawLevelMarkers(&painter, QRect(0, 0, 258, 120));
    }
    const QRgb blue = QColor(0, 0, 222).rgb();
    // Level 128 is drawn at x = 1 + 128; a full bar of 110 reaches from y 119 up to y 10, so y 9
    // keeps the background.
    EXPECT_EQ(canvas.pixel(1 + 128, 119), blue);
    EXPECT_EQ(canvas.pixel(1 + 128, 10), blue);
    EXPECT_EQ(canvas.pixel(1 + 128, 9), QColor(Qt::gray).rgb());
    // Level 255 in an area 258 wide: x = left + 1 + 255; level 0 at left + 1.
    EXPECT_EQ(canvas.pixel(256, 50), QColor(Qt::white).rgb());
    EXPECT_EQ(canvas.pixel(1, 50), QColor(Qt::black).rgb());
}

TEST_F(ImageManagerTest, SaveWithOverlaysLeavesTheDisplayAndClearsTheStamps)
{
    Manager m = NewManager();
    MessageLog log;
    ASSERT_EQ(m->LoadImage(folder_.File("colour.bmp").c_str(), true), 1);
    // Date, time and caption stamps are set; SetSaved and then brightness leave the picture
    // edited.
    m->SetShowDate(true);
    m->SetShowTime(true);
    m->SetCaption("sample");
    m->SetSaved();
    m->SetBrightness(10);
    // The unknown extension returns 0.
    EXPECT_EQ(m->SaveWithOverlays(folder_.File("burned.xyz").c_str()), 0);
    ASSERT_EQ(m->SaveWithOverlays(folder_.File("burned.png").c_str()), 1);
    // The display keeps the loaded pixels: the overlays are not burned into it, and brightness 10
    // was never rendered.
    EXPECT_TRUE(SamePixels(DisplayedImage(*m), colour_));
    // A successful write clears all three stamps.
    EXPECT_FALSE(m->GetShowDate());
    EXPECT_FALSE(m->GetShowTime());
    EXPECT_TRUE(m->GetCaption().empty());
    EXPECT_FALSE(m->IsSaved()); // a copy with overlays does not save the edits
    EXPECT_TRUE(log.shown.empty());

    // A failed write shows the kit's reason.
    EXPECT_EQ(m->SaveWithOverlays(folder_.File("none/burned.png").c_str()), 0);
    ASSERT_EQ(log.shown.size(), 1u);
    // One message is shown, with non-empty text.
    EXPECT_FALSE(log.shown[0].first.isEmpty());
}

TEST(ImageManagerInstanceTest, SharedAndPrivateInstances)
{
    // GetInstance returns the same shared manager each time, while NewInstance gives a separate
    // one.
    EXPECT_EQ(CImageManager::GetInstance(), CImageManager::GetInstance());
    CImageManager* own = CImageManager::NewInstance();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, CImageManager::GetInstance());
    // A new instance starts with open notification on, stamp colour 255 and zoom 1.0.
    EXPECT_TRUE(own->GetOpenNotify());
    EXPECT_EQ(own->GetStampColor(), 255u);
    EXPECT_EQ(own->GetZoom(), 1.0f);
    CImageManager::DeleteInstance(own);
    // DeleteInstance accepts null.
    CImageManager::DeleteInstance(nullptr);
}

} // namespace
