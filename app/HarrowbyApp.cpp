// The application object and the program's run.
#include "app/HarrowbyApp.h"

#include "app/HarrowbyDoc.h"
#include "app/HarrowbyView.h"
#include "app/RestartListener.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/RecordingRecovery.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/files/AtomicFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/SystemFonts.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QShortcut>

#include <system_error>

namespace {

const QString kRecentGroup = QStringLiteral("Recent File List");

QString RecentKey(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

} // namespace

CHarrowbyApp::CHarrowbyApp()
    : CHarrowbyApp(Options {})
{ }

CHarrowbyApp::CHarrowbyApp(Options options)
    : options_(std::move(options))
{
    if (options_.runtimeFolder.isEmpty())
        options_.runtimeFolder = InstanceGuard::RuntimeFolder();
}

CHarrowbyApp::~CHarrowbyApp()
{
    ExitInstance();
}

BOOL CHarrowbyApp::InitInstance(const QStringList& arguments)
{
    // Settings land under the maker's key and the program's name; the instance lock beside
    // them needs the names too.
    QCoreApplication::setOrganizationName(LoadString(IDS_REGISTRY_KEY));
    QCoreApplication::setApplicationName(LoadString(AFX_IDS_APP_TITLE));
    const QString settingsFolder = options_.settingsFolder.isEmpty()
        ? InstanceGuard::SettingsFolder()
        : options_.settingsFolder;
    guard_ = std::make_unique<InstanceGuard>(options_.runtimeFolder, settingsFolder);
    const InstanceGuard::State state = guard_->Acquire();
    if (state == InstanceGuard::State::HeldElsewhere) {
        AfxMessageBox(IDS_ALREADY_RUNNING, MB_OK);
        return 0;
    }
    // Before this run writes anything. The record lies beside the settings lock: only where
    // the settings folder is the user's own and this is the one copy using it.
    if (guard_->HoldsSettingsFolder())
        NoteWrittenFolders(QFile::encodeName(settingsFolder).constData());

    // Before any QSettings exists: a pipe in the settings file's place would hold the start.
    const QString refused = settingsGuard_.Check();
    if (!refused.isEmpty())
        AfxMessageBox(LoadString(IDS_SETTINGS_NOT_REGULAR).arg(refused), MB_OK | MB_ICONWARNING);
    QSettings settings;
    settings.beginGroup(kRecentGroup);
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString file = settings.value(RecentKey(i)).toString();
        if (!file.isEmpty())
            recentFiles_.push_back(file);
    }
    settings.endGroup();

    engine_ = options_.engine ? options_.engine : CImageManager::GetInstance();
    document_ = std::make_unique<CHarrowbyDoc>(*engine_, services_);
    services_.BindDocument(document_.get());
    frame_ = std::make_unique<CMainFrame>(*engine_, services_, *document_, options_.frame);
    InstallCommands();

    // A file named on the command line opens at once; one that cannot be opened ends the
    // program, as the open of a document that fails does.
    const QStringList files = arguments.mid(1);
    if (!files.isEmpty()) {
        const QString file = files.front();
        if (!document_->OnOpenDocument(file.toUtf8().constData(), OpenOrigin::UserChoice)) {
            const QFileInfo info(file);
            if (info.exists() && !info.isFile())
                AfxMessageBox(LoadString(IDS_NOT_REGULAR_FILE).arg(file), MB_OK);
            else
                AfxMessageBox(info.exists() ? IDS_FORMAT_CANNOT_SHOW : IDS_FILE_NOT_EXISTS, MB_OK);
            return 0;
        }
        AddToRecentFileList(file);
    }

    // Without a window manager to maximise it the frame still fills the screen.
    if (const QScreen* screen = frame_->screen())
        frame_->setGeometry(screen->availableGeometry());
    frame_->showMaximized();

    if (guard_->HoldsRuntimeFolder()) {
        restart_ = std::make_unique<RestartListener>(guard_->Folder(), frame_->GetSafeHwnd());
        restart_->Listen();
    }
    // Only the one running copy recovers; a recording still being written is left alone in
    // any case, as its writer holds it locked.
    if (state == InstanceGuard::State::Acquired)
        RecoverRecordings();

    StartTail();
    return 1;
}

void CHarrowbyApp::NoteWrittenFolders(const std::filesystem::path& settingsFolder)
{
    // The tools write their results beside their source pictures, anywhere; the capture
    // folder alone is not all the places a killed run may have left its temporary files.
    writtenFolders_ = files::NotedFolders(settingsFolder / kWrittenFoldersName);
    files::RemoveStaleTemporaries(writtenFolders_);
    // Swept first: the sweep must not forget a folder this run has noted already.
    files::NoteFoldersBeforeWriting(&writtenFolders_);
    notingFolders_ = true;
}

