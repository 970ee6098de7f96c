// The camera device as the device manager reaches it: one operation per device export.
#pragma once

#include "Ostrelin.h"
#include "device/DeviceLock.h"

#include <cstdint>
#include <string>

namespace ostrelin {

// The interface the export layer drives: each host export finds a device by name and calls exactly
// one of these methods while holding that device's CallLock. Implementations therefore run one
// host call at a time per device, except during Wait.
class ICameraDevice
{
public:
    // The destructor is virtual so that a concrete device released through an ICameraDevice
    // pointer runs its own destructor.
    virtual ~ICameraDevice() = default;

    // Held by every host call on the device (the export layer takes it); the device's
    // Wait gives it up for the length of the wait.
    DeviceLock& CallLock() const { return callLock_; }

    // Identity and life cycle.
    virtual int Open(const std::string& devicePath) = 0;
    // 0 when the path names this device, else -4.
    virtual int IsDevicePath(const std::string& path) const = 0;
    // Wait gives up the call lock for the length of the wait, so other exports on the same device
    // can run meanwhile. Device state read before the wait may have changed by the time it
    // returns.
    virtual int Wait(int milliseconds) = 0;
    virtual int Stop() = 0;
    virtual int Start() = 0;
    // When no device bears the name, the export answers 0 here, as it does for the size and
    // identity getters below.
    virtual int SetDisplayHWND(HdWindowHandle owner) = 0;
    virtual const std::string& GetProductName() const = 0;
    virtual int RecvMemSize() const = 0;
    virtual int DataHeadLen() const = 0;
    virtual int GetState() const = 0;
    virtual int DeviceProduct() const = 0;
    virtual int DeviceVendor() const = 0;
    virtual int DeviceBcd() const = 0;
    // The names are kept as they are spelled because the exports of the same name call them. The
    // export answers -1 for an unregistered name.
    virtual int GetImageChannles() const = 0;
    virtual int GetRawBayernPattern() const = 0;

    // Resolution and raw format.
    virtual int SetResolution(int index, int unused) = 0;
    virtual int GetResolution() const = 0;
    virtual int GetResolutionCount() const = 0;
    // The export answers a null pointer for an unregistered name, so the host must check for null
    // before using the result.
    virtual const char* GetResItemName(int index) const = 0;
    // Both width and height answer -2 for an unregistered name, not -1.
    virtual int GetResWidth(int index) const = 0;
    virtual int GetResHeight(int index) const = 0;
    // The export layer leaves the out-parameters untouched when the name is unregistered, so a
    // host cannot rely on them having been written unless the call reached the device.
    virtual int GetRawSize(int* width, int* height) const = 0;
    virtual int GetRawDepth() const = 0;
    virtual int GetRawDepthState(char* state) const = 0;
    virtual int SetRawDepth(int depth) = 0;

    // Gain and exposure.
    virtual int SetAnaloggain(int gain) = 0;
    virtual int GetAnaloggainRange(int* min, int* max, int* step) const = 0;
    virtual int GetAnaloggain() const = 0;
    virtual int SetExposure(float exposure) = 0;
    virtual int GetExposureRange(float* min, float* max, float* step) const = 0;
    // The export answers -1.0f for an unregistered name, and the float result reaches the host
    // without conversion.
    virtual float GetExposure() const = 0;
    // The setters that return void get no result back to the host. The export ignores an
    // unregistered name without any signal.
    virtual void SetAutoExposure(bool on) = 0;
    virtual int GetAutoExposure(char* on) const = 0;
    virtual void SetAETarget(int target) = 0;
    virtual int GetAETarget() const = 0;
    virtual int GetAETargetRange(int* min, int* max, int* step) const = 0;

    // Frames and saving.
    virtual int GetRawData(HdImageHeader* raw, int size) = 0;
    virtual int DecodeRaw2Image(HdImageHeader* raw, HdImageHeader* image) = 0;
    virtual void SetImageFormat(int mask) = 0;
    virtual int GetImageFormat(int* mask) const = 0;
    // The export rejects a null path before this is called, so `path` is always built from a real
    // string.
    virtual int SaveImage(const std::string& path, int reserved) = 0;
    virtual int SaveFile(HdImageHeader* image, const std::string& path, int reserved) = 0;

    // Region of interest.
    virtual int SetRoi(int x, int y, int width, int height) = 0;
    virtual int GetRoi(int* x, int* y, int* width, int* height) const = 0;
    virtual int SetRoiState(bool on) = 0;
    virtual int GetRoiState(char* on) const = 0;

    // Sensor picture settings.
    virtual int SetDefaultConfiguration() = 0;
    virtual void SetGamma(int mode) = 0;
    virtual int GetGamma() const = 0;
    virtual int GetGammaRange(int* min, int* max, int* step) const = 0;
    virtual void SetContrast(int value) = 0;
    virtual int GetContrast() const = 0;
    virtual int GetContrastRange(int* min, int* max, int* step) const = 0;
    virtual void SetSaturation(int value) = 0;
    virtual int GetSaturation() const = 0;
    virtual int GetSaturationRange(int* min, int* max, int* step) const = 0;
    virtual void SetChannelGain(int a, int b, int c) = 0;
    virtual int GetChannelGain(int* a, int* b, int* c) const = 0;
    virtual int GetChannelGainRange(int* min, int* max, int* step) const = 0;
    virtual void SetMonochrome(bool on) = 0;
    virtual int GetMonochrome(char* on) const = 0;
    virtual void SetColorEnhancement(int value) = 0;
    virtual int GetColorEnhancement(char* on) const = 0;
    virtual int CalcWhiteBalance(int reserved1, int reserved2) = 0;
    virtual int GetWhiteBalance(char* running) const = 0;

    // Software pipeline settings.
    virtual void SetFlip(int flags) = 0;
    virtual int GetFlip() const = 0;
    virtual void SetGammaEx(int gamma, int channel) = 0;
    virtual int GetGammaEx(int channel) const = 0;
    virtual int GetGammaRangeEx(int* min, int* max, int* step, int channel) const = 0;
    virtual int SetStretchEx(int low, int high, bool automatic, int channel) = 0;
    virtual int GetStretchEx(int* low, int* high, char* automatic, int channel) const = 0;
    virtual int GetStretchRangeEx(int* min, int* max, int* step, int channel) const = 0;
    virtual void SetHistogramState(bool on) = 0;
    virtual int GetHistogramState(char* on) const = 0;
    virtual void SetFlatfieldState(bool on) = 0;
    virtual int GetFlatfieldState(char* on) const = 0;
    virtual int CalcFlatfield(HdImageHeader* image, bool flag) = 0;

    // Configuration slots; the prefix names the files.
    virtual int GetCurrentConfiguration(const std::string& prefix) const = 0;
    virtual int SaveConfiguration(int slot, const std::string& prefix) = 0;
    virtual int LoadConfiguration(int slot, const std::string& prefix) = 0;

private:
    // This is mutable so that the const CallLock() can return a lockable reference. Because of
    // that, the export layer locks const getters as well.
    mutable DeviceLock callLock_;
};

} // namespace ostrelin
