// What the browsing panels' tests share: a private home (so the trash and the data folder
// are the test's own), a picture engine, recording stand-ins for the shell's windows, and
// helpers that write pictures and wait for the thumbnail workers.
#pragma once

#include "browse/PathText.h"
#include "browse/ThumbnailListCtrl.h"
#include "picture/ImageManager.h"
#include "platform/imagekit/CxImage.h"
#include "platform/ui/MessageBox.h"
#include "services/Services.h"
#include "support/WidgetTestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace browse_test {

namespace fs = std::filesystem;

// Writes a w x h picture of one colour (BGR bytes) in the format of the path's extension.
inline bool WritePicture(
    const std::string& path, int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    CxImage picture;
    if (!picture.Create(width, height, 24))
        return false;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.GetRow(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    return picture.Save(path);
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// While alive, this thread works without the rights that let root write into read-only
// folders, so "no permission" behaves as it does for a user.
class ScopedNoFileOverride
{
public:
    ScopedNoFileOverride()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct dropped[2];
        std::memcpy(dropped, saved_, sizeof dropped);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            dropped[cap / 32].effective &= ~(1u << (cap % 32));
        active_ = ::syscall(SYS_capset, &header_, dropped) == 0;
    }
    ~ScopedNoFileOverride()
    {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    ScopedNoFileOverride(const ScopedNoFileOverride&) = delete;
    ScopedNoFileOverride& operator=(const ScopedNoFileOverride&) = delete;

private:
    __user_cap_header_struct header_ {};
    __user_cap_data_struct saved_[2] {};
    bool active_ = false;
};

// A folder made read-only for the test's span.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(fs::path folder)
        : folder_(std::move(folder))
    {
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    }
    ~ReadOnlyFolder() { fs::permissions(folder_, fs::perms::owner_all); }

private:
    fs::path folder_;
};

// Message boxes answered by a script; every text is kept.
class MessageLog
{
public:
    explicit MessageLog(int answer = IDYES)
        : answer_(answer)
        , sink_([this](const QString& text, UINT) {
            texts.push_back(text);
            return answer_;
        })
    { }
    void Answer(int answer) { answer_ = answer; }
    std::vector<QString> texts;

private:
    int answer_;
    ScopedMessageBoxSink sink_;
};

// The document: opens into the engine as the shell's does, and keeps each request.
class FakeDocument final : public IHarrowbyDoc
{
public:
    explicit FakeDocument(CImageManager& engine)
        : engine_(engine)
    { }
    struct Open
    {
        std::string path; // empty for no picture
        int index = 0;
        OpenOrigin origin = OpenOrigin::UserChoice;
    };
    std::vector<Open> opens;

    BOOL OnOpenDocument(const char* path, OpenOrigin origin) override
    {
        opens.push_back({path ? path : "", index_, origin});
        return engine_.LoadImage(path ? path : "", 1);
    }
    int GetToolMode() const override { return toolMode; }
    void SetToolMode(int mode) override { toolMode = mode; }
    int GetOpenRequestIndex() const override { return index_; }
    void SetOpenRequestIndex(int index) override { index_ = index; }
    void SetIgnoreNextOpen(BOOL) override { }
    BOOL SaveModified() override
    {
        ++saveQuestions;
        return saveModified();
    }
    void OnFileRenamed(const std::string& oldPath, const std::string& newPath) override
    {
        renames.push_back({oldPath, newPath});
    }
    int toolMode = kToolPan;
    std::vector<std::pair<std::string, std::string>> renames;
    // What the unsaved-edits question comes to (a Save As may put its file in the list).
    std::function<BOOL()> saveModified = [] { return BOOL(1); };
    int saveQuestions = 0;

private:
    CImageManager& engine_;
    int index_ = 0;
};

class FakeShell final : public IMainFrame, public IManageView
{
public:
    int tab = kBrowseTab;
    std::vector<int> selectedTabs;
    BOOL comparison = 0;
    BOOL multiView = 0; // the channel panes stand over the picture
    IPrintLayoutDlg* printLayout = nullptr;

    QWidget* GetWidget() override { return nullptr; }
    void SetFullScreen(BOOL) override { }
    BOOL IsFullScreen() const override { return 0; }
    void SetComparisonMode(BOOL on) override { comparison = on; }
    BOOL IsComparisonMode() const override { return comparison; }
    void SetMultiViewMode(BOOL) override { }
    BOOL IsMultiViewMode() const override { return multiView; }
    void RefreshCameraList() override { }
    IPrintLayoutDlg* GetPrintLayout() override { return printLayout; }
    void SetPrintLayout(IPrintLayoutDlg* dialog) override { printLayout = dialog; }
    int GetCurrentTab() const override { return tab; }
    void SelectTab(int selected) override
    {
        tab = selected;
        selectedTabs.push_back(selected);
    }
};

class FakePane final : public IImagePaneDlg
{
public:
    std::vector<std::string> calls;
    QWidget* GetWidget() override { return nullptr; }
    BOOL LoadCurrentListImage() override { return 0; }
    BOOL LoadFile(const QString& path, BOOL) override
    {
        calls.push_back("LoadFile(" + path.toStdString() + ")");
        return 1;
    }
    void SetZoom(float) override { calls.push_back("SetZoom"); }
    void ZoomToFit() override { calls.push_back("ZoomToFit"); }
    float GetZoom() const override { return 0.5f; }
    void FlipHorizontal() override { }
    void FlipVertical() override { }
    void ReleaseImages() override { }
    CImageManager* GetEngine() override { return nullptr; }
};

// The Image page: a window that records what is posted to it.
class FakeImagePage final : public RecordingParent, public IImagePageDlg
{
public:
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void UpdatePanelStates() override { }
    void DeleteSectionHeaders() override { }
};

class FakePictureView final : public IHarrowbyView
{
public:
    QWidget view;
    int repaints = 0;
    int scrollUpdates = 0;
    QWidget* GetWidget() override { return &view; }
    void UpdateScrollSizes() override { ++scrollUpdates; }
    void Repaint() override { ++repaints; }
    void SetScrollOffset(Qt::Orientation, int) override { }
    void OnLButtonDown(Qt::MouseButtons, QPoint) override { }
    void OnMouseMove(Qt::MouseButtons, QPoint) override { }
    void OnLButtonDblClk(Qt::MouseButtons, QPoint) override { }
    void OnLButtonUp(Qt::MouseButtons, QPoint) override { }
};

// A home, a work folder and a data folder of the test's own, an engine, and the shell's
// windows as recording stand-ins bound into one Services.
class BrowseTest : public ::testing::Test
{
protected:
    BrowseTest()
        : savedHome_(qgetenv("HOME"))
    {
        qputenv("HOME", home_.path().toLocal8Bit());
        folder_ = fs::path(home_.path().toStdString()) / "pictures";
        fs::create_directories(folder_);
        dataFolder_ = home_.path().toStdString() + "/data/";
        fs::create_directories(dataFolder_);
        engine_.SetDataFolder(dataFolder_);
        services_.BindDocument(&document_);
        services_.BindMainFrame(&shell_);
        services_.BindManageView(&shell_);
        services_.BindComparisonPane(&pane_);
        services_.BindImagePage(&imagePage_);
        services_.BindPictureView(&view_);
    }
    ~BrowseTest() override
    {
        services_.UnbindAll();
        qputenv("HOME", savedHome_);
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Picture(const std::string& name, int width = 64, int height = 48)
    {
        const std::string path = Path(name);
        EXPECT_TRUE(WritePicture(path, width, height, 40, 160, 220)) << path;
        return path;
    }
    // The freedesktop trash of the private home.
    fs::path TrashFiles() const
    {
        return fs::path(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            .toStdString())
            / "Trash" / "files";
    }
    bool InTrash(const std::string& name) const { return fs::exists(TrashFiles() / name); }

    static bool WaitForThumbnails(CThumbnailListCtrl& list)
    {
        return list.WaitForThumbnails(30000);
    }

    QTemporaryDir home_;
    QByteArray savedHome_;
    fs::path folder_;
    std::string dataFolder_;
    CImageManager engine_;
    Services services_;
    FakeDocument document_ {engine_};
    FakeShell shell_;
    FakePane pane_;
    FakeImagePage imagePage_;
    FakePictureView view_;
};

} // namespace browse_test
