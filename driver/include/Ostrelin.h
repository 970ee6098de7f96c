// The exported interface of libostrelin.so: the image buffer header and the 89 Hd functions.
#pragma once

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#else
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#endif

/*
 * How to use the library
 * ----------------------
 * Call HdInitDevice once with the configuration prefix, then HdDeviceCount and HdDeviceName
 * to learn the camera's name ("Sorrelwick HD"); every device export takes that name as its
 * last argument. HdResumeDevice starts the capture, HdGetRawData takes the newest frame into
 * a buffer of at least HdRecvMemSize bytes, HdDecodeRaw2Image turns it into an image.
 * HdSuspendDevice stops the capture; HdExitDevice saves the settings and ends it all.
 *
 * Threads. Any export may be called from any thread, also at the same time:
 *  - Calls on one camera take turns: a call waits while another call works on the same
 *    camera (a frame decode, for instance), but not while that call waits for the sensor to
 *    settle (see "Blocking" below); a call may therefore see settings another thread changed
 *    during such a wait, as if that change had come just before it.
 *  - HdDeviceCount, HdDeviceName, HdVersionInf, HdDeviceGUID and the five image utilities
 *    never wait for a camera's work or waits.
 *  - HdInitDevice, HdDeviceChange and HdExitDevice take turns with each other. A call on a
 *    camera that a removal or HdExitDevice takes away meanwhile either finishes on it or
 *    answers as for an unknown name.
 *
 * Blocking. These calls wait (on top of their work) for the camera to settle:
 *    HdSetAutoExposure 400 ms, HdSetDefaultConfiguration 800 ms, HdResumeDevice 320 ms,
 *    HdLoadConfiguration 230 ms, HdCalcWhiteBalance 200 ms, HdSetAnaloggain 20 ms,
 *    HdSetExposure 10 ms, HdGetRawData 10 ms, HdDecodeRaw2Image 10 ms; HdInitDevice and an
 *    arrival through HdDeviceChange load the current slot (230 ms).
 *  Every sensor access waits at most 1 s for the bridge lock ("Bridge VideoClass HidClass
 *  Library") when another program holds it; a setting takes up to three such waits per
 *  register. HdDecodeRaw2Image with a save armed by HdSaveImage also writes the files.
 *
 * Unknown names. A device export called with a name no camera is registered under (names
 * compare byte by byte, case-sensitively; a null name included) changes nothing, writes no
 * out-parameter and answers as each declaration below says ("unknown: ..."). Most answer
 * HD_NO_DEVICE (-1); the setters without a result just return.
 *
 * Missing bridge. When the camera's bridge cannot be reached (or a sensor transfer fails),
 * capture still works, the camera keeps and reports the values set (never a failed read's
 * bytes), and the calls with a status say so with HD_NO_FRAME (-3): HdSetAnaloggain,
 * HdSetExposure, HdSetDefaultConfiguration, HdCalcWhiteBalance, HdLoadConfiguration,
 * HdGetMonochrome and HdGetWhiteBalance (the last two still fill their out-parameter, with
 * the last value set and "not running"). HdResumeDevice answers 0: the capture runs.
 *
 * Debug output. The library writes nothing to the host's standard error unless the
 * environment variable OSTRELIN_DEBUG is set to anything but empty or "0"; then the bridge
 * search and capture failures are logged there.
 */

/* The library is built with hidden symbols; only these declarations are exported. */
#define HD_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Status values of the int-returning exports. */
enum
{
    HD_OK = 0,
    HD_NO_DEVICE = -1, /* no device is registered under the given name */
    HD_BAD_ARGUMENT = -2, /* out of range, buffer too small, null image */
    HD_NO_FRAME = -3, /* no frame came from the camera, an allocation failed, or the camera's
                         sensor did not answer (see "Missing bridge" above) */
    HD_UNSUPPORTED = -4 /* not supported by the camera, or an image header without the magic */
};

