// The camera hot-plug listener.
#include "app/CameraListener.h"

#include "app/HotPlugRules.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageWindow.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace {

// A property the device lacks comes back null and becomes an empty string, which the translation
// treats as a missing id.
std::string Property(udev_device* device, const char* name)
{
    const char* value = udev_device_get_property_value(device, name);
    return value ? value : "";
}

std::string Text(const char* value)
{
    return value ? value : "";
}

} // namespace

CCameraListener::CCameraListener(bool watchSystemDevices)
    : watchSystemDevices_(watchSystemDevices)
{ }

CCameraListener::~CCameraListener()
{
    // CloseMonitor nulls each handle after releasing it, so running it again after
    // UnregisterCameraListen releases nothing twice.
    CloseMonitor();
}

BOOL CCameraListener::RegisterCameraListen(HWND recipient)
{
    recipient_ = recipient;
    // The simulated cameras are announced on the UI thread, as the monitor's events are.
    VlxSimSetPlugHandler(
        [this](const std::string& path, bool arrived) { OnCameraDeviceChange(arrived, path); });
    // With system watching off, this reports success even though no monitor exists.
    if (!watchSystemDevices_)
        return 1;

    // If udev_new fails, monitor_ stays null and the failure path below is taken.
    udev_ = udev_new();
    if (udev_)
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_) {
        // Video devices match whatever their devtype; USB events pass only for whole devices, not
        // for their interfaces.
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "video4linux", nullptr);
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device");
        // A failed enable nulls monitor_ through CloseMonitor, so the check below reports the
        // failure.
        if (udev_monitor_enable_receiving(monitor_) < 0)
            CloseMonitor();
    }
    if (!monitor_) {
        // Releases the udev context when only the monitor failed to open.
        CloseMonitor();
        AfxMessageBox(IDS_LISTEN_REGISTER_FAILED, MB_OK);
        return 0;
    }
    notifier_
        = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    // The notifier fires in the UI thread's loop whenever the monitor's descriptor is readable;
    // each activation reads one device.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadMonitor(); });
    return 1;
}

BOOL CCameraListener::UnregisterCameraListen()
{
    // The handler is cleared before the recipient is reset, so no simulated plug is posted
    // afterwards.
    VlxSimSetPlugHandler(nullptr);
    CloseMonitor();
    recipient_ = 0;
    return 1;
}

void CCameraListener::CloseMonitor()
{
    notifier_.reset();
    if (monitor_)
        udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_)
        udev_unref(udev_);
    udev_ = nullptr;
}

void CCameraListener::ReadMonitor()
{
    if (!monitor_)
        return;
    udev_device* device = udev_monitor_receive_device(monitor_);
    // Nothing is ready, so nothing is dispatched.
    if (!device)
        return;
    shell::UdevEvent event;
    event.action = Text(udev_device_get_action(device));
    event.subsystem = Text(udev_device_get_subsystem(device));
    event.devtype = Text(udev_device_get_devtype(device));
    event.devpath = Text(udev_device_get_devpath(device));
    event.vendorId = Property(device, "ID_VENDOR_ID");
    event.modelId = Property(device, "ID_MODEL_ID");
    event.product = Property(device, "PRODUCT");
    event.usbInterfaces = Property(device, "ID_USB_INTERFACES");
    // Every field was copied into strings first, so nothing points into the device after it is
    // freed.
    udev_device_unref(device);
    OnSystemEvent(event);
}

void CCameraListener::OnSystemEvent(const shell::UdevEvent& event)
{
    const auto change = shell::TranslateUdevEvent(event);
    // Non-camera events translate to nothing, and a change equal to the one just before it is
    // dropped.
    if (change && repeats_.Accept(*change))
        OnCameraDeviceChange(change->arrived, change->path);
}

BOOL CCameraListener::OnCameraDeviceChange(bool arrived, const std::string& devicePath)
{
    const std::string path = shell::UpperCase(devicePath);
    const shell::DeviceIds ids = shell::ParseDeviceIds(path);
    // -1 means this is no built-in model, so the camera manager is asked to take the change.
    const int code = shell::MatchBuiltinCamera(ids.productId, ids.vendorId);
    const UINT message = arrived ? WM_CAMERA_ARRIVED : WM_CAMERA_REMOVED;
    if (code == -1) {
        int before = 0;
        // The count before the change is needed, together with the count after it and whether the
        // change was taken, to classify a removal.
        VlxGetCameraCount(&before);
        int index = -1;
        const bool taken = VlxChangeCamera(&index, path.c_str(), arrived ? 1 : 0) == 1;
        if (arrived) {
            // An arrival the manager did not take is posted with index -1.
            PostMessage(recipient_, message, WPARAM(taken ? index : -1), 1);
        } else {
            // Which camera left, not where it stood in the list: the frame stops only the
            // one in use.
            int after = 0;
            VlxGetCameraCount(&after);
            const int which = shell::ClassifyRemoval(taken, before, after);
            PostMessage(recipient_, message, WPARAM(which), 1);
        }
    } else {
        int count = 0;
        VlxGetCameraCount(&count);
        // A built-in model is announced only while the manager counts no camera; otherwise nothing
        // is posted.
        if (count == 0)
            PostMessage(recipient_, message, WPARAM(code), 0);
    }
    return 0;
}
