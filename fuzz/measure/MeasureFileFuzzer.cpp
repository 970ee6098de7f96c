// Feeds arbitrary bytes to the layers-and-measurements reader and the calibration table
// reader; whatever they accept must write back to text they read as the same thing.
#include "platform/measure/Calibration.h"
#include "platform/measure/MeasureFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto file = measure::ParseMeasurements(text)) {
        const auto again = measure::ParseMeasurements(measure::SerializeMeasurements(*file));
        if (!again || !(*again == *file))
            std::abort();
    }
    if (const auto table = measure::CalibrationTable::Parse(text)) {
        const auto again = measure::CalibrationTable::Parse(table->Serialize());
        if (!again || !(*again == *table))
            std::abort();
    }
    return 0;
}
