// The application object: one running instance, the settings key, the document, the main
// frame with its views, and the start tail that lists the capture folder and starts the
// live picture.
#pragma once

#include "app/InstanceGuard.h"
#include "app/MainFrame.h"
#include "app/SettingsFileGuard.h"
#include "platform/files/NotedFolders.h"
#include "platform/ui/WinTypes.h"
#include "services/Services.h"

#include <QStringList>

#include <filesystem>
#include <memory>

class CHarrowbyDoc;
class CImageManager;
class RestartListener;

class CHarrowbyApp
{
public:
    static constexpr int kRecentFileCount = 4;
    // The record of the folders files were written in, in the settings folder (when it is
    // the user's own).
    static constexpr const char* kWrittenFoldersName = "written-folders.txt";

    struct Options
    {
        CMainFrame::Options frame;
        // Where the instance lock and the restart socket live (the runtime folder).
        QString runtimeFolder;
        // Where the instance lock beside the settings lives (the program's settings folder
        // when empty).
        QString settingsFolder;
        // The engine of the main view (the program-wide one when null).
        CImageManager* engine = nullptr;
    };

    CHarrowbyApp();
    explicit CHarrowbyApp(Options options);
    ~CHarrowbyApp();
    CHarrowbyApp(const CHarrowbyApp&) = delete;
    CHarrowbyApp& operator=(const CHarrowbyApp&) = delete;

    // The start-up. FALSE ends the program before its message loop (a second instance, or
    // a file named on the command line that cannot be opened).
    BOOL InitInstance(const QStringList& arguments);
    int ExitInstance();

    CMainFrame* GetMainFrame() { return frame_.get(); }
    CHarrowbyDoc* GetDocument() { return document_.get(); }
    Services& GetServices() { return services_; }
    RestartListener* GetRestartListener() { return restart_.get(); }
    const QStringList& GetRecentFiles() const { return recentFiles_; }

    // The file-open command: a dialog of all files, then the document's open.
    void OnFileOpen();
    // The new-document command: the document's state is reset; the picture stays.
    void OnFileNew();
    void AddToRecentFileList(const QString& path);

private:
    void StartTail();
    // Finishes the recordings a crash left in the capture folder and says which.
    void RecoverRecordings();
    // Clears the temporary files a killed run left in the folders it wrote in, then notes,
    // beside the settings, every folder this run writes in. Only for the one running copy
    // and a settings folder of the user's own.
    void NoteWrittenFolders(const std::filesystem::path& settingsFolder);
    void InstallCommands();

    Options options_;
    std::unique_ptr<InstanceGuard> guard_;
    SettingsFileGuard settingsGuard_;
    Services services_;
    CImageManager* engine_ = nullptr;
    std::unique_ptr<CHarrowbyDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<RestartListener> restart_;
    // The folders files were written in, beside the settings; any thread through
    // files::NoteFoldersBeforeWriting while this runs.
    files::NotedFolders writtenFolders_;
    bool notingFolders_ = false;
    QStringList recentFiles_;
};

// The program's start once its QApplication exists: the application-wide preparation, then
// the application object and its start-up. Null when the start-up ended the program (a
// second instance, or a file on the command line that cannot be opened).
std::unique_ptr<CHarrowbyApp> StartQuillmoor(const QStringList& arguments);

// The program's whole run: the application, its start-up, the message loop and the exit.
int RunQuillmoor(int argc, char** argv);
