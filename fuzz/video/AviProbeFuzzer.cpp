// Feeds any bytes to the AVI header probe: it must answer without reading past them or
// holding more than them in memory.
#include "platform/video/AviProbe.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const video::AviProbeResult result = video::ProbeAvi({data, size});
    if (result.headerBytes > size)
        std::abort();
    if (result.Ok() && (result.info.width < 1 || result.info.height < 1))
        std::abort();
    return 0;
}
