// Recording stand-ins for the windows the processing panels call through the services:
// the thumbnail list and strip, the main frame and the document.
#pragma once

#include "picture/ImageManager.h"
#include "platform/ui/MessageBox.h"
#include "services/Services.h"

#include <QFile>
#include <QString>

#include <string>
#include <vector>

namespace imaging_test {

// Keeps the list as a plain vector whose order is the thumbnail order the panels read. Page length
// and shown count are fixed at 4, whatever the vector holds.
class FakeList final : public IThumbnailListCtrl
{
public:
    std::vector<QString> files;
    int refreshes = 0;

    // Any equal path is erased before the insert at the front. A path is therefore never listed
    // twice, and a re-added one moves to index 0. The flag is ignored.
    void AddOrReplaceFile(const QString& path, BOOL) override
    {
        std::erase(files, path);
        files.insert(files.begin(), path);
    }
    void CopyFilesTo(std::vector<QString>& out) const override { out = files; }
    // An index outside the list gives an empty string rather than failing.
    std::string GetFile(int index) const override
    {
        return index >= 0 && index < int(files.size())
            ? QFile::encodeName(files[std::size_t(index)]).toStdString()
            : std::string();
    }
    QString GetFolder() const override { return {}; }
    void LoadFolder(const QString&, BOOL) override { }
    // Erases every entry equal to the decoded path, and reports 1 even when nothing matched.
    BOOL RemoveFile(const std::string& path, BOOL) override
    {
        std::erase(files, QFile::decodeName(QByteArray::fromStdString(path)));
        return 1;
    }
    void RenameFile(const std::string&, const std::string&) override { }
    void RefreshItems() override { ++refreshes; }
    void SetPageStart(int start) override { pageStart = start; }
    int GetPageStart() const override { return pageStart; }
    int GetPageLength() const override { return 4; }
    int GetShownCount() const override { return 4; }
    int pageStart = 0;
};

class FakeStrip final : public IThumbnailStripDlg
{
public:
    FakeList list;
    int refreshes = 0;
    int highlights = 0;
    int currentPage = 0;
    int currentSlot = 0;
    // Windows registered for list changes are only recorded here and nothing is posted to them, so
    // a test posts WM_IMAGELIST_CHANGED itself.
    std::vector<HWND> receivers;

    IThumbnailListCtrl& GetList() override { return list; }
    BOOL LoadFolder(const QString&) override { return 0; }
    void RefreshStrip() override { ++refreshes; }
    void HighlightCurrentImage(BOOL) override { ++highlights; }
    QWidget* GetWidget() override { return nullptr; }
    int GetCurrentSlot() const override { return currentSlot; }
    int GetCurrentPage() const override { return currentPage; }
    void AddListChangedReceiver(HWND window) override { receivers.push_back(window); }
};

class FakeFrame final : public IMainFrame
{
public:
    std::vector<int> multiViewModes;
    QWidget* GetWidget() override { return nullptr; }
    void SetFullScreen(BOOL) override { }
    BOOL IsFullScreen() const override { return 0; }
    void SetComparisonMode(BOOL) override { }
    BOOL IsComparisonMode() const override { return 0; }
    // Each call is appended as 0 or 1. IsMultiViewMode reports the last value, and false before
    // any call.
    void SetMultiViewMode(BOOL on) override { multiViewModes.push_back(on ? 1 : 0); }
    BOOL IsMultiViewMode() const override
    {
        return !multiViewModes.empty() && multiViewModes.back() != 0;
    }
    void RefreshCameraList() override { }
    IPrintLayoutDlg* GetPrintLayout() override { return nullptr; }
    void SetPrintLayout(IPrintLayoutDlg*) override { }
};

// Opens into the engine it is given and keeps each path.
class FakeDocument final : public IHarrowbyDoc
{
public:
    explicit FakeDocument(CImageManager& engine)
        : engine_(engine)
    { }
    std::vector<std::string> opens;

    // A null path is recorded and loaded as an empty string. The return value is the shared
    // engine's load result.
    BOOL OnOpenDocument(const char* path, OpenOrigin) override
    {
        opens.push_back(path ? path : "");
        return engine_.LoadImage(path ? path : "", 1);
    }
    int GetToolMode() const override { return 0; }
    void SetToolMode(int) override { }
    int GetOpenRequestIndex() const override { return 0; }
    void SetOpenRequestIndex(int) override { }
    void SetIgnoreNextOpen(BOOL) override { }

private:
    CImageManager& engine_;
};

// Services with the fakes bound, around a shared engine of the test's own.
struct Shell
{
    // shared is declared before document, so the engine exists when document binds its reference
    // and outlives it. The destructor body unbinds the fakes before any member is destroyed.
    CImageManager shared;
    FakeStrip strip;
    FakeFrame frame;
    FakeDocument document {shared};
    Services services;

    Shell()
    {
        services.BindThumbnailStrip(&strip);
        services.BindMainFrame(&frame);
        services.BindDocument(&document);
    }
    ~Shell() { services.UnbindAll(); }
};

// Message boxes answered with OK; every text is kept.
struct MessageLog
{
    std::vector<QString> texts;
    // The sink captures this, so it must not outlive the log. Each text is kept in order, and
    // every box counts as answered with OK.
    ScopedMessageBoxSink sink {[this](const QString& text, UINT) {
        texts.push_back(text);
        return IDOK;
    }};
};

// Decodes a file-system path the same way GetFile encodes one, so paths built with Q compare equal
// to the list's entries.
inline QString Q(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace imaging_test
