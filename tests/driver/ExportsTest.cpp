// The exported interface as a host sees it: exactly the Hd names, and the answers of
// a library without devices.
#include "Ostrelin.h"

#include "LoadedLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace ostrelin {
namespace {

// The dynamic symbol table of the library file: every defined global name.
std::set<std::string> ExportedNames(const std::string& path)
{
    // The whole file is read into memory in binary mode. An unreadable path gives an empty vector,
    // which the size check below turns into an empty set.
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file {
        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::set<std::string> names;
    // A file shorter than a 64-bit ELF header yields no names. Beyond that, the header is copied
    // as a native struct, so the file is read with the running machine's 64-bit layout and byte
    // order.
    if (file.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr elf;
    std::memcpy(&elf, file.data(), sizeof elf);
    // section(index) copies the index-th section header, which sits e_shoff bytes into the file
    // with e_shentsize bytes between headers. The offsets in the header must lie inside the file.
    const auto section = [&](std::size_t index) {
        Elf64_Shdr header;
        std::memcpy(&header, file.data() + elf.e_shoff + index * elf.e_shentsize, sizeof header);
        return header;
    };
    // Every section is scanned, because the dynamic symbol table is found only by its type.
    for (std::size_t i = 0; i < elf.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM)
            continue;
        // The symbol table's sh_link is the index of the string table that holds its symbol names.
        const Elf64_Shdr strings = section(symbols.sh_link);
        // The table is walked in whole Elf64_Sym records, so a trailing partial record is never
        // read.
        for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + symbols.sh_offset + at, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Only defined symbols with global or weak binding count as exports; imported and
            // local symbols are skipped. st_name is an offset into the string table, and the name
            // there ends at its NUL.
            if (symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
                names.insert(file.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

TEST(Exports, ExactlyTheHdInterfaceIsExported)
{
    // The library file's defined exports are compared against the expected Hd list in both
    // directions.
    const std::set<std::string> names = ExportedNames(test::LibraryPath());
    const std::set<std::string> expected {"HdDeviceGUID", "HdDeviceChange", "HdInitDevice",
        "HdExitDevice", "HdDeviceCount", "HdDeviceName", "HdVersionInf", "HdRecvMemSize",
        "HdDataHeadLen", "HdDeviceState", "HdDeviceProduct", "HdDeviceVendor", "HdDeviceBcd",
        "HdGetImageChannles", "HdGetRawBayernPattern", "HdSetDisplayHWND", "HdResumeDevice",
        "HdSuspendDevice", "HdSetResolution", "HdGetResolution", "HdGetResolutionCount",
        "HdGetResItemName", "HdGetResWidth", "HdGetResHeight", "HdGetRawSize", "HdGetRawDepth",
        "HdGetRawDepthState", "HdSetRawDepth", "HdGetRawData", "HdDecodeRaw2Image",
        "HdSetImageFormat", "HdGetImageFormat", "HdSaveImage", "HdSaveFile", "HdGetAnaloggainRange",
        "HdGetAnaloggain", "HdSetAnaloggain", "HdGetExposureRange", "HdGetExposure",
        "HdSetExposure", "HdSetAutoExposure", "HdGetAutoExposure", "HdSetAETarget", "HdGetAETarget",
        "HdGetAETargetRange", "HdSetRoi", "HdGetRoi", "HdSetRoiState", "HdGetRoiState",
        "HdSetDefaultConfiguration", "HdSetGamma", "HdGetGamma", "HdGetGammaRange", "HdSetContrast",
        "HdGetContrast", "HdGetContrastRange", "HdSetSaturation", "HdGetSaturation",
        "HdGetSaturationRange", "HdSetChannelGain", "HdGetChannelGain", "HdGetChannelGainRange",
        "HdSetMonochrome", "HdGetMonochrome", "HdSetColorEnhancement", "HdGetColorEnhancement",
        "HdCalcWhiteBalance", "HdGetWhiteBalance", "HdSetFlip", "HdGetFlip", "HdSetGammaEx",
        "HdGetGammaEx", "HdGetGammaRangeEx", "HdSetStretchEx", "HdGetStretchEx",
        "HdGetStretchRangeEx", "HdSetHistogramState", "HdGetHistogramState", "HdSetFlatfieldState",
        "HdGetFlatfieldState", "HdCalcFlatfield", "HdGetCurrentConfiguration",
        "HdSaveConfiguration", "HdLoadConfiguration", "HdResizeImage", "HdCalcAverage",
        "HdShiftOperation", "HdGetPointIntensity", "HdGetImageIntensity"};
    // This checks the literal itself: a duplicated or dropped entry would change the set's size
    // from 89.
    ASSERT_EQ(89u, expected.size());
    std::vector<std::string> extra, missing;
    // std::set_difference needs sorted ranges, which std::set provides. extra collects exported
    // names that are not in the list, and missing collects the reverse.
    std::set_difference(
        names.begin(), names.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::set_difference(
        expected.begin(), expected.end(), names.begin(), names.end(), std::back_inserter(missing));
    EXPECT_TRUE(extra.empty()) << "exported beyond the interface: " << extra.front();
    EXPECT_TRUE(missing.empty()) << "not exported: " << missing.front();

    test::LoadedLibrary library;
    // If the library failed to open, dlerror supplies the loader's message.
    ASSERT_TRUE(library.IsOpen()) << dlerror();
    // Each expected name must also resolve at run time. The void() signature serves only the
    // lookup; nothing is called.
    for (const std::string& name : expected)
        EXPECT_NE(nullptr, library.Get<void()>(name.c_str())) << name;
}

TEST(Exports, VersionTextsAndInterfaceClass)
{
    test::LoadedLibrary library;
    ASSERT_TRUE(library.IsOpen()) << dlerror();
    auto* version = HD_FUNCTION(library, HdVersionInf);
    // The selector picks a text: 1, 2 and 3 give fixed strings, while 0 and 4, just outside that
    // range, give an empty string rather than null.
    EXPECT_STREQ("2013/9/25", version(1));
    EXPECT_STREQ("1.0", version(2));
    EXPECT_STREQ("(CHINA_varrek)", version(3));
    EXPECT_STREQ("", version(0));
    EXPECT_STREQ("", version(4));

    const HdGuid* guid = HD_FUNCTION(library, HdDeviceGUID)();
    // The pointer is asserted non-null before any of its fields are read.
    ASSERT_NE(nullptr, guid);
    EXPECT_EQ(0x00873FDFu, guid->data1);
    EXPECT_EQ(0x61A8, guid->data2);
    EXPECT_EQ(0x11D1, guid->data3);
    EXPECT_EQ(0xAA, guid->data4[0]);
    EXPECT_EQ(0x8B, guid->data4[7]);
    // A second call must return the identical pointer, so the GUID lives in storage that outlives
    // each call.
    EXPECT_EQ(guid, HD_FUNCTION(library, HdDeviceGUID)()) << "hosts may keep the pointer";
}

TEST(Exports, WithoutDevicesEveryNameIsUnregistered)
{
    test::LoadedLibrary library;
    ASSERT_TRUE(library.IsOpen()) << dlerror();
    // With no devices present, initialisation reports zero and the count stays 0.
    EXPECT_EQ(0, HD_FUNCTION(library, HdInitDevice)("prefix"));
    EXPECT_EQ(0, HD_FUNCTION(library, HdDeviceCount)());
    // An index of 0 and a negative index both give an empty string, not null.
    EXPECT_STREQ("", HD_FUNCTION(library, HdDeviceName)(0));
    EXPECT_STREQ("", HD_FUNCTION(library, HdDeviceName)(-1));

    // No device is registered, so any name is unknown. Each per-device call then returns its own
    // not-found value: 0, -2, nullptr, -1.0f or -1.
    const char* name = "Sorrelwick HD";
    EXPECT_EQ(0, HD_FUNCTION(library, HdRecvMemSize)(name));
    EXPECT_EQ(0, HD_FUNCTION(library, HdDeviceState)(name));
    EXPECT_EQ(0, HD_FUNCTION(library, HdSetDisplayHWND)(1, name));
    EXPECT_EQ(-2, HD_FUNCTION(library, HdGetResWidth)(0, name));
    EXPECT_EQ(nullptr, HD_FUNCTION(library, HdGetResItemName)(0, name));
    EXPECT_EQ(-1.0f, HD_FUNCTION(library, HdGetExposure)(name));
    EXPECT_EQ(-1, HD_FUNCTION(library, HdGetContrast)(name));
    // The setter returns nothing to check; the call on an unknown device must simply complete.
    HD_FUNCTION(library, HdSetContrast)(5, name);

    // A sentinel value shows that a failing getter leaves its out-parameter as it was.
    char state = 'x';
    EXPECT_EQ(-1, HD_FUNCTION(library, HdGetColorEnhancement)(&state, name));
    EXPECT_EQ('x', state) << "out-parameters stay untouched";
    int low = 7, high = 8;
    EXPECT_EQ(-1, HD_FUNCTION(library, HdGetRawSize)(&low, &high, name));
    EXPECT_EQ(7, low);
    // Exiting with nothing open leaves the count at zero.
    HD_FUNCTION(library, HdExitDevice)();
    EXPECT_EQ(0, HD_FUNCTION(library, HdDeviceCount)());
}

} // namespace
} // namespace ostrelin
