// The Vlx functions' manager.
#include "platform/cameramgr/VlxManager.h"

#include <memory>

namespace {

std::unique_ptr<CameraManager>& Instance()
{
    static std::unique_ptr<CameraManager> manager;
    return manager;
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
        manager = std::make_unique<CameraManager>(options);
    }
    return *manager;
}

void VlxReplaceManager(const CameraManager::Options& options)
{
    auto& manager = Instance();
    if (manager)
        manager->Shutdown();
    manager.reset();
    manager = std::make_unique<CameraManager>(options);
}
