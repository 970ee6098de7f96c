// The process's one device manager: the configuration prefix, the registered cameras by
// name, set-up, hot-plug arrival and removal, and shut-down with the settings saved.
#include "device/DeviceManager.h"

#include "capture/CaptureModule.h"
#include "device/CaptureLink.h"
#include "device/HdCamera.h"
#include "imagefile/ImageWriterRegistry.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <set>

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

// The number of registered devices, -1 while no manager exists: written with the manager's
// lock held, read without it, so counting never waits even for a look-up.
std::atomic<int> publishedCount {-1};

// The name of the device the last removal took away (written under the change lock). It
// outlives the manager, so a host may read it after a shut-down that followed the removal.
char removalName[1024] = {};

// Every name a device was ever filed under, kept for the life of the process: a host's
// thread may still read a name it was handed while another thread's removal takes the
// device away. Call with the manager's lock held.
const char* KeptName(const std::string& name)
{
    static std::set<std::string> names;
    return names.insert(name).first->c_str();
}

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

std::mutex& CDeviceManager::Lock()
{
    static std::mutex lock;
    return lock;
}

std::mutex& CDeviceManager::ChangeLock()
{
    static std::mutex lock;
    return lock;
}

CDeviceManager& CDeviceManager::GetInstance()
{
    auto& instance = Instance();
    if (!instance) {
        instance = std::make_unique<CDeviceManager>(&CDeviceManager::CreateCamera);
        publishedCount = 0;
    }
    return *instance;
}

void CDeviceManager::EnsureInstance()
{
    if (publishedCount >= 0)
        return;
    std::lock_guard lock(Lock());
    GetInstance();
}

int CDeviceManager::PublishedDeviceCount()
{
    const int count = publishedCount;
    if (count >= 0)
        return count;
    std::lock_guard lock(Lock());
    return GetInstance().DeviceCount();
}

CDeviceManager::DevicePointer CDeviceManager::FindDevice(const char* name, std::string* prefix)
{
    std::lock_guard lock(Lock());
    const CDeviceManager& manager = GetInstance();
    if (prefix)
        *prefix = manager.prefix_;
    return name ? manager.Find(name) : nullptr;
}

int CDeviceManager::InitDevice(const std::string& prefix)
{
    std::lock_guard change(ChangeLock());
    CDeviceManager* manager = nullptr;
    {
        std::lock_guard lock(Lock());
        manager = &GetInstance();
        manager->prefix_ = prefix;
    }
    // The manager outlives this call: only ExitDevice deletes it, under the change lock.
    std::string path;
    if (FindCameraDevicePath(path))
        manager->OnDeviceArrival(path);
    return 0;
}

const char* CDeviceManager::DeviceChange(const std::string& path, bool arrived)
{
    std::lock_guard change(ChangeLock());
    CDeviceManager* manager = nullptr;
    {
        std::lock_guard lock(Lock());
        manager = &GetInstance();
    }
    return arrived ? manager->OnDeviceArrival(path) : manager->OnDeviceRemoval(path);
}

void CDeviceManager::ExitDevice()
{
    std::lock_guard change(ChangeLock());
    CDeviceManager* manager = nullptr;
    std::map<std::string, DevicePointer> devices;
    {
        std::lock_guard lock(Lock());
        manager = &GetInstance();
        devices.swap(manager->devices_);
        publishedCount = 0;
    }
    for (auto& [name, device] : devices)
        manager->LetGo(*device);
    // A call still running on a device keeps it until that call returns.
    devices.clear();
    std::lock_guard lock(Lock());
    Instance().reset();
    publishedCount = -1;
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

std::unique_ptr<ICameraDevice> CDeviceManager::CreateDeviceForIds(int productId, int vendorId)
{
    try {
        return factory_ ? factory_(productId, vendorId) : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The newcomer is set up from its slot before it is filed, so no host call meets a camera
// halfway through its configuration load.
const char* CDeviceManager::OnDeviceArrival(const std::string& givenPath)
{
    const std::string path = MakeUpperCase(givenPath);
    int vendorId = 0;
    int productId = 0;
    if (!HexBehind(path, "VID_", vendorId) || !HexBehind(path, "PID_", productId))
        return nullptr;
    DevicePointer device = CreateDeviceForIds(productId, vendorId);
    if (!device)
        return nullptr;
    device->Open(path);
    const std::string name = device->GetProductName();
    // The device an arrival replaces keeps its settings and stops its capture; saving
    // it first lets the newcomer load them.
    DevicePointer replaced;
    {
        std::lock_guard lock(Lock());
        if (auto old = devices_.find(name); old != devices_.end()) {
            replaced = std::move(old->second);
            devices_.erase(old);
            publishedCount = DeviceCount();
        }
    }
    if (replaced)
        LetGo(*replaced);
    device->LoadConfiguration(device->GetCurrentConfiguration(prefix_), prefix_);
    std::lock_guard lock(Lock());
    devices_.insert_or_assign(name, std::move(device));
    publishedCount = DeviceCount();
    return KeptName(name);
}

void CDeviceManager::LetGo(ICameraDevice& device) const
{
    std::lock_guard hold(device.CallLock());
    device.CallLock().Retire();
    device.SaveConfiguration(device.GetCurrentConfiguration(prefix_), prefix_);
    if (device.GetState() == 1)
        device.Stop();
}

const char* CDeviceManager::OnDeviceRemoval(const std::string& givenPath)
{
    const std::string path = MakeUpperCase(givenPath);
    DevicePointer removed;
    {
        std::lock_guard lock(Lock());
        // The device path is set by Open, before the device is filed, and never changes.
        const auto found = std::find_if(devices_.begin(), devices_.end(),
            [&](const auto& entry) { return entry.second->IsDevicePath(path) == 0; });
        if (found == devices_.end())
            return nullptr;
        const std::string& name = found->first;
        const std::size_t length = std::min(name.size(), sizeof removalName - 1);
        std::memcpy(removalName, name.data(), length);
        removalName[length] = '\0';
        removed = std::move(found->second);
        devices_.erase(found);
        publishedCount = DeviceCount();
    }
    LetGo(*removed);
    return removalName;
}

CDeviceManager::DevicePointer CDeviceManager::Find(const std::string& name) const
{
    const auto found = devices_.find(name);
    return found == devices_.end() ? nullptr : found->second;
}

const char* CDeviceManager::DeviceName(int index) const
{
    if (index < 0 || index >= DeviceCount())
        return "";
    return KeptName(std::next(devices_.begin(), index)->first);
}

int CDeviceManager::ResumeDevice(ICameraDevice& device)
{
    return device.GetState() == 0 ? device.Start() : 0;
}

int CDeviceManager::SuspendDevice(ICameraDevice& device)
{
    return device.GetState() == 1 ? device.Stop() : 0;
}

int CDeviceManager::SetDefaultConfiguration(ICameraDevice& device)
{
    // Generic values first; on this camera only auto exposure, flip and monochrome
    // fall inside the device's ranges.
    device.SetAutoExposure(false);
    device.SetRawDepth(8);
    device.SetGamma(100);
    device.SetContrast(128);
    device.SetFlip(0);
    device.SetMonochrome(false);
    device.SetSaturation(100);
    return device.SetDefaultConfiguration();
}

} // namespace ostrelin
