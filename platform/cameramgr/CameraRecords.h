// The records the program and the camera manager exchange, with the program's field names.
//
// Field order, integer widths and meanings follow the manager's records; the byte offsets
// of the original 32-bit layout do not carry over, because nothing outside this program
// reads these structs. Strings and lists are plain value members.
#pragma once

#include "platform/ui/WinTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CVlMeasure;

// The device-interface class id the hot-plug listener filters on.
struct GUID
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4 {};
    friend bool operator==(const GUID&, const GUID&) = default;
};

inline constexpr std::uint8_t CAPTURE_FORMAT_JPG = 0x01;
inline constexpr std::uint8_t CAPTURE_FORMAT_BMP = 0x02;
inline constexpr std::uint8_t CAPTURE_FORMAT_RAW = 0x04;
inline constexpr std::uint8_t CAPTURE_FORMAT_TIF = 0x08;
inline constexpr std::uint8_t CAPTURE_FORMAT_VIDEO = 0x20;

// Video compressors the manager writes (AVI four-character codes, little-endian).
inline constexpr std::int32_t MakeFourcc(char a, char b, char c, char d)
{
    return std::int32_t(std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8
        | std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24);
}
inline constexpr std::int32_t FOURCC_DIB = MakeFourcc('D', 'I', 'B', ' ');
inline constexpr std::int32_t FOURCC_MJPG = MakeFourcc('M', 'J', 'P', 'G');

// Eight words: apply flag, dye index (colour-ordered list), combo index, excitation and
// emission wavelengths in nm, display red, green, blue.
struct FluoDyeSetting
{
    std::int32_t apply = 0;
    std::int32_t dyeIndex = 0;
    std::int32_t listIndex = 0;
    std::int32_t excitationNm = 0;
    std::int32_t emissionNm = 0;
    std::int32_t red = 255;
    std::int32_t green = 255;
    std::int32_t blue = 255;
    friend bool operator==(const FluoDyeSetting&, const FluoDyeSetting&) = default;
};
static_assert(sizeof(FluoDyeSetting) == 32, "copied as one block of eight words");

struct CaptureConfig
{
    std::int32_t useSaveDialog = 0; // one picture, named exactly fileName (no number or stamp)
    std::string folder;
    std::string fileName;
    std::uint8_t format = CAPTURE_FORMAT_JPG;
    std::uint8_t stillFormat = CAPTURE_FORMAT_JPG;
    std::uint8_t reserved0E[2] {};
    std::int32_t frameCount = 1;
    std::int32_t intervalMs = 1000;
    std::int32_t reserved18 = 0;
    std::int32_t timeStampNames = 0;
    std::int32_t continuous = 0;
    std::int32_t codecFourcc = FOURCC_DIB;
    std::uint8_t codecIndex = 0;
    std::uint8_t reserved29[3] {};
    std::int32_t stopValue = 10;
    std::int32_t stopInSeconds = 0;
    std::int32_t manualStop = 0;
    std::int32_t startFlag = 0;
    std::uint8_t captureMode = 0; // 0 Manual, 1 Fine, 2 Excellent
    std::uint8_t reserved3D[3] {};
    // Substitution: the window that receives WM_CAPTURE_SAVED and WM_CAPTURE_COUNT is a
    // window handle (the original carries a framework window object).
    HWND notifyWnd = 0;
    std::int32_t combinedMeasure = 0;
    CVlMeasure* measure = nullptr; // borrowed; drawn into captures through the overlay hook
    std::int32_t reserved4C = 0;
};

struct CameraCurParameter
{
    std::int32_t autoExposure = 0;
    std::int32_t exposureUs = 0; // unsigned in all arithmetic
    std::int32_t aeTarget = 0;
    std::int32_t analogGain = 0;
    std::int32_t reserved10[3] {};
    std::int32_t redGain = 64; // 1/64 units
    std::int32_t greenGain = 64;
    std::int32_t blueGain = 64;
    std::int32_t reserved28[6] {};
    std::int32_t blackLevel = 0;
    std::int32_t wbMode = 0;
    std::int32_t colorEnhance = 0;
    std::int32_t flipH = 0;
    std::int32_t flipV = 0;
    std::int32_t monochrome = 0;
    std::int32_t wideData = 0;
    std::int32_t flatField = 0;
    std::int32_t reserved60 = 0;
    std::uint8_t frameSpeed = 2; // 1 high, 2 normal
    std::uint8_t reserved65[7] {};
    std::uint8_t bayerMode = 0;
    std::uint8_t groupId = 0;
    std::uint8_t reserved6E[2] {};
    std::int32_t gainValue = 0; // model code 4
    std::int32_t gamma = 0;
    std::int32_t contrast = 0;
    std::int32_t saturation = 0;
    std::int32_t reserved80 = 0;
    std::int32_t coolingValue = 0; // cooling target, degrees Celsius
};

