// The library's camera: its settings, their sensor registers, its configuration slots
// and the software pipeline that turns raw frames into images.
#pragma once

#include "capture/CaptureModule.h"
#include "device/ICameraDevice.h"
#include "device/ParamRecords.h"
#include "image/ImageBuffer.h"
#include "image/PixelLookup.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ostrelin {

class CaptureLink;

// A region of interest in pixels of the current frame.
struct Region
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Region&) const = default;
};

// Keeps a region inside a frame of width x height: at least 8 x 8 where the frame
// allows, x and width in multiples of 4, y and height in multiples of 2.
Region ClampRegion(Region region, int width, int height);

// A levels table from low to high; equal (or crossed) ends give the identity, so a
// uniform or black frame keeps its values instead of turning white.
void MakeLevelsTable(int low, int high, std::span<std::uint8_t> table);

class CHdCamera : public ICameraDevice
{
public:
    static constexpr std::uint16_t kVendorId = 0xEB1A;
    static constexpr std::uint16_t kProductId = kCameraProductId;
    static constexpr std::uint16_t kRelease = 0x0100;
    static constexpr const char* kProductName = "Sorrelwick HD";
    static constexpr int kHeadLength = 512;
    static constexpr int kReceiveSize = 1920 * 1080 * 3 + 2048;
    static constexpr int kChannels = 3;
    static constexpr int kBayerCode = 5;
    static constexpr int kSaveWidth = 3264;
    static constexpr int kSaveHeight = 1836;
    static constexpr std::array<ResolutionEntry, 2> kResolutions {
        ResolutionEntry {1080, 1920, "1920X1080"}, ResolutionEntry {720, 1280, "1280X720"}};
    // What the operations with a result answer when the sensor did not take or give a
    // value (no bridge, or a transfer failed): the camera did not answer. The device keeps
    // the value set; its getters never report a failed read's bytes.
    static constexpr int kSensorUnreachable = HD_NO_FRAME;

    // Sensor registers.
    enum Register : std::uint8_t
    {
        kRegMonochrome = 1,
        kRegExposureRange = 6,
        kRegAutoExposure = 7,
        kRegWhiteBalance = 8,
        kRegExposureHigh = 12,
        kRegExposureLow = 13,
        kRegGainHigh = 14,
        kRegGainLow = 15,
        kRegSaturation = 66,
        kRegContrast = 67,
        kRegAeTarget = 68,
        kRegChannelGainC = 69,
        kRegChannelGainA = 71,
        kRegGammaMode = 72,
        kRegReset = 113,
    };

    explicit CHdCamera(CaptureLink& capture);
    ~CHdCamera() override;
    CHdCamera(const CHdCamera&) = delete;
    CHdCamera& operator=(const CHdCamera&) = delete;

    int Open(const std::string& devicePath) override;
    int IsDevicePath(const std::string& path) const override;
    int Wait(int milliseconds) override;
    int Stop() override;
    int Start() override;
    int SetDisplayHWND(HdWindowHandle owner) override;
    const std::string& GetProductName() const override { return productName_; }
    int RecvMemSize() const override { return kReceiveSize; }
    int DataHeadLen() const override { return kHeadLength; }
    int GetState() const override { return static_cast<int>(state_); }
    int DeviceProduct() const override { return productId_; }
    int DeviceVendor() const override { return vendorId_; }
    int DeviceBcd() const override { return release_; }
    int GetImageChannles() const override { return kChannels; }
    int GetRawBayernPattern() const override { return kBayerCode; }

    int SetResolution(int index, int unused) override;
    int GetResolution() const override { return resolution_.value; }
    int GetResolutionCount() const override { return resolution_.maximum; }
    const char* GetResItemName(int index) const override;
    int GetResWidth(int index) const override;
    int GetResHeight(int index) const override;
    int GetRawSize(int* width, int* height) const override;
    int GetRawDepth() const override { return 8; }
    int GetRawDepthState(char*) const override { return HD_UNSUPPORTED; }
    int SetRawDepth(int) override { return HD_UNSUPPORTED; }

