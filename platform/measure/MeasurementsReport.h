// The rows of the measurements list: every unit of the visible layers with its values
// in the calibrated unit, and the same as tab-separated text for the clipboard
// (Qt-free).
#pragma once

#include "platform/measure/Calibration.h"
#include "platform/measure/LayerSet.h"

#include <string>
#include <vector>

namespace measure {

struct ReportRow
{
    std::string layer;
    int number = 0; // 1-based within its layer
    std::string type;
    std::string values;
};

std::vector<ReportRow> MeasurementRows(
    const LayerSet& layers, const Calibration& calibration, int decimals);

// A header line and one line per row, fields separated by tabs.
std::string MeasurementsText(const std::vector<ReportRow>& rows);

} // namespace measure
