// The layers-and-measurements file: a versioned text format holding the layers with
// their units, the calibration in use and the counting marks (Qt-free).
//
// Reading is all-or-nothing: any malformed, truncated, oversized or out-of-range part
// rejects the whole file, and every count, number and string is bounded before
// anything is allocated for it.
#pragma once

#include "platform/measure/Calibration.h"
#include "platform/measure/MeasureDocument.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace measure {

struct MeasurementFile
{
    MeasureDocument document;
    Calibration calibration;
    friend bool operator==(const MeasurementFile&, const MeasurementFile&) = default;
};

inline constexpr std::size_t kMaxMeasurementFile = 32 * 1024 * 1024;

std::string SerializeMeasurements(const MeasurementFile& file);
std::optional<MeasurementFile> ParseMeasurements(std::string_view text);

// Through a temporary file and a rename; false when it could not be written.
bool SaveMeasurements(const std::filesystem::path& path, const MeasurementFile& file);
// None when the file cannot be read or is rejected.
std::optional<MeasurementFile> LoadMeasurements(const std::filesystem::path& path);

} // namespace measure