    int SetAnaloggain(int gain) override;
    int GetAnaloggainRange(int* min, int* max, int* step) const override;
    int GetAnaloggain() const override { return gain_.value; }
    int ReadExposureRange();
    int SetExposure(float exposure) override;
    int GetExposureRange(float* min, float* max, float* step) const override;
    float GetExposure() const override;
    void SetAutoExposure(bool on) override;
    int GetAutoExposure(char* on) const override;
    void SetAETarget(int target) override;
    int GetAETarget() const override { return aeTarget_.value; }
    int GetAETargetRange(int* min, int* max, int* step) const override;

    int GetRawData(HdImageHeader* raw, int size) override;
    int DecodeRaw2Image(HdImageHeader* raw, HdImageHeader* image) override;
    void SetImageFormat(int mask) override { formatMask_ = static_cast<std::int16_t>(mask); }
    int GetImageFormat(int* mask) const override;
    int SaveImage(const std::string& path, int reserved) override;
    int SaveFile(HdImageHeader* image, const std::string& path, int reserved) override;

    int SetRoi(int x, int y, int width, int height) override;
    int GetRoi(int* x, int* y, int* width, int* height) const override;
    int SetRoiState(bool on) override;
    int GetRoiState(char* on) const override;

    int SetDefaultConfiguration() override;
    void SetGamma(int mode) override;
    int GetGamma() const override { return gammaMode_; }
    int GetGammaRange(int* min, int* max, int* step) const override;
    void SetContrast(int value) override;
    int GetContrast() const override { return contrast_.value; }
    int GetContrastRange(int* min, int* max, int* step) const override;
    void SetSaturation(int value) override;
    int GetSaturation() const override;
    int GetSaturationRange(int* min, int* max, int* step) const override;
    void SetChannelGain(int a, int b, int c) override;
    int GetChannelGain(int* a, int* b, int* c) const override;
    int GetChannelGainRange(int* min, int* max, int* step) const override;
    void SetMonochrome(bool on) override;
    int GetMonochrome(char* on) const override;
    void SetColorEnhancement(int) override { }
    int GetColorEnhancement(char*) const override { return HD_UNSUPPORTED; }
    int CalcWhiteBalance(int reserved1, int reserved2) override;
    int GetWhiteBalance(char* running) const override;

    void SetFlip(int flags) override { flipFlags_ = static_cast<std::int8_t>(flags); }
    int GetFlip() const override { return flipFlags_; }
    void SetGammaEx(int gamma, int channel) override;
    int GetGammaEx(int channel) const override;
    int GetGammaRangeEx(int* min, int* max, int* step, int channel) const override;
    int SetStretchEx(int low, int high, bool automatic, int channel) override;
    int GetStretchEx(int* low, int* high, char* automatic, int channel) const override;
    int GetStretchRangeEx(int* min, int* max, int* step, int channel) const override;
    void SetHistogramState(bool on) override { histogramFlag_ = on ? 1 : 0; }
    int GetHistogramState(char* on) const override;
    void SetFlatfieldState(bool on) override { flatFieldOn_ = on ? 1 : 0; }
    int GetFlatfieldState(char* on) const override;
    int CalcFlatfield(HdImageHeader* image, bool flag) override;

    int GetCurrentConfiguration(const std::string& prefix) const override;
    int SaveConfiguration(int slot, const std::string& prefix) override;
    int LoadConfiguration(int slot, const std::string& prefix) override;

