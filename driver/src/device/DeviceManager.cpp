// The process's one device manager: the configuration prefix, the registered cameras by
// name, set-up, hot-plug arrival and removal, and shut-down with the settings saved.
#include "device/DeviceManager.h"

#include "capture/CaptureModule.h"
#include "device/CaptureLink.h"
#include "device/HdCamera.h"
#include "imagefile/ImageWriterRegistry.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ostrelin {

namespace {

std::unique_ptr<CDeviceManager>& Instance()
{
    // A manager the host never shut down is destroyed at exit, and statics die in the
    // reverse order of their making. It unregisters the image writers then, and a camera
    // still running stops its capture through the process's link and capture module; so
    // all three are made first, to outlive it.
    [[maybe_unused]] static const bool othersFirst = [] {
        UnregisterImageWriters();
        ProcessCaptureLink();
        CaptureModule::Process();
        return true;
    }();
    static std::unique_ptr<CDeviceManager> instance;
    return instance;
}

// The name of the device the last removal took away. It outlives the manager, so a
// host may read it after a shut-down that followed the removal.
char removalName[1024] = {};

// The value of the up to four characters behind the first marker; false without one.
bool HexBehind(const std::string& path, const char* marker, int& value)
{
    const auto at = path.find(marker);
    if (at == std::string::npos)
        return false;
    value = ParseHexDigits(path.substr(at + std::strlen(marker), 4));
    return true;
}

} // namespace

std::string MakeUpperCase(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return upper;
}

int ParseHexDigits(const std::string& text)
{
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            value = value * 16 + static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value = value * 16 + static_cast<std::uint32_t>(c - 'A' + 10);
    }
    return static_cast<int>(value);
}

std::recursive_mutex& CDeviceManager::Lock()
{
    static std::recursive_mutex lock;
    return lock;
}

CDeviceManager& CDeviceManager::GetInstance()
{
    auto& instance = Instance();
    if (!instance)
        instance = std::make_unique<CDeviceManager>(&CDeviceManager::CreateCamera);
    return *instance;
}

void CDeviceManager::ExitDevice()
{
    std::lock_guard lock(Lock());
    GetInstance().RemoveAllDevices();
    Instance().reset();
}

std::unique_ptr<ICameraDevice> CDeviceManager::CreateCamera(int productId, int vendorId)
{
    if ((vendorId & 0xFFFF) != CHdCamera::kVendorId
        || (productId & 0xFFFF) != CHdCamera::kProductId)
        return nullptr;
    return std::make_unique<CHdCamera>(ProcessCaptureLink());
}

CDeviceManager::CDeviceManager(DeviceFactory factory)
    : factory_(std::move(factory))
{
    RegisterImageWriters();
}

CDeviceManager::~CDeviceManager()
{
    UnregisterImageWriters();
}

int CDeviceManager::InitDevice(const std::string& prefix)
{
    prefix_ = prefix;
    std::string path;
    if (FindCameraDevicePath(path))
        OnDeviceArrival(path);
    return 0;
}

const char* CDeviceManager::DeviceChange(const std::string& path, bool arrived)
{
    return arrived ? OnDeviceArrival(path) : OnDeviceRemoval(path);
}

