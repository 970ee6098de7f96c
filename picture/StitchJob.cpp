// The stitching job: choosing the pictures and the result's name, and the worker.
#include "picture/StitchJob.h"

#include "picture/ImageFileDialog.h"
#include "picture/UniqueFileName.h"
#include "platform/stitch/ZqStitch.h"
#include "platform/ui/MessageWindow.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QFileDialog>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

int StitchWithLibrary(const std::vector<std::string>& names, const std::string& output,
    const std::atomic<bool>& cancel, std::string* written)
{
    // The pointers borrow from `names`, which outlives the call.
    std::vector<const char*> pointers;
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    return zqStitch(0, int(pointers.size()), pointers.data(), output.c_str(), &cancel, written);
}

// The extension of the file name, without its dot; empty when it has none.
std::string ExtensionOf(const std::string& path)
{
    // Only the file name is examined, so a dot in a folder name gives no extension. The extension
    // keeps its dot, hence substr(1): "/x/p.jpg" gives "jpg".
    const std::filesystem::path name = std::filesystem::path(path).filename();
    const std::string extension = name.extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

} // namespace

StitchJob::StitchJob()
    : StitchJob(ChooseStitchFiles, StitchWithLibrary)
{ }

// A null stitcher falls back to the library call; the chooser is taken as given.
StitchJob::StitchJob(FileChooser chooser, Stitcher stitcher)
    : chooser_(std::move(chooser))
    , stitcher_(stitcher ? std::move(stitcher) : Stitcher(StitchWithLibrary))
{ }

StitchJob::~StitchJob()
{
    // Cancelling joins the worker, so the thread never outlives the members it uses.
    Cancel();
}

BOOL StitchJob::Start(const std::string& startFolder, HWND notify)
{
    if (running_.load())
        return 0;
    // A worker that has posted its result may still be on its way out.
    if (worker_.joinable())
        worker_.join();

    const std::vector<std::string> files = chooser_(startFolder);
    // Too few or too many files, including the empty list from a cancelled dialog, or any relative
    // path, return 0 and start nothing.
    if (int(files.size()) < kMinFiles || int(files.size()) > kMaxFiles)
        return 0;
    for (const std::string& file : files)
        if (!std::filesystem::path(file).is_absolute())
            return 0;

    // The pictures' folder; the dialog gives them all from one.
    const std::filesystem::path folder = std::filesystem::path(files.front()).parent_path();
    // The result goes in the first picture's folder, under a name from the string table, with the
    // last picture's extension.
    std::string output = (folder / LoadResString(IDS_STITCH_IMAGE)).string();
    output += "." + ExtensionOf(files.back());
    // What the name will be unless another file takes it first; the stitcher decides.
    std::string expected = output;
    // `expected` is only shown by GetOutputPath. work.output keeps the unnumbered name, so the
    // stitcher finds the free name itself.
    MakeUniqueFileName(&expected);
    Work work;
    work.names = files;
    work.output = output;
    work.notify = notify;
    {
        // The worker may replace the name while GetOutputPath reads it from another thread, hence
        // the mutex.
        std::lock_guard lock(outputMutex_);
        outputFolder_ = folder.string() + "/";
        outputName_ = std::filesystem::path(expected).filename().string();
    }

    cancel_ = false;
    // running_ is set before the thread exists, so the worker's final false always wins. A failed
    // thread start resets it.
    running_ = true;
    try {
        worker_ = std::thread(&StitchJob::StitchThreadProc, this, std::move(work));
    } catch (const std::system_error&) {
        running_ = false;
        return 0;
    }
    return 1;
}

void StitchJob::StitchThreadProc(Work work)
{
    std::string written;
    const int result = stitcher_(work.names, work.output, cancel_, &written);
    // Only a success that reports a name replaces the expected one.
    if (result == 0 && !written.empty()) {
        std::lock_guard lock(outputMutex_);
        outputName_ = std::filesystem::path(written).filename().string();
    }
    // A cancelled job posts nothing. wParam is 1 for success and 0 for failure.
    const bool cancelled = cancel_.load();
    running_ = false;
    if (!cancelled)
        PostMessage(work.notify, WM_STITCH_DONE, result == 0 ? 1 : 0, 0);
}

void StitchJob::GetOutputPath(std::string* out) const
{
    if (!out)
        return;
    std::lock_guard lock(outputMutex_);
    *out = outputFolder_ + outputName_;
}

void StitchJob::Cancel()
{
    // The flag reaches the stitcher by reference, and the join blocks until the stitcher returns.
    cancel_ = true;
    Wait();
}

void StitchJob::Wait()
{
    if (worker_.joinable())
        worker_.join();
}

std::vector<std::string> ChooseStitchFiles(const std::string& startFolder)
{
    QFileDialog dialog;
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = ImageFileDialogFilters(true);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(0));
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    if (!startFolder.empty())
        dialog.setDirectory(QString::fromStdString(startFolder));
    std::vector<std::string> files;
    if (dialog.exec() != QDialog::Accepted)
        return files;
    for (const QString& file : dialog.selectedFiles())
        files.push_back(QFileInfo(file).absoluteFilePath().toStdString());
    return files;
}

namespace {

StitchJob& ProgramJob()
{
    // A single job serves the whole program; it is created on first use, and its destructor
    // cancels any running worker at exit.
    static StitchJob job;
    return job;
}

} // namespace

BOOL StartStitchJob(const std::string* startFolder, HWND notify)
{
    // A null folder becomes an empty string, which leaves the dialog's directory unset.
    return ProgramJob().Start(startFolder ? *startFolder : std::string(), notify);
}

void GetStitchOutputPath(std::string* out)
{
    ProgramJob().GetOutputPath(out);
}

void EndStitchJob()
{
    ProgramJob().Cancel();
}