    // The part of a device path that names one plugged-in device: "VID_xxxx&PID_xxxx..."
    // up to the end of the instance segment behind the next '#'. Empty when absent.
    static std::string DeviceInstanceKey(const std::string& upperCasePath);

private:
    const ResolutionEntry& CurrentEntry() const { return kResolutions[resolution_.value]; }
    // True when the transfer went through; a failed read leaves `value` as it was.
    bool WriteSensor(std::uint8_t reg, int value);
    bool ReadSensor(std::uint8_t reg, std::uint8_t& value) const;
    bool ReadSensorWord(std::uint8_t high, std::uint8_t low, std::uint16_t& value) const;
    bool ReadExposureRegisters();
    // The setters without a result, telling whether every transfer went through (a value
    // out of range sends nothing and counts as answered).
    bool ApplyAETarget(int target);
    bool ApplyGamma(int mode);
    bool ApplyChannelGain(int a, int b, int c);
    // The record of a channel, or null for a channel other than 0, 1, 2.
    ByteParamRecord* StretchRecord(int channel);
    const ByteParamRecord* StretchRecord(int channel) const;
    ByteParamRecord* GammaRecord(int channel);
    const ByteParamRecord* GammaRecord(int channel) const;
    Region CurrentRegion() const;

    // Pipeline steps.
    static void CommitLut(ByteParamRecord& record);
    // The flat-field reference at the frame's size (resized once per size), or null when
    // there is none.
    const HdImageHeader* FlatReferenceFor(int width, int height);
    bool AutomaticLevels() const;
    // Fills the automatic levels tables from the frame's statistics; true when the levels
    // change any value.
    bool PrepareLevels(const HdImageHeader& image);
    void DecodeInOnePass(const HdImageHeader& raw, HdImageHeader& image,
        const std::array<const std::uint8_t*, 3>& gamma);
    void DecodeWithFlatField(const HdImageHeader& raw, HdImageHeader& image,
        const std::array<const std::uint8_t*, 3>& gamma);
    void WriteSaveFiles(const HdImageHeader& image, const std::string& path);

    CaptureLink& capture_;

    std::uint16_t vendorId_ = 0;
    std::uint16_t productId_ = 0;
    std::uint16_t release_ = 0;
    std::string productName_ = kProductName;
    std::string configurationSuffix_;
    std::uint32_t state_ = 0;

    WordParamRecord resolution_ {0, 0, 2, 1, 1};
    WordParamRecord gain_ {20, 0, 128, 1, 1};
    WordParamRecord exposure_ {20, 0, 332, 1, 1};

    Region region_ {0, 0, 1920, 1080};
    std::uint8_t regionOn_ = 0;
    std::int8_t flipFlags_ = 0;
    std::int8_t gammaMode_ = 1; // the sensor's own default
    std::int16_t formatMask_ = 8;
    int expectedSaveWidth_ = 0;
    int expectedSaveHeight_ = 0;
    std::uint8_t slotByte1_ = 0;
    std::uint8_t autoExposure_ = 0;
    std::uint8_t flatFieldOn_ = 0;
    std::uint8_t referenceChanged_ = 0;
    std::uint8_t histogramFlag_ = 0;
    std::uint8_t slotByte2_ = 0;
    std::uint8_t savePending_ = 0;
    std::uint8_t monochrome_ = 0; // the last value set, for when the sensor cannot be asked
    std::string devicePath_;
    std::string savePath_;

    ByteParamRecord contrast_;
    ByteParamRecord saturation_;
    ByteParamRecord gainA_;
    ByteParamRecord gainB_;
    ByteParamRecord gainC_;
    ByteParamRecord aeTarget_;
    std::array<ByteParamRecord, 3> stretch_;
    std::array<ByteParamRecord, 3> gamma_;

    ImageHandle flatReference_;
    ImageHandle sizedReference_;
    int lastMinimum_ = 0;
    int lastMaximum_ = 255;
    // The tables the last frame with automatic levels was written through, and whether they
    // were those of the frame before it too. While they hold still, the next frame is written
    // through them as it is counted, and written again only if its own tables differ.
    struct AutomaticTables
    {
        ChannelTables tables {};
        bool identity = true;
        bool known = false;
        bool steady = false;
    } automaticTables_;
};

} // namespace ostrelin