std::unique_ptr<ICameraDevice> CDeviceManager::CreateDeviceForIds(int productId, int vendorId)
{
    try {
        return factory_ ? factory_(productId, vendorId) : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const char* CDeviceManager::OnDeviceArrival(const std::string& givenPath)
{
    const std::string path = MakeUpperCase(givenPath);
    int vendorId = 0;
    int productId = 0;
    if (!HexBehind(path, "VID_", vendorId) || !HexBehind(path, "PID_", productId))
        return nullptr;
    std::unique_ptr<ICameraDevice> device = CreateDeviceForIds(productId, vendorId);
    if (!device)
        return nullptr;
    device->Open(path);
    const std::string name = device->GetProductName();
    // The device an arrival replaces keeps its settings and stops its capture; saving
    // it first lets the newcomer load them.
    if (auto old = devices_.find(name); old != devices_.end()) {
        std::unique_ptr<ICameraDevice> replaced = std::move(old->second);
        devices_.erase(old);
        SaveAndDelete(std::move(replaced));
    }
    ICameraDevice& registered = *devices_.emplace(name, std::move(device)).first->second;
    registered.LoadConfiguration(registered.GetCurrentConfiguration(prefix_), prefix_);
    return registered.GetProductName().c_str();
}

void CDeviceManager::SaveAndDelete(std::unique_ptr<ICameraDevice> device)
{
    device->SaveConfiguration(device->GetCurrentConfiguration(prefix_), prefix_);
    if (device->GetState() == 1)
        device->Stop();
}

const char* CDeviceManager::OnDeviceRemoval(const std::string& givenPath)
{
    const std::string path = MakeUpperCase(givenPath);
    const auto found = std::find_if(devices_.begin(), devices_.end(),
        [&](const auto& entry) { return entry.second->IsDevicePath(path) == 0; });
    if (found == devices_.end())
        return nullptr;
    const std::string& name = found->first;
    const std::size_t length = std::min(name.size(), sizeof removalName - 1);
    std::memcpy(removalName, name.data(), length);
    removalName[length] = '\0';
    std::unique_ptr<ICameraDevice> device = std::move(found->second);
    devices_.erase(found);
    SaveAndDelete(std::move(device));
    return removalName;
}

void CDeviceManager::RemoveAllDevices()
{
    for (auto& [name, device] : devices_) {
        device->SaveConfiguration(device->GetCurrentConfiguration(prefix_), prefix_);
        device.reset();
    }
    devices_.clear();
}

ICameraDevice* CDeviceManager::Find(const std::string& name) const
{
    const auto found = devices_.find(name);
    return found == devices_.end() ? nullptr : found->second.get();
}

const char* CDeviceManager::DeviceName(int index) const
{
    if (index < 0 || index >= DeviceCount())
        return "";
    return std::next(devices_.begin(), index)->first.c_str();
}

int CDeviceManager::ResumeDevice(const std::string& name)
{
    ICameraDevice* device = Find(name);
    if (!device)
        return HD_NO_DEVICE;
    return device->GetState() == 0 ? device->Start() : 0;
}

int CDeviceManager::SuspendDevice(const std::string& name)
{
    ICameraDevice* device = Find(name);
    if (!device)
        return HD_NO_DEVICE;
    return device->GetState() == 1 ? device->Stop() : 0;
}

int CDeviceManager::SetDefaultConfiguration(const std::string& name)
{
    ICameraDevice* device = Find(name);
    if (!device)
        return HD_NO_DEVICE;
    // Generic values first; on this camera only auto exposure, flip and monochrome
    // fall inside the device's ranges.
    device->SetAutoExposure(false);
    device->SetRawDepth(8);
    device->SetGamma(100);
    device->SetContrast(128);
    device->SetFlip(0);
    device->SetMonochrome(false);
    device->SetSaturation(100);
    return device->SetDefaultConfiguration();
}

int CDeviceManager::GetCurrentConfiguration(const std::string& name)
{
    ICameraDevice* device = Find(name);
    return device ? device->GetCurrentConfiguration(prefix_) : HD_NO_DEVICE;
}

int CDeviceManager::SaveConfiguration(int slot, const std::string& name)
{
    ICameraDevice* device = Find(name);
    return device ? device->SaveConfiguration(slot, prefix_) : HD_NO_DEVICE;
}

int CDeviceManager::LoadConfiguration(int slot, const std::string& name)
{
    ICameraDevice* device = Find(name);
    return device ? device->LoadConfiguration(slot, prefix_) : HD_NO_DEVICE;
}

} // namespace ostrelin