/*
 * HdImageHeader: the start of every picture buffer that crosses this interface.
 *
 * A host buffer holds, one after the other: the head (this header, then bytes the
 * library leaves alone) of headLength bytes, the pixel area of stride x height bytes,
 * and, for a decoded image, the statistics area (1032 bytes for one channel, 4128 for
 * three). Samples of a pixel are consecutive (blue, green, red for colour), rows follow
 * each other without gaps, a 16-bit sample is little-endian.
 *
 * Layout on a 64-bit host (little-endian, 56 bytes; offsets 0-15 are those of the
 * 32-bit original, the two addresses are widened to 64 bits and the fields after them
 * move up by 8):
 *
 *   offset size field
 *      0    4  magic            "VlEZ"
 *      4    2  width            pixels per row
 *      6    2  height           rows
 *      8    1  bitsPerSample    8 or 16
 *      9    1  channelCount     1 (grey) or 3 (colour)
 *     10    1  bayerCode        layout code of the 2 x 2 raw mosaic
 *     11    1  resolutionIndex  resolution entry the frame was taken at
 *     12    2  headLength       bytes from the buffer start to the pixel area
 *     14    2  stride           bytes per row = width x channelCount x bitsPerSample / 8
 *     16    8  pixels           address of the pixel area
 *     24    8  statistics       address of the statistics area = pixels + stride x height
 *     32    1  decodedFlag      0 raw frame, 1 decoded image
 *     33    1  reserved
 *     34    2  infoGain
 *     36    2  reserved
 *     38    2  infoProductId
 *     40    2  infoVendorId
 *     42    2  infoRelease
 *     44    6  reserved
 *     50    6  channelMeans     three unsigned 16-bit channel means
 *
 * The statistics area holds blocks of 258 little-endian int32 values: a 256-bin
 * histogram of 8-bit values, then the smallest and the largest non-empty bin. It
 * follows the pixel area directly and so need not be 4-byte aligned; read it bytewise.
 *
 * Alignment: the header holds two pointers, so a buffer must start on an 8-byte boundary
 * (what malloc and new return). A header at an odd address is undefined behaviour, and a
 * build with the undefined-behaviour sanitizer stops on it.
 *
 * Rows: a raw frame (HdGetRawData) holds the bottom row of the picture first, as the
 * capture delivers it; a decoded image holds the top row first unless the flip flags keep
 * the rows (HdSetFlip bit 1). Region coordinates (HdSetRoi) count rows in the raw frame,
 * that is from the bottom row of the picture.
 */
typedef struct HdImageHeader
{
    char magic[4];
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerSample;
    uint8_t channelCount;
    uint8_t bayerCode;
    uint8_t resolutionIndex;
    uint16_t headLength;
    uint16_t stride;
    uint8_t* pixels;
    uint8_t* statistics;
    uint8_t decodedFlag;
    uint8_t reserved33;
    uint16_t infoGain;
    uint16_t reserved36;
    uint16_t infoProductId;
    uint16_t infoVendorId;
    uint16_t infoRelease;
    uint8_t reserved44[6];
    uint16_t channelMeans[3];
} HdImageHeader;

#ifdef __cplusplus
#define HD_STATIC_ASSERT static_assert
#else
#define HD_STATIC_ASSERT _Static_assert
#endif
HD_STATIC_ASSERT(sizeof(void*) == 8, "this layout is the 64-bit one");
HD_STATIC_ASSERT(offsetof(HdImageHeader, magic) == 0, "magic");
HD_STATIC_ASSERT(offsetof(HdImageHeader, width) == 4, "width");
HD_STATIC_ASSERT(offsetof(HdImageHeader, height) == 6, "height");
HD_STATIC_ASSERT(offsetof(HdImageHeader, bitsPerSample) == 8, "bitsPerSample");
HD_STATIC_ASSERT(offsetof(HdImageHeader, channelCount) == 9, "channelCount");
HD_STATIC_ASSERT(offsetof(HdImageHeader, bayerCode) == 10, "bayerCode");
HD_STATIC_ASSERT(offsetof(HdImageHeader, resolutionIndex) == 11, "resolutionIndex");
HD_STATIC_ASSERT(offsetof(HdImageHeader, headLength) == 12, "headLength");
HD_STATIC_ASSERT(offsetof(HdImageHeader, stride) == 14, "stride");
HD_STATIC_ASSERT(offsetof(HdImageHeader, pixels) == 16, "pixels");
HD_STATIC_ASSERT(offsetof(HdImageHeader, statistics) == 24, "statistics");
HD_STATIC_ASSERT(offsetof(HdImageHeader, decodedFlag) == 32, "decodedFlag");
HD_STATIC_ASSERT(offsetof(HdImageHeader, reserved33) == 33, "reserved33");
HD_STATIC_ASSERT(offsetof(HdImageHeader, infoGain) == 34, "infoGain");
HD_STATIC_ASSERT(offsetof(HdImageHeader, reserved36) == 36, "reserved36");
HD_STATIC_ASSERT(offsetof(HdImageHeader, infoProductId) == 38, "infoProductId");
HD_STATIC_ASSERT(offsetof(HdImageHeader, infoVendorId) == 40, "infoVendorId");
HD_STATIC_ASSERT(offsetof(HdImageHeader, infoRelease) == 42, "infoRelease");
HD_STATIC_ASSERT(offsetof(HdImageHeader, reserved44) == 44, "reserved44");
HD_STATIC_ASSERT(offsetof(HdImageHeader, channelMeans) == 50, "channelMeans");
HD_STATIC_ASSERT(sizeof(HdImageHeader) == 56, "header size");

