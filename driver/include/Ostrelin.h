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
    HD_NO_FRAME = -3, /* no frame came from the camera, or an allocation failed */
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

/* Library and device set. */
HD_API const HdGuid* HdDeviceGUID(void);
HD_API const char* HdDeviceChange(const char* path, bool arrived);
HD_API int HdInitDevice(const char* prefix);
HD_API void HdExitDevice(void);
HD_API int HdDeviceCount(void);
HD_API const char* HdDeviceName(int index);
HD_API const char* HdVersionInf(int which);

/* Device identity, state and capture. Every device export takes the name last. */
HD_API int HdRecvMemSize(const char* name);
HD_API int HdDataHeadLen(const char* name);
HD_API int HdDeviceState(const char* name);
HD_API int HdDeviceProduct(const char* name);
HD_API int HdDeviceVendor(const char* name);
HD_API int HdDeviceBcd(const char* name);
HD_API int HdGetImageChannles(const char* name);
HD_API int HdGetRawBayernPattern(const char* name);
HD_API int HdSetDisplayHWND(HdWindowHandle owner, const char* name);
HD_API int HdResumeDevice(const char* name);
HD_API int HdSuspendDevice(const char* name);

/* Resolution and raw format. */
HD_API int HdSetResolution(int index, const char* name);
HD_API int HdGetResolution(const char* name);
HD_API int HdGetResolutionCount(const char* name);
HD_API const char* HdGetResItemName(int index, const char* name);
HD_API int HdGetResWidth(int index, const char* name);
HD_API int HdGetResHeight(int index, const char* name);
HD_API int HdGetRawSize(int* width, int* height, const char* name);
HD_API int HdGetRawDepth(const char* name);
HD_API int HdGetRawDepthState(char* state, const char* name);
HD_API int HdSetRawDepth(int depth, const char* name);

/* Frames and saving. */
HD_API int HdGetRawData(HdImageHeader* raw, int size, const char* name);
HD_API int HdDecodeRaw2Image(HdImageHeader* raw, HdImageHeader* image, const char* name);
HD_API void HdSetImageFormat(int mask, const char* name);
HD_API int HdGetImageFormat(int* mask, const char* name);
HD_API int HdSaveImage(const char* path, int reserved, const char* name);
HD_API int HdSaveFile(HdImageHeader* image, const char* path, int reserved, const char* name);

/* Exposure and gain. */
HD_API int HdGetAnaloggainRange(int* min, int* max, int* step, const char* name);
HD_API int HdGetAnaloggain(const char* name);
HD_API int HdSetAnaloggain(int gain, const char* name);
HD_API int HdGetExposureRange(float* min, float* max, float* step, const char* name);
HD_API float HdGetExposure(const char* name);
HD_API int HdSetExposure(float exposure, const char* name);
HD_API void HdSetAutoExposure(bool on, const char* name);
HD_API int HdGetAutoExposure(char* on, const char* name);
HD_API void HdSetAETarget(int target, const char* name);
HD_API int HdGetAETarget(const char* name);
HD_API int HdGetAETargetRange(int* min, int* max, int* step, const char* name);

/* Region of interest. */
HD_API int HdSetRoi(int x, int y, int width, int height, const char* name);
HD_API int HdGetRoi(int* x, int* y, int* width, int* height, const char* name);
HD_API int HdSetRoiState(bool on, const char* name);
HD_API int HdGetRoiState(char* on, const char* name);

/* Sensor picture settings. */
HD_API int HdSetDefaultConfiguration(const char* name);
HD_API void HdSetGamma(int mode, const char* name);
HD_API int HdGetGamma(const char* name);
HD_API int HdGetGammaRange(int* min, int* max, int* step, const char* name);
HD_API void HdSetContrast(int value, const char* name);
HD_API int HdGetContrast(const char* name);
HD_API int HdGetContrastRange(int* min, int* max, int* step, const char* name);
HD_API void HdSetSaturation(int value, const char* name);
HD_API int HdGetSaturation(const char* name);
HD_API int HdGetSaturationRange(int* min, int* max, int* step, const char* name);
HD_API void HdSetChannelGain(int a, int b, int c, const char* name);
HD_API int HdGetChannelGain(int* a, int* b, int* c, const char* name);
HD_API int HdGetChannelGainRange(int* min, int* max, int* step, const char* name);
HD_API void HdSetMonochrome(bool on, const char* name);
HD_API int HdGetMonochrome(char* on, const char* name);
HD_API void HdSetColorEnhancement(int value, const char* name);
HD_API int HdGetColorEnhancement(char* on, const char* name);
HD_API int HdCalcWhiteBalance(int reserved1, int reserved2, const char* name);
HD_API int HdGetWhiteBalance(char* running, const char* name);

/* Software image pipeline settings. */
HD_API void HdSetFlip(int flags, const char* name);
HD_API int HdGetFlip(const char* name);
HD_API void HdSetGammaEx(int gamma, int channel, const char* name);
HD_API int HdGetGammaEx(int channel, const char* name);
HD_API int HdGetGammaRangeEx(int* min, int* max, int* step, int channel, const char* name);
HD_API int HdSetStretchEx(int low, int high, bool automatic, int channel, const char* name);
HD_API int HdGetStretchEx(int* low, int* high, char* automatic, int channel, const char* name);
HD_API int HdGetStretchRangeEx(int* min, int* max, int* step, int channel, const char* name);
HD_API void HdSetHistogramState(bool on, const char* name);
HD_API int HdGetHistogramState(char* on, const char* name);
HD_API void HdSetFlatfieldState(bool on, const char* name);
HD_API int HdGetFlatfieldState(char* on, const char* name);
HD_API int HdCalcFlatfield(HdImageHeader* image, bool flag, const char* name);

/* Configuration slots. */
HD_API int HdGetCurrentConfiguration(const char* name);
HD_API int HdSaveConfiguration(int slot, const char* name);
HD_API int HdLoadConfiguration(int slot, const char* name);

/* Image utilities: no device, no name. */
HD_API int HdResizeImage(HdImageHeader* source, HdImageHeader* destination, int width, int height);
HD_API int HdCalcAverage(HdImageHeader* image);
HD_API int HdShiftOperation(HdImageHeader* image, int bits);
HD_API int HdGetPointIntensity(int x, int y, HdImageHeader* image);
HD_API int HdGetImageIntensity(HdImageHeader* image, int x, int y, int w, int h, float* average,
    float* m0, float* m1, float* m2, float* m3);

#ifdef __cplusplus
}
#endif
