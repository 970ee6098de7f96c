// The stitching job: the 2 to 30 pictures the user picks in one folder, the free name of
// the result beside them, and the worker that has the stitching library join them and
// tells a window when it is done.
//
// Threads: Start, Cancel, Wait, IsRunning and GetOutputPath run on the UI thread. The
// worker works on its own copy of the names, calls the stitcher once, stores the name the
// result got and posts WM_STITCH_DONE (wParam 1 stitched, 0 failed; lParam 0) to the window
// it was given; a window closed meanwhile gets nothing, since a dead handle takes no
// messages. A cancelled job posts nothing at all.
#pragma once

#include "platform/ui/WinTypes.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StitchJob
{
public:
    // Shows the file dialog starting in the folder; the chosen pictures' absolute paths,
    // none when cancelled.
    using FileChooser = std::function<std::vector<std::string>(const std::string& startFolder)>;
    // Joins the pictures into `output` (absolute paths), or into the first free numbered
    // name of it when a file of that name exists by then (as zqStitch does), and tells
    // `written` which; 0 when written. Polls `cancel`.
    using Stitcher = std::function<int(const std::vector<std::string>& names,
        const std::string& output, const std::atomic<bool>& cancel, std::string* written)>;

    static constexpr int kMinFiles = 2;
    static constexpr int kMaxFiles = 30;

    // The open dialog of the program and the stitching library; either can be replaced.
    StitchJob();
    explicit StitchJob(FileChooser chooser, Stitcher stitcher = {});
    // Cancels a running job and waits for its worker.
    ~StitchJob();
    StitchJob(const StitchJob&) = delete;
    StitchJob& operator=(const StitchJob&) = delete;

    // Asks for the pictures and starts the worker. 0, with no job, while one runs (the
    // dialog is not shown), when the dialog is cancelled, for fewer than 2 or more than
    // 30 pictures, or for a path that is not absolute. The result is named "StitchImage"
    // with the last picture's extension in the pictures' folder, numbered "_1", "_2", ...
    // when taken. Nothing carries that name before the whole result does: the name is
    // chosen when the result is put in place, so a crash mid-job leaves no empty or
    // half-written file under it, and a file that took the name meanwhile stays.
    BOOL Start(const std::string& startFolder, HWND notify);

    bool IsRunning() const { return running_.load(); }

    // The last job's result: its folder followed by its name; while the job runs, the
    // name it would get if nothing took it first.
    void GetOutputPath(std::string* out) const;

    // For quitting: stops the running job (it posts nothing) and waits for its worker.
    void Cancel();
    // Waits for the running job's worker, which posts as usual.
    void Wait();

private:
    struct Work
    {
        std::vector<std::string> names;
        std::string output;
        HWND notify = 0;
    };
    void StitchThreadProc(Work work);

    FileChooser chooser_;
    Stitcher stitcher_;
    mutable std::mutex outputMutex_;
    std::string outputFolder_; // ends with '/'; guarded by outputMutex_
    std::string outputName_; // guarded by outputMutex_
    std::thread worker_;
    std::atomic<bool> running_ {false};
    std::atomic<bool> cancel_ {false};
};

// The program's open dialog for the job: several existing pictures of one folder, the
// readable types with "Supported files" first, "bmp" the default extension.
std::vector<std::string> ChooseStitchFiles(const std::string& startFolder);

// The program's one job, as the image adjustment panel reaches it.
BOOL StartStitchJob(const std::string* startFolder, HWND notify);
void GetStitchOutputPath(std::string* out);
// For the program's exit: cancels a running job and waits for its worker.
void EndStitchJob();
