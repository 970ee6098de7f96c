// Feeds arbitrary bytes to the layers-and-measurements reader and the calibration table
// reader; whatever they take from it must write back to text they read as the same thing.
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
    // Whatever a damaged table keeps is a table of its own, written and read back whole.
    const auto read = measure::CalibrationTable::Read(text);
    const auto again = measure::CalibrationTable::Read(read.table.Serialize());
    if (again.damaged || !(again.table == read.table))
        std::abort();
    return 0;
}
