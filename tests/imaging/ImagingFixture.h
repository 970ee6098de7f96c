// What the Image page's tests share: a private home and folder, a picture engine, and
// recording stand-ins for the strip, the document, the picture view, the tool bar and the
// folder panel, which write one journal in call order.
#pragma once

#include "picture/ImageManager.h"
#include "platform/imagekit/CxImage.h"
#include "services/Services.h"
#include "support/WidgetTestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace imaging_test {

// Writes a w x h picture of one colour (BGR bytes) in the format of the path's extension.
inline bool WritePicture(
    const std::string& path, int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    // A 24-bit picture has three bytes per pixel. If Create fails, the function returns false
    // before touching any row.
    CxImage picture;
    if (!picture.Create(width, height, 24))
        return false;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.GetRow(y);
        for (int x = 0; x < width; ++x) {
            // Byte 3*x is blue, 3*x+1 green and 3*x+2 red. For example, a 2x1 picture with (b, g,
            // r) = (0, 255, 0) gets the row bytes 0,255,0,0,255,0.
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    // The result is Save's own success flag.
    return picture.Save(path);
}

// A click as the mouse makes it (a check box turns over on the release).
inline void Click(QWidget* widget)
{
    // Press and release both land on the widget's centre, so the release falls inside the widget
    // and a check box toggles as it would under a real click.
    const QPoint centre = widget->rect().center();
    Press(widget, centre);
    Release(widget, centre);
}

class Journal
{
public:
    std::vector<std::string> entries;
    void Note(const std::string& entry) { entries.push_back(entry); }
};

// Of all the thumbnail list's calls, only AddOrReplaceFile leaves a trace. Every other member is
// inert and returns zero or empty.
class RecordingList final : public IThumbnailListCtrl
{
public:
    explicit RecordingList(Journal& journal)
        : journal_(journal)
    { }
    void AddOrReplaceFile(const QString& path, BOOL refresh) override
    {
        // An entry reads "add <path> <refresh>", with the path in file-system encoding and the
        // flag as a number, for example "add <dir>/StitchImage.png 1".
        journal_.Note(
            "add " + QFile::encodeName(path).toStdString() + " " + std::to_string(refresh));
    }
    void CopyFilesTo(std::vector<QString>&) const override { }
    std::string GetFile(int) const override { return {}; }
    QString GetFolder() const override { return {}; }
    void LoadFolder(const QString&, BOOL) override { }
    BOOL RemoveFile(const std::string&, BOOL) override { return 0; }
    void RenameFile(const std::string&, const std::string&) override { }
    void RefreshItems() override { }
    void SetPageStart(int) override { }
    int GetPageStart() const override { return 0; }
    int GetPageLength() const override { return 0; }
    int GetShownCount() const override { return 0; }

private:
    Journal& journal_;
};

// The strip owns a RecordingList on the same journal, so list entries and strip entries interleave
// in call order.
class RecordingStrip final : public IThumbnailStripDlg
{
public:
    explicit RecordingStrip(Journal& journal)
        : journal_(journal)
        , list_(journal)
    { }
    IThumbnailListCtrl& GetList() override { return list_; }
    BOOL LoadFolder(const QString&) override { return 0; }
    // The strip writes only "refresh" and "highlight <force>"; after a stitch, ResultJournal
    // expects "refresh" second and "highlight 0" last.
    void RefreshStrip() override { journal_.Note("refresh"); }
    void HighlightCurrentImage(BOOL force) override
    {
        journal_.Note("highlight " + std::to_string(force));
    }
    QWidget* GetWidget() override { return nullptr; }
    int GetCurrentSlot() const override { return 0; }
    int GetCurrentPage() const override { return 0; }
    void AddListChangedReceiver(HWND) override { }

private:
    Journal& journal_;
    RecordingList list_;
};

// Each open is recorded and reported as succeeding, and the tool mode always reads as pan.
class RecordingDocument final : public IHarrowbyDoc
{
public:
    explicit RecordingDocument(Journal& journal)
        : journal_(journal)
    { }
    BOOL OnOpenDocument(const char* path, OpenOrigin) override
    {
        // A null path is noted as "(null)" and never dereferenced.
        journal_.Note(std::string("open ") + (path ? path : "(null)"));
        return 1;
    }
    int GetToolMode() const override { return kToolPan; }
    void SetToolMode(int) override { }
    int GetOpenRequestIndex() const override { return 0; }
    void SetOpenRequestIndex(int) override { }
    void SetIgnoreNextOpen(BOOL) override { }

private:
    Journal& journal_;
};

// Only scroll-size and repaint requests are recorded; offsets and mouse calls are dropped.
class RecordingView final : public IHarrowbyView
{
public:
    explicit RecordingView(Journal& journal)
        : journal_(journal)
    { }
    QWidget* GetWidget() override { return nullptr; }
    void UpdateScrollSizes() override { journal_.Note("scroll sizes"); }
    void Repaint() override { journal_.Note("repaint"); }
    void SetScrollOffset(Qt::Orientation, int) override { }
    void OnLButtonDown(Qt::MouseButtons, QPoint) override { }
    void OnMouseMove(Qt::MouseButtons, QPoint) override { }
    void OnLButtonDblClk(Qt::MouseButtons, QPoint) override { }
    void OnLButtonUp(Qt::MouseButtons, QPoint) override { }

private:
    Journal& journal_;
};

// Save writes the "_bak" copy with the stamps burnt in, as the tool bar does.
class RecordingToolBar final : public IBrowseToolBarDlg
{
public:
    // The copy's path is fixed at construction; the fixture passes File("stamped_bak.png"), the
    // file the label test loads back.
    RecordingToolBar(Journal& journal, CImageManager& engine, std::string copy)
        : journal_(journal)
        , engine_(engine)
        , copy_(std::move(copy))
    { }
    QWidget* GetWidget() override { return nullptr; }
    void SaveCopy() override
    {
        // The note is written before the save, so it appears even when SaveWithOverlays fails.
        journal_.Note("save copy");
        engine_.SaveWithOverlays(copy_.c_str());
    }
    BOOL SaveImageAs() override { return 0; }
    void EndCropMode() override { }
    void ShowZoomPercent(float) override { }

private:
    Journal& journal_;
    CImageManager& engine_;
    std::string copy_;
};

// The path is a plain field: ShowPath overwrites it and GetPath returns it unchanged.
class FixedFolder final : public IImageFolderDlg
{
public:
    QString path;
    QString GetPath() const override { return path; }
    void ShowPath(const QString& folder) override { path = folder; }
};

class ImagingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path comes from this temporary folder, so setup stops here if the folder could not
        // be made.
        ASSERT_TRUE(dir.isValid());
        // HOME is saved and pointed at the temporary folder for the test; TearDown puts the saved
        // value back.
        savedHome_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(dir.path()));
        // File("") yields the folder followed by one slash, and that becomes the engine's data
        // folder.
        engine.SetDataFolder(File(""));
        // Qt's test mode sends standard locations to separate test folders instead of the user's
        // own.
        QStandardPaths::setTestModeEnabled(true);
        // Given the same trailing slash as File(""), so the two forms of the folder match.
        folderPanel.path = dir.path() + QStringLiteral("/");
        services.BindThumbnailStrip(&strip);
        services.BindDocument(&document);
        services.BindPictureView(&view);
        services.BindBrowseToolBar(&toolBar);
        services.BindImageFolderPanel(&folderPanel);
    }
    void TearDown() override
    {
        services.UnbindAll();
        qputenv("HOME", savedHome_);
    }

    // Joins the folder and the name with '/'. An empty name gives the folder with a trailing
    // slash.
    std::string File(const std::string& name) const
    {
        return QFile::encodeName(dir.path()).toStdString() + "/" + name;
    }

    QTemporaryDir dir;
    Journal journal;
    CImageManager engine;
    Services services;
    RecordingStrip strip {journal};
    RecordingDocument document {journal};
    RecordingView view {journal};
    RecordingToolBar toolBar {journal, engine, File("stamped_bak.png")};
    FixedFolder folderPanel;

private:
    QByteArray savedHome_;
};

} // namespace imaging_test
