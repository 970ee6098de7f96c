// The Vlx functions' manager.
#include "platform/cameramgr/VlxManager.h"

#include <QDir>
#include <QStandardPaths>

#include <memory>

namespace {

// The one manager of the process, kept in a function-local static; it stays empty until VlxManager
// makes it, and again after either reset.
std::unique_ptr<CameraManager>& Instance()
{
    static std::unique_ptr<CameraManager> manager;
    return manager;
}

// Set by VlxResetToFirstUse and never cleared, so it applies each time VlxManager makes its own
// manager, until a later reset replaces it.
std::function<void(CameraManager::Options&)>& FirstUseAdjustment()
{
    static std::function<void(CameraManager::Options&)> adjust;
    return adjust;
}

std::string DefaultCaptureFolder()
{
    // An empty answer means the platform knows no pictures folder, so the home folder stands in.
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath();
    return QDir(pictures).filePath(QStringLiteral("Quillmoor")).toStdString();
}

} // namespace

CameraManager& VlxManager()
{
    auto& manager = Instance();
    if (!manager) {
        CameraManager::Options options;
        options.cameras = SelectedCameraProfiles();
        options.liveLook = true;
        options.groupsFile = ParameterGroupStore::DefaultFile();
        // The recording-folders file goes beside the groups file, and only when the groups file
        // has a path.
        if (!options.groupsFile.empty())
            options.recordingFoldersFile
                = options.groupsFile.parent_path() / "recording-folders.txt";
        // A first Capture works without a trip to the settings: pictures go to a folder of
        // their own under the user's pictures, numbered after a plain name.
        options.captureConfig.folder = DefaultCaptureFolder();
        options.captureConfig.fileName = "Image";
        // Applied last, so it can override any default set above.
        if (const auto& adjust = FirstUseAdjustment())
            adjust(options);
        manager = std::make_unique<CameraManager>(options);
    }
    return *manager;
}

void VlxReplaceManager(const CameraManager::Options& options)
{
    auto& manager = Instance();
    // The old manager is shut down and destroyed before the new one is constructed, so two never
    // exist at once.
    if (manager)
        manager->Shutdown();
    manager.reset();
    manager = std::make_unique<CameraManager>(options);
}

void VlxResetToFirstUse(std::function<void(CameraManager::Options&)> adjust)
{
    auto& manager = Instance();
    if (manager)
        manager->Shutdown();
    manager.reset();
    FirstUseAdjustment() = std::move(adjust);
}
