/* A host of the installed library, written in C: built against the installed header, linked
 * to the installed library and run from a folder of its own. With no camera plugged, every
 * device export meets names no device bears and must answer its unregistered-name result,
 * leaving its out-parameters as they were. Prints what differs; exits 1 when anything does. */
#include <Ostrelin.h>

#include <stdio.h>
#include <string.h>

/* Counts every mismatch that Check and the buffer scan report; main turns it into the exit status. */
static int failures;

/* Every result is widened to double, so int, float, char and pointer-comparison results share one
   check, and `name` may be NULL because one entry in the names table is NULL. */
static void Check(const char* call, const char* name, double result, double expected)
{
    if (result != expected) {
        printf("%s with name \"%s\": %g instead of %g\n", call, name ? name : "(null)", result,
            expected);
        ++failures;
    }
}

/* Stringizes the call text for the message and uses whatever variable called `name` is in scope:
   the table's parameter, or main's "library" label. */
#define CHECK(expected, call) Check(#call, name, (double)(call), (double)(expected))

/* Large enough for a raw frame of the camera's receive size; headers are 8-byte aligned. */
static _Alignas(8) unsigned char buffer[6222848 + 4128];

static void UnknownNameTable(const char* name)
{
    /* Sentinel values the exports must leave alone; they are compared again after every call has
       run, so one write by any call shows up. */
    int i1 = 0x5A5A, i2 = 0x5A5A, i3 = 0x5A5A, i4 = 0x5A5A;
    float f1 = -7.5f, f2 = -7.5f, f3 = -7.5f;
    char c1 = 'x';
    HdImageHeader* header = (HdImageHeader*)buffer;
    /* Fills the whole buffer with 0xEE, so the byte scan at the end catches a frame or image
       header written for an unknown name. */
    memset(buffer, 0xEE, sizeof buffer);

    CHECK(0, HdRecvMemSize(name));
    CHECK(0, HdDataHeadLen(name));
    CHECK(0, HdDeviceState(name));
    CHECK(0, HdDeviceProduct(name));
    CHECK(0, HdDeviceVendor(name));
    CHECK(0, HdDeviceBcd(name));
    CHECK(-1, HdGetImageChannles(name));
    CHECK(-1, HdGetRawBayernPattern(name));
    CHECK(0, HdSetDisplayHWND(9, name));
    CHECK(-1, HdResumeDevice(name));
    CHECK(-1, HdSuspendDevice(name));

    CHECK(-1, HdSetResolution(1, name));
    CHECK(-1, HdGetResolution(name));
    CHECK(-1, HdGetResolutionCount(name));
    /* Expecting 0 for the `!= NULL` test means the item name must come back as NULL. */
    CHECK(0, HdGetResItemName(0, name) != NULL);
    /* The resolution width and height getters answer -2 rather than the -1 most other calls give. */
    CHECK(-2, HdGetResWidth(0, name));
    CHECK(-2, HdGetResHeight(0, name));
    CHECK(-1, HdGetRawSize(&i1, &i2, name));
    CHECK(-1, HdGetRawDepth(name));
    CHECK(-1, HdGetRawDepthState(&c1, name));
    CHECK(-1, HdSetRawDepth(8, name));

    CHECK(-1, HdGetRawData(header, 6222848, name));
    CHECK(-1, HdDecodeRaw2Image(header, header, name));
    /* Calls like this one are made without checking a result; they count only through the sentinel
       and buffer checks below. */
    HdSetImageFormat(2, name);
    CHECK(-1, HdGetImageFormat(&i1, name));
    CHECK(-1, HdSaveImage("shot", 0, name));
    CHECK(-1, HdSaveFile(header, "shot", 0, name));

    CHECK(-1, HdGetAnaloggainRange(&i1, &i2, &i3, name));
    CHECK(-1, HdGetAnaloggain(name));
    CHECK(-1, HdSetAnaloggain(5, name));
    CHECK(-1, HdGetExposureRange(&f1, &f2, &f3, name));
    /* The float result is compared exactly after both sides are widened to double. */
    CHECK(-1.0f, HdGetExposure(name));
    CHECK(-1, HdSetExposure(3.0f, name));
    HdSetAutoExposure(true, name);
    CHECK(-1, HdGetAutoExposure(&c1, name));
    HdSetAETarget(3, name);
    CHECK(-1, HdGetAETarget(name));
    CHECK(-1, HdGetAETargetRange(&i1, &i2, &i3, name));

    CHECK(-1, HdSetRoi(8, 8, 64, 64, name));
    CHECK(-1, HdGetRoi(&i1, &i2, &i3, &i4, name));
    CHECK(-1, HdSetRoiState(true, name));
    CHECK(-1, HdGetRoiState(&c1, name));

    CHECK(-1, HdSetDefaultConfiguration(name));
    HdSetGamma(0, name);
    CHECK(-1, HdGetGamma(name));
    CHECK(-1, HdGetGammaRange(&i1, &i2, &i3, name));
    HdSetContrast(1, name);
    CHECK(-1, HdGetContrast(name));
    CHECK(-1, HdGetContrastRange(&i1, &i2, &i3, name));
    HdSetSaturation(1, name);
    CHECK(-1, HdGetSaturation(name));
    CHECK(-1, HdGetSaturationRange(&i1, &i2, &i3, name));
    HdSetChannelGain(1, 1, 1, name);
    CHECK(-1, HdGetChannelGain(&i1, &i2, &i3, name));
    CHECK(-1, HdGetChannelGainRange(&i1, &i2, &i3, name));
    HdSetMonochrome(true, name);
    CHECK(-1, HdGetMonochrome(&c1, name));
    HdSetColorEnhancement(1, name);
    CHECK(-1, HdGetColorEnhancement(&c1, name));
    CHECK(-1, HdCalcWhiteBalance(0, 0, name));
    CHECK(-1, HdGetWhiteBalance(&c1, name));

    HdSetFlip(3, name);
    CHECK(-1, HdGetFlip(name));
    HdSetGammaEx(50, 0, name);
    CHECK(-1, HdGetGammaEx(0, name));
    CHECK(-1, HdGetGammaRangeEx(&i1, &i2, &i3, 0, name));
    CHECK(-1, HdSetStretchEx(1, 2, false, 0, name));
    CHECK(-1, HdGetStretchEx(&i1, &i2, &c1, 0, name));
    CHECK(-1, HdGetStretchRangeEx(&i1, &i2, &i3, 0, name));
    HdSetHistogramState(true, name);
    CHECK(-1, HdGetHistogramState(&c1, name));
    HdSetFlatfieldState(true, name);
    CHECK(-1, HdGetFlatfieldState(&c1, name));
    CHECK(-1, HdCalcFlatfield(header, false, name));

    CHECK(-1, HdGetCurrentConfiguration(name));
    CHECK(-1, HdSaveConfiguration(1, name));
    CHECK(-1, HdLoadConfiguration(1, name));

    /* By now every getter has been handed these variables, so each must still hold its starting
       value. */
    CHECK(0x5A5A, i1);
    CHECK(0x5A5A, i2);
    CHECK(0x5A5A, i3);
    CHECK(0x5A5A, i4);
    CHECK(-7.5f, f1);
    CHECK(-7.5f, f2);
    CHECK(-7.5f, f3);
    CHECK('x', c1);
    /* Stops at the first changed byte, so each name reports at most one buffer failure. */
    for (size_t i = 0; i < sizeof buffer; ++i) {
        if (buffer[i] != 0xEE) {
            printf("buffer byte %zu written for name \"%s\"\n", i, name ? name : "(null)");
            ++failures;
            break;
        }
    }
}

int main(void)
{
    const char* name = "library";
    /* With no camera plugged, init still succeeds and reports no devices, an empty name at index
       0, and a version and GUID. */
    CHECK(0, HdInitDevice("cam"));
    CHECK(0, HdDeviceCount());
    CHECK(0, strcmp(HdDeviceName(0), ""));
    CHECK(0, strcmp(HdVersionInf(2), "1.0"));
    CHECK(0x00873FDF, HdDeviceGUID()->data1);

    /* A spelled-out name, a case change, a trailing space, an empty string and NULL must all reach
       no device, because none is registered. */
    const char* names[] = {"Sorrelwick HD", "sorrelwick hd", "Sorrelwick HD ", "", NULL};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        UnknownNameTable(names[i]);

    /* Exit leaves the count at zero, and a second exit straight after it only has to return. */
    HdExitDevice();
    CHECK(0, HdDeviceCount());
    HdExitDevice();
    if (failures == 0)
        printf("unknown-name table passed\n");
    /* Returns 1 if any check failed. */
    return failures == 0 ? 0 : 1;
}