/* The interface class of the camera's device path, for arrival and removal notifications. */
typedef struct HdGuid
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
} HdGuid;

/* The host window that owns the capture's video window (an opaque handle). */
typedef uint64_t HdWindowHandle;

/*
 * Library and device set. No name argument; none of these waits for a camera's work.
 * Returned strings belong to the library; the host never frees them.
 */
/* A pointer to a constant, valid for the life of the process. */
HD_API const HdGuid* HdDeviceGUID(void);
/* The name of the camera that arrived (valid for the life of the process) or left (a
 * library buffer that the next removal overwrites: copy it before calling again), or NULL
 * when the path names no camera of this library or nothing was registered under it. */
HD_API const char* HdDeviceChange(const char* path, bool arrived);
/* Stores the configuration prefix (folder and base name of the slot files, used verbatim;
 * NULL counts as empty) and registers the camera when it is plugged in. Always 0; the host
 * learns the outcome from HdDeviceCount. Folders the prefix names are not created. */
HD_API int HdInitDevice(const char* prefix);
/* Saves every camera's settings into its current slot, stops and forgets the cameras. */
HD_API void HdExitDevice(void);
HD_API int HdDeviceCount(void);
/* The registered name at that index in byte order, or "" outside 0 .. count - 1. The
 * pointer stays valid for the life of the process. */
HD_API const char* HdDeviceName(int index);
/* 1 the version date, 2 the version, 3 the vendor; "" for anything else. Static strings. */
HD_API const char* HdVersionInf(int which);

/*
 * Device identity, state and capture. Every device export takes the name last.
 */
HD_API int HdRecvMemSize(const char* name); /* unknown: 0 */
HD_API int HdDataHeadLen(const char* name); /* unknown: 0 */
HD_API int HdDeviceState(const char* name); /* 0 stopped, 1 running; unknown: 0 */
HD_API int HdDeviceProduct(const char* name); /* unknown: 0 */
HD_API int HdDeviceVendor(const char* name); /* unknown: 0 */
HD_API int HdDeviceBcd(const char* name); /* unknown: 0 */
HD_API int HdGetImageChannles(const char* name); /* unknown: -1 */
HD_API int HdGetRawBayernPattern(const char* name); /* unknown: -1 */
HD_API int HdSetDisplayHWND(HdWindowHandle owner, const char* name); /* unknown: 0 */
/* 0, also when already running or stopped; unknown: -1. */
HD_API int HdResumeDevice(const char* name);
HD_API int HdSuspendDevice(const char* name); /* unknown: -1 */

/*
 * Resolution and raw format. Index 0 is 1920 x 1080, index 1 is 1280 x 720; a change of
 * resolution switches the region of interest off.
 */
HD_API int HdSetResolution(int index, const char* name); /* -2 outside the table; unknown: -1 */
HD_API int HdGetResolution(const char* name); /* unknown: -1 */
HD_API int HdGetResolutionCount(const char* name); /* unknown: -1 */
/* A static string, or NULL outside the table; unknown: NULL. */
HD_API const char* HdGetResItemName(int index, const char* name);
HD_API int HdGetResWidth(int index, const char* name); /* -2 outside; unknown: -2 */
HD_API int HdGetResHeight(int index, const char* name); /* -2 outside; unknown: -2 */
HD_API int HdGetRawSize(int* width, int* height, const char* name); /* unknown: -1 */
HD_API int HdGetRawDepth(const char* name); /* unknown: -1 */
HD_API int HdGetRawDepthState(char* state, const char* name); /* -4; unknown: -1 */
HD_API int HdSetRawDepth(int depth, const char* name); /* -4; unknown: -1 */

