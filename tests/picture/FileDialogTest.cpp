// The open and save dialogs: their filters, the preselected row and the chosen type.
#include "PictureTestSupport.h"
#include "picture/DataFolder.h"
#include "picture/ImageFileDialog.h"
#include "picture/ImageManager.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>

#include <fstream>
#include <functional>

namespace {

using namespace picture_test;

TEST(FileDialogTest, FiltersKeepTheTableOrderAndTexts)
{
    const QStringList open = ImageFileDialogFilters(true);
    const QStringList save = ImageFileDialogFilters(false);
    ASSERT_EQ(open.size(), 17);
    ASSERT_EQ(save.size(), 16); // WMF and EMF cannot be written
    EXPECT_EQ(open[0],
        "Supported files (*.bmp *.gif *.jpg *.jpeg *.png *.ico *.tif *.tiff *.tga *.pcx *.wbmp "
        "*.wmf *.emf *.j2k *.jp2 *.jbg *.j2c *.jpc *.pgx *.pnm *.pgm *.ppm *.ras)");
    EXPECT_EQ(open[1], "BMP files (*.bmp)");
    EXPECT_EQ(open[3], "JPG files (*.jpg *.jpeg)");
    EXPECT_EQ(open[5], "MNG files (*.mng *.jng *.png)");
    EXPECT_EQ(open[11], "WMF EMF files (*.wmf *.emf)");
    EXPECT_EQ(open[16], "PNM files (*.pnm *.pgm *.ppm)");
    EXPECT_EQ(save[11], "JP2 files (*.j2k *.jp2)");
    EXPECT_EQ(save[15], "PNM files (*.pnm *.pgm *.ppm)");
}

// Runs `act` on the dialog once it is shown.
void WhenShown(const std::function<void(QFileDialog&)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

TEST(FileDialogTest, PreselectsTheTypeAndReportsTheChosenOne)
{
    TempFolder folder;
    std::ofstream(folder.File("a.mng")) << "x";

    const struct
    {
        bool open;
        int type;
        const char* title;
        int shownFilter;
        QString suffix;
    } cases[] = {
        {true, -1, "Open image file", 0, "bmp"},
        {true, 1, "Open image file", 1, "bmp"},
        {true, 14, "Open image file", 16, "pnm"},
        {false, 14, "Save image file", 15, "pnm"},
        {false, 10, "Save image file", 0, "wmf"}, // not writable: the first row
        {false, 0, "Save image file", 1, "bmp"}, // no type: BMP
        {false, 9, "Save image file", 10, "wbm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.open ? "open " : "save ") << c.type);
        const QStringList filters = ImageFileDialogFilters(c.open);
        // An existing file to open; a new one to save (no overwrite question).
        const std::string chosen = c.open ? "a.mng" : "new.mng";
        WhenShown([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), c.title);
            EXPECT_EQ(dialog.selectedNameFilter(), filters[c.shownFilter]);
            EXPECT_EQ(dialog.defaultSuffix(), c.suffix);
            EXPECT_EQ(dialog.directory().absolutePath(), QString::fromStdString(folder.path()));
            dialog.selectNameFilter(filters[5]); // MNG files
            dialog.selectFile(QString::fromStdString(folder.File(chosen)));
            // accept() is protected; the dialog's own slot takes the chosen file.
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        std::string name = c.open ? std::string() : folder.File("picture.bmp");
        const std::string initial = folder.path().string();
        int type = c.type;
        ASSERT_EQ(PromptForImageFile(name, &initial, 0, OFN_FILEMUSTEXIST, c.open, &type), 1);
        EXPECT_EQ(name, folder.File(chosen));
        EXPECT_EQ(type, 17);
    }

    WhenShown([](QFileDialog& dialog) { dialog.reject(); });
    std::string name = "kept";
    int type = 4;
    EXPECT_EQ(PromptForImageFile(name, nullptr, 0, 0, false, &type), 0);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(type, 4);
}

TEST(FileDialogTest, SaveWithOverlaysAsksForTheFileFirst)
{
    TempFolder folder;
    CxImage picture = RandomColourPicture(8, 6);
    ASSERT_TRUE(picture.Save(folder.File("shot.bmp"), ImageFormat::Bmp));
    CImageManager* m = CImageManager::NewInstance();
    std::string written = "untouched";
    EXPECT_EQ(m->PromptSaveWithOverlays(&written, true), 0); // no picture, no dialog

    // Loaded without file information: a neutral name in the picture's format.
    ASSERT_EQ(m->LoadImage(folder.File("shot.bmp").c_str(), false), 1);
    WhenShown([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Save image file");
        EXPECT_TRUE(dialog.selectedFiles().value(0).endsWith("/UntitledImage.bmp"));
        EXPECT_EQ(dialog.selectedNameFilter(), "BMP files (*.bmp)");
        dialog.selectNameFilter("PNG files (*.png)");
        dialog.selectFile(QString::fromStdString(folder.File("burned.png")));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    ASSERT_EQ(m->PromptSaveWithOverlays(&written, true), 1);
    EXPECT_EQ(written, folder.File("burned.png"));
    EXPECT_TRUE(std::filesystem::exists(folder.File("burned.png")));

    // With file information the dialog starts at the picture itself; Cancel writes nothing.
    ASSERT_EQ(m->LoadImage(folder.File("shot.bmp").c_str(), true), 1);
    WhenShown([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.selectedFiles().value(0), QString::fromStdString(folder.File("shot.bmp")));
        dialog.reject();
    });
    written = "untouched";
    EXPECT_EQ(m->PromptSaveWithOverlays(&written, true), 0);
    EXPECT_EQ(written, "untouched");
    CImageManager::DeleteInstance(m);
}

TEST(DataFolderTest, MadeUnderTheUsersDataFolderAndAFileInItsPlaceIsToldOnce)
{
    // The folder is removed and replaced below: under a home of its own, so the notes that
    // other test programs write into the shared one meanwhile neither fail nor lose it.
    const ScopedHome home;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const std::filesystem::path folder = base.toStdString() + "/Quillmoor";
    std::filesystem::remove_all(folder);

    std::vector<QString> shown;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        shown.push_back(text);
        return IDOK;
    });
    EXPECT_EQ(PrepareDataFolder(), folder.string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(shown.empty());

    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "in the way";
    EXPECT_EQ(PrepareDataFolder(), folder.string() + "/");
    EXPECT_EQ(PrepareDataFolder(), folder.string() + "/");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QString::fromStdString(folder.string())));
    std::filesystem::remove_all(folder);
}

} // namespace
