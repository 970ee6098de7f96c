// Rows and text of the measurements list.
#include "platform/measure/MeasurementsReport.h"

namespace measure {

std::vector<ReportRow> MeasurementRows(
    const LayerSet& layers, const Calibration& calibration, int decimals)
{
    std::vector<ReportRow> rows;
    for (const Layer& layer : layers.Layers()) {
        if (!layer.visible)
            continue;
        int number = 0;
        for (const Unit& unit : layer.units)
            rows.push_back({layer.name, ++number, std::string(KindCaption(unit.kind)),
                ValueSummary(unit, calibration.perPixel, decimals, calibration.unitName)});
    }
    return rows;
}

std::string MeasurementsText(const std::vector<ReportRow>& rows)
{
    // Tabs and line breaks inside a field (an annotation's text) would split the
    // pasted table, so they become spaces.
    const auto clean = [](std::string text) {
        for (char& c : text)
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
        return text;
    };
    std::string text = "Layer\tNo.\tType\tValues\n";
    for (const ReportRow& row : rows)
        text += clean(row.layer) + "\t" + std::to_string(row.number) + "\t" + row.type + "\t"
            + clean(row.values) + "\n";
    return text;
}

} // namespace measure