/*
 * Frames and saving. The raw buffer holds at least HdRecvMemSize bytes; the image buffer
 * the head (HdDataHeadLen), the pixel area and the statistics area, and must not overlap
 * the raw buffer (-2). Both start 8-byte aligned.
 */
/* -2 below HdRecvMemSize, -3 when no new frame came; unknown: -1. Unless it answers 0, no
 * byte of the buffer changes, so a host may keep showing the last picture it holds. */
HD_API int HdGetRawData(HdImageHeader* raw, int size, const char* name);
/* -4 for a raw header without the magic, -2 for one this camera did not write or for
 * overlapping buffers; unknown: -1. */
HD_API int HdDecodeRaw2Image(HdImageHeader* raw, HdImageHeader* image, const char* name);
/* Formats of a save: 8 JPEG, 0x10 BMP, 4 PNG, 2 TIFF. Unknown: nothing happens. */
HD_API void HdSetImageFormat(int mask, const char* name);
HD_API int HdGetImageFormat(int* mask, const char* name); /* unknown: -1 */
/* Arms a save of the next decoded image, at 3264 x 1836, to path + ".jpg" and so on;
 * -2 for a null path; unknown: -1. */
HD_API int HdSaveImage(const char* path, int reserved, const char* name);
/* Saves this decoded image now; -2 for a null image or path; unknown: -1. */
HD_API int HdSaveFile(HdImageHeader* image, const char* path, int reserved, const char* name);

/*
 * Exposure and gain. The setters with a result answer -3 when the sensor did not take the
 * value (see "Missing bridge"); the value is kept either way.
 */
HD_API int HdGetAnaloggainRange(int* min, int* max, int* step, const char* name); /* unknown: -1 */
HD_API int HdGetAnaloggain(const char* name); /* unknown: -1 */
HD_API int HdSetAnaloggain(int gain, const char* name); /* unknown: -1 */
/* unknown: -1 */
HD_API int HdGetExposureRange(float* min, float* max, float* step, const char* name);
HD_API float HdGetExposure(const char* name); /* unknown: -1.0 */
HD_API int HdSetExposure(float exposure, const char* name); /* clamped; unknown: -1 */
HD_API void HdSetAutoExposure(bool on, const char* name); /* unknown: nothing happens */
HD_API int HdGetAutoExposure(char* on, const char* name); /* unknown: -1 */
HD_API void HdSetAETarget(int target, const char* name); /* unknown: nothing happens */
HD_API int HdGetAETarget(const char* name); /* unknown: -1 */
/* -4 on this camera; unknown: -1 */
HD_API int HdGetAETargetRange(int* min, int* max, int* step, const char* name);

/*
 * Region of interest, in pixels of the raw frame: y counts rows from the bottom row of the
 * picture. The region is kept inside the frame (at least 8 x 8, x and width multiples of 4,
 * y and height of 2). HdGetRoi reports the region the frames are cut to at the current
 * resolution.
 */
HD_API int HdSetRoi(int x, int y, int width, int height, const char* name); /* unknown: -1 */
/* unknown: -1 */
HD_API int HdGetRoi(int* x, int* y, int* width, int* height, const char* name);
HD_API int HdSetRoiState(bool on, const char* name); /* unknown: -1 */
HD_API int HdGetRoiState(char* on, const char* name); /* unknown: -1 */

/*
 * Sensor picture settings. The setters without a result ignore a value out of range.
 */