struct CameraParameterInfo
{
    std::int32_t sensorCode = -1;
    std::int32_t reserved04 = 0;
    std::string cameraName;
    std::int32_t reserved0C[2] {};
    std::string reserved14;
    std::int32_t hasFluoTools = 0;
    std::int32_t hasResolutionLock = 0;
    std::int32_t hasGain = 0;
    std::int32_t hasSaturation = 0;
    std::int32_t hasColorMode = 0;
    std::int32_t hasMonochrome = 0;
    std::int32_t hasWideData = 0;
    std::int32_t hasWhiteBalance = 0;
    std::int32_t hasFrameSpeed = 0;
    std::int32_t hasLongExposure = 0;
    std::int32_t reserved40[2] {};
    std::int32_t hasCooling = 0;
    std::int32_t reserved4C = 0;
    std::int32_t hasBayerMode = 0;
    std::int32_t hasFlatField = 0;
    std::int32_t hasBlackLevel = 0;
    std::int32_t reserved5C[3] {};
    std::string reserved68;
    std::int32_t aeTargetMin = 0, aeTargetMax = 0;
    std::int32_t analogGainMin = 0, analogGainMax = 0;
    std::int32_t reserved7C[8] {};
    std::int32_t redGainMin = 0, redGainMax = 0;
    std::int32_t greenGainMin = 0, greenGainMax = 0;
    std::int32_t blueGainMin = 0, blueGainMax = 0;
    std::int32_t reservedB4[2] {};
    std::int32_t longExpMin = 0, longExpMax = 0;
    std::int32_t reservedC4 = 0;
    std::int32_t exposureMaxUs = 0;
    float rowTimeMs = 1.0f;
    std::int32_t exposureMax = 0;
    std::int32_t gammaMin = 0, gammaMax = 0;
    std::int32_t contrastMin = 0, contrastMax = 0;
    std::int32_t saturationMin = 0, saturationMax = 0;
    std::int32_t gainMin = 0, gainMax = 0;
    std::int32_t enhanceMin = 0, enhanceMax = 0;
    std::int32_t coolingMin = 0, coolingMax = 0;
};

// The display levels' gamma: the mid value (0..100, 50 for none) plus 50.
inline constexpr std::int32_t kLevelsGammaMin = 50;
inline constexpr std::int32_t kLevelsGammaNeutral = 100;
inline constexpr std::int32_t kLevelsGammaMax = 150;

struct CameraMgrParameter
{
    std::int32_t exposureInRows = 0;
    std::int32_t modelCode = -1; // -1: no camera
    std::int32_t gainFamily = 0;
    std::uint8_t stopped = 1;
    std::uint8_t captureResolution = 0;
    std::uint8_t previewResolution = 0;
    std::uint8_t reserved0F = 0;
    std::int32_t resolutionLock = 0;
    std::int32_t longExposure = 0;
    std::int32_t reserved18 = 0;
    std::int32_t aeLock = 0;
    std::int32_t recording = 0; // set for every capture run and recording in progress
    std::uint8_t showChannel = 3; // 0 blue, 1 green, 2 red, 3 all
    std::uint8_t reserved25[3] {};
    std::int32_t levelsGamma[4] {
        kLevelsGammaNeutral, kLevelsGammaNeutral, kLevelsGammaNeutral, kLevelsGammaNeutral};
    std::int32_t levelsLow[4] {};
    std::int32_t levelsHigh[4] {255, 255, 255, 255};
    std::int32_t levelsAuto[4] {};
    FluoDyeSetting dyeSetting;
    std::uint8_t groupCount = 0;
    std::uint8_t reserved89[3] {};
    std::vector<std::string> groupNames;
    std::vector<std::uint8_t> groupIds;
    std::vector<std::uint8_t> reservedAC;
    std::vector<std::int32_t> reservedBC;
    std::vector<std::uint8_t> reservedCC;
    CaptureConfig captureConfig;
};

// Addition: why a capture run lost a file or ended early, filled by
// VlxCameraGetCaptureFailure for the index a WM_CAPTURE_FAILED notice carries.
struct CaptureFailure
{
    std::string file; // the file, or the name it was to get
    std::int32_t error = 0; // the system's error number; 0 when it was not the file system's
    std::string reason; // the failure in the system's words
    std::int32_t recording = 0; // flag: the run was a recording
    std::int32_t filesSaved = 0; // stills of the run saved before the failure
    std::int32_t filesWanted = 0; // stills the run was to save
    std::int32_t framesKept = 0; // frames the recording kept in `file`; 0: no file was kept
};