void CHarrowbyApp::RecoverRecordings()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    RecordingRecoveryReport report;
    VlxCameraRecoverRecordings(&report);
    // Saves and captures cut off with the program left their temporary files there too.
    if (!record.captureConfig.folder.empty())
        files::RemoveStaleTemporaries(record.captureConfig.folder);
    if (report.recovered.empty() && report.waiting.empty())
        return;
    // Those of the capture folder by name, those of other folders with their folder.
    const std::filesystem::path captureFolder = record.captureConfig.folder;
    const auto shown = [&captureFolder](const std::filesystem::path& file) {
        std::error_code error;
        const bool inCaptureFolder
            = std::filesystem::equivalent(file.parent_path(), captureFolder, error);
        return QString::fromStdString(inCaptureFolder ? file.filename().string() : file.string());
    };
    QStringList parts;
    if (!report.recovered.empty()) {
        QString text = QStringLiteral("Recordings interrupted when the program last ended were "
                                      "recovered:");
        for (const RecoveredRecording& recording : report.recovered)
            text += QStringLiteral("\n") + shown(recording.file);
        parts << text;
    }
    if (!report.waiting.empty()) {
        // Named as they will be once finished; their hidden files stay until then.
        QString text = QStringLiteral("Recordings interrupted when the program last ended could "
                                      "not be recovered now; the next start tries again:");
        for (const WaitingRecording& recording : report.waiting) {
            const std::optional<std::string> intended
                = IntendedRecordingName(recording.file.filename().string());
            const std::filesystem::path file
                = intended ? recording.file.parent_path() / *intended : recording.file;
            text += QStringLiteral("\n%1 (%2)")
                        .arg(shown(file),
                            QString::fromStdString(
                                std::generic_category().message(recording.error)));
        }
        parts << text;
    }
    AfxMessageBox(parts.join(QStringLiteral("\n\n")),
        report.waiting.empty() ? MB_OK : MB_OK | MB_ICONWARNING);
}

void CHarrowbyApp::StartTail()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    services_.ThumbnailStrip().LoadFolder(QString::fromStdString(record.captureConfig.folder));
    frame_->setWindowTitle(LoadString(AFX_IDS_APP_TITLE));
    if (record.modelCode == -1)
        AfxMessageBox(IDS_NO_CAMERA, MB_OK);
    else
        services_.CameraPanel().TogglePlay();
}

void CHarrowbyApp::InstallCommands()
{
    // The menu bar is gone, but its keys stay.
    auto* open = new QShortcut(QKeySequence::Open, frame_.get());
    QObject::connect(open, &QShortcut::activated, frame_.get(), [this] { OnFileOpen(); });
    auto* fresh = new QShortcut(QKeySequence::New, frame_.get());
    QObject::connect(fresh, &QShortcut::activated, frame_.get(), [this] { OnFileNew(); });
    auto* print = new QShortcut(QKeySequence::Print, frame_.get());
    QObject::connect(print, &QShortcut::activated, frame_.get(),
        [this] { frame_->PictureView().OnFilePrint(); });
}

void CHarrowbyApp::OnFileOpen()
{
    const QString file = QFileDialog::getOpenFileName(
        frame_.get(), QString(), QString(), QStringLiteral("All Files (*)"));
    if (file.isEmpty())
        return;
    if (document_->OnOpenDocument(file.toUtf8().constData(), OpenOrigin::UserChoice))
        AddToRecentFileList(file);
}

void CHarrowbyApp::OnFileNew()
{
    document_->SetToolMode(IHarrowbyDoc::kToolPan);
    document_->SetOpenRequestIndex(0);
    document_->SetIgnoreNextOpen(0);
    frame_->PictureView().OnUpdate();
    frame_->PictureView().Repaint();
}

void CHarrowbyApp::AddToRecentFileList(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recentFiles_.removeAll(absolute);
    recentFiles_.push_front(absolute);
    while (recentFiles_.size() > kRecentFileCount)
        recentFiles_.pop_back();
}

int CHarrowbyApp::ExitInstance()
{
    if (frame_) {
        QSettings settings;
        settings.beginGroup(kRecentGroup);
        settings.remove(QString());
        for (int i = 0; i < recentFiles_.size(); ++i)
            settings.setValue(RecentKey(i), recentFiles_[i]);
        settings.endGroup();
    }
    restart_.reset();
    frame_.reset();
    services_.UnbindAll();
    document_.reset();
    // Only now: the frame's workers may have started a file until they were joined.
    if (notingFolders_) {
        files::NoteFoldersBeforeWriting(nullptr);
        notingFolders_ = false;
    }
    guard_.reset();
    return 0;
}

std::unique_ptr<CHarrowbyApp> StartQuillmoor(const QStringList& arguments)
{
    SystemFonts::InstallApplicationFont();
    auto app = std::make_unique<CHarrowbyApp>();
    if (!app->InitInstance(arguments))
        return nullptr;
    return app;
}

int RunQuillmoor(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::unique_ptr<CHarrowbyApp> app = StartQuillmoor(QApplication::arguments());
    if (!app)
        return 0;
    const int result = application.exec();
    app->ExitInstance();
    return result;
}