/* -3 when the sensor did not answer; unknown: -1. */
HD_API int HdSetDefaultConfiguration(const char* name);
HD_API void HdSetGamma(int mode, const char* name); /* unknown: nothing happens */
HD_API int HdGetGamma(const char* name); /* unknown: -1 */
HD_API int HdGetGammaRange(int* min, int* max, int* step, const char* name); /* unknown: -1 */
HD_API void HdSetContrast(int value, const char* name); /* unknown: nothing happens */
HD_API int HdGetContrast(const char* name); /* unknown: -1 */
/* unknown: -1 */
HD_API int HdGetContrastRange(int* min, int* max, int* step, const char* name);
HD_API void HdSetSaturation(int value, const char* name); /* unknown: nothing happens */
HD_API int HdGetSaturation(const char* name); /* unknown: -1 */
/* unknown: -1 */
HD_API int HdGetSaturationRange(int* min, int* max, int* step, const char* name);
HD_API void HdSetChannelGain(int a, int b, int c, const char* name); /* unknown: nothing happens */
HD_API int HdGetChannelGain(int* a, int* b, int* c, const char* name); /* unknown: -1 */
/* unknown: -1 */
HD_API int HdGetChannelGainRange(int* min, int* max, int* step, const char* name);
HD_API void HdSetMonochrome(bool on, const char* name); /* unknown: nothing happens */
/* -3 with the last value set when the sensor did not answer; unknown: -1. */
HD_API int HdGetMonochrome(char* on, const char* name);
HD_API void HdSetColorEnhancement(int value, const char* name); /* unknown: nothing happens */
HD_API int HdGetColorEnhancement(char* on, const char* name); /* -4; unknown: -1 */
/* -3 when the sensor did not answer; unknown: -1. */
HD_API int HdCalcWhiteBalance(int reserved1, int reserved2, const char* name);
/* -3 with "not running" when the sensor did not answer; unknown: -1. */
HD_API int HdGetWhiteBalance(char* running, const char* name);

/*
 * Software image pipeline settings. Channels are 0 (blue), 1 (green), 2 (red); another
 * channel answers -2.
 */
HD_API void HdSetFlip(int flags, const char* name); /* unknown: nothing happens */
HD_API int HdGetFlip(const char* name); /* unknown: -1 */
HD_API void HdSetGammaEx(int gamma, int channel, const char* name); /* unknown: nothing happens */
HD_API int HdGetGammaEx(int channel, const char* name); /* unknown: -1 */
/* unknown: -1 */
HD_API int HdGetGammaRangeEx(int* min, int* max, int* step, int channel, const char* name);
/* -2 for a bad pair of ends; unknown: -1 */
HD_API int HdSetStretchEx(int low, int high, bool automatic, int channel, const char* name);
/* unknown: -1 */
HD_API int HdGetStretchEx(int* low, int* high, char* automatic, int channel, const char* name);
/* unknown: -1 */
HD_API int HdGetStretchRangeEx(int* min, int* max, int* step, int channel, const char* name);
HD_API void HdSetHistogramState(bool on, const char* name); /* unknown: nothing happens */
HD_API int HdGetHistogramState(char* on, const char* name); /* unknown: -1 */
HD_API void HdSetFlatfieldState(bool on, const char* name); /* unknown: nothing happens */
HD_API int HdGetFlatfieldState(char* on, const char* name); /* unknown: -1 */
/* -4 when flag is set, -3 when an allocation fails; unknown: -1. */
HD_API int HdCalcFlatfield(HdImageHeader* image, bool flag, const char* name);

/*
 * Configuration slots: 0 .. 25, the files "<prefix>a.txt" to "<prefix>z.txt" beside the
 * main file "<prefix>" that names the current slot. A slot outside 0 .. 25 answers -2. A
 * file that cannot be written (for instance in a folder that does not exist) is skipped;
 * the library creates no folders. A slot with no file keeps the camera's current values,
 * so a first start runs at exposure 2.0 and gain 20 rather than at 0 (a black picture).
 */
HD_API int HdGetCurrentConfiguration(const char* name); /* unknown: -1 */
HD_API int HdSaveConfiguration(int slot, const char* name); /* unknown: -1 */
/* -3 when the sensor did not take the settings (they are the camera's either way);
 * unknown: -1. */
HD_API int HdLoadConfiguration(int slot, const char* name);

/*
 * Image utilities: no device, no name. Positions and sizes may be anything an int holds:
 * a rectangle reaching beyond the image (INT_MAX for "to the edge") is clamped, one that
 * starts outside it, and a size no header can describe, answer -2. The header's own sizes
 * are trusted: the buffer must hold the areas they describe.
 */
HD_API int HdResizeImage(HdImageHeader* source, HdImageHeader* destination, int width, int height);
HD_API int HdCalcAverage(HdImageHeader* image);
HD_API int HdShiftOperation(HdImageHeader* image, int bits);
HD_API int HdGetPointIntensity(int x, int y, HdImageHeader* image);
HD_API int HdGetImageIntensity(HdImageHeader* image, int x, int y, int w, int h, float* average,
    float* m0, float* m1, float* m2, float* m3);

#ifdef __cplusplus
}
#endif
