// Writing and strict reading of the layers-and-measurements file.
#include "platform/measure/MeasureFile.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"
#include "platform/measure/TextRecord.h"

namespace measure {

namespace {

// The header line must hold exactly this word and the version number.
constexpr std::string_view kMagic = "QuillmoorMeasurements";
constexpr std::int64_t kVersion = 1;
// A unit of the largest point count fits: two numbers of at most ~25 characters each.
constexpr std::size_t kMaxLine = 64 + kMaxUnitPoints * 52 + kMaxAnnotationText * 3;

using Words = std::vector<std::string_view>;

// True only for a line that was read, has exactly `size` words and starts with `keyword`.
bool Is(const std::optional<Words>& words, std::string_view keyword, std::size_t size)
{
    return words && words->size() == size && (*words)[0] == keyword;
}

// Each coordinate must decode within ±kMaxCoordinate, the same range IsStorableUnit requires.
std::optional<PointF> ReadPoint(std::string_view x, std::string_view y)
{
    const auto px = DecodeNumber(x, -kMaxCoordinate, kMaxCoordinate);
    const auto py = DecodeNumber(y, -kMaxCoordinate, kMaxCoordinate);
    if (!px || !py)
        return std::nullopt;
    return PointF {*px, *py};
}

// unit <kind> <point count> <text> <x1> <y1> ...
std::optional<Unit> ReadUnit(const std::optional<Words>& words)
{
    // At least four words are required before words 1 to 3 are read.
    if (!words || words->size() < 4 || (*words)[0] != "unit")
        return std::nullopt;
    const auto kind = KindFromName((*words)[1]);
    const auto count = DecodeInteger((*words)[2], 1, kMaxUnitPoints);
    // The word count must match the point count exactly: 3 points need 4 + 2 × 3 = 10 words.
    if (!kind || !count || words->size() != 4 + 2 * static_cast<std::size_t>(*count))
        return std::nullopt;
    auto text = DecodeText((*words)[3], kMaxAnnotationText);
    if (!text)
        return std::nullopt;
    Unit unit {*kind, {}, std::move(*text)};
    unit.points.reserve(static_cast<std::size_t>(*count));
    for (std::size_t i = 0; i < static_cast<std::size_t>(*count); ++i) {
        const auto p = ReadPoint((*words)[4 + 2 * i], (*words)[5 + 2 * i]);
        if (!p)
            return std::nullopt;
        unit.points.push_back(*p);
    }
    // The kind's point-count rule and the text rule are checked last, once the unit is complete.
    if (!IsStorableUnit(unit))
        return std::nullopt;
    return unit;
}

} // namespace

// Writes one record per line in the exact order ParseMeasurements reads them. That order is
// header, calibration, layers, each layer followed by its units, counters, class names, marks and
// end. Free text goes through EncodeText so that it stays one word.
std::string SerializeMeasurements(const MeasurementFile& file)
{
    const LayerSet& layers = file.document.layers;
    const CounterSet& counters = file.document.counters;
    std::string out = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
    out += "calibration " + EncodeText(file.calibration.name) + " "
        + EncodeText(file.calibration.unitName) + " " + EncodeNumber(file.calibration.perPixel)
        + "\n";
    // The layer count and the current index are written before the layer records.
    out += "layers " + std::to_string(layers.Count()) + " " + std::to_string(layers.CurrentIndex())
        + "\n";
    for (const Layer& layer : layers.Layers()) {
        // The unit count precedes the units so that the reader knows how many unit lines belong to
        // this layer.
        out += "layer " + std::string(layer.visible ? "1" : "0") + " "
            + std::to_string(layer.units.size()) + " " + EncodeText(layer.name) + "\n";
        for (const Unit& unit : layer.units) {
            out += "unit " + std::string(KindName(unit.kind)) + " "
                + std::to_string(unit.points.size()) + " " + EncodeText(unit.text);
            for (const PointF& p : unit.points)
                out += " " + EncodeNumber(p.x) + " " + EncodeNumber(p.y);
            out += "\n";
        }
    }
    // The reader expects exactly kCounterClasses class lines after this record.
    out += "counters " + std::to_string(counters.CurrentClass()) + " "
        + std::to_string(counters.Marks().size()) + "\n";
    for (const std::string& name : counters.Names())
        out += "class " + EncodeText(name) + "\n";
    for (const CountMark& mark : counters.Marks())
        out += "mark " + std::to_string(mark.classIndex) + " " + EncodeNumber(mark.point.x) + " "
            + EncodeNumber(mark.point.y) + "\n";
    out += "end\n";
    return out;
}

// Any deviation from the layout written above, at any record, makes the whole parse fail with
// nothing returned.
std::optional<MeasurementFile> ParseMeasurements(std::string_view text)
{
    // The size is checked before any line is read.
    if (text.size() > kMaxMeasurementFile)
        return std::nullopt;
    RecordReader reader(text, kMaxLine);

    const auto header = reader.Next();
    // The version range is a single value, so only kVersion itself is accepted.
    if (!Is(header, kMagic, 2) || DecodeInteger((*header)[1], kVersion, kVersion) != kVersion)
        return std::nullopt;

    MeasurementFile file;
    const auto calibration = reader.Next();
    if (!Is(calibration, "calibration", 4))
        return std::nullopt;
    {
        auto name = DecodeText((*calibration)[1], kMaxCalibrationName);
        auto unit = DecodeText((*calibration)[2], kMaxUnitName);
        const auto perPixel = DecodeNumber((*calibration)[3], kMinPerPixel, kMaxPerPixel);
        if (!name || !unit || !perPixel)
            return std::nullopt;
        file.calibration = {std::move(*name), std::move(*unit), *perPixel};
        // The fields are checked together, beyond the per-field bounds above.
        if (!IsValidCalibration(file.calibration))
            return std::nullopt;
    }

    const auto layersLine = reader.Next();
    if (!Is(layersLine, "layers", 3))
        return std::nullopt;
    // Here current is only bounded by kMaxLayers; FromParts checks it against the real layer count
    // and its visibility.
    const auto layerCount = DecodeInteger((*layersLine)[1], 1, kMaxLayers);
    const auto current = DecodeInteger((*layersLine)[2], 0, kMaxLayers - 1);
    if (!layerCount || !current)
        return std::nullopt;
    std::vector<Layer> layers;
    std::size_t totalUnits = 0;
    for (std::int64_t l = 0; l < *layerCount; ++l) {
        const auto layerLine = reader.Next();
        if (!Is(layerLine, "layer", 4))
            return std::nullopt;
        const auto visible = DecodeInteger((*layerLine)[1], 0, 1);
        const auto unitCount = DecodeInteger((*layerLine)[2], 0, kMaxUnits);
        auto name = DecodeText((*layerLine)[3], kMaxLayerName);
        if (!visible || !unitCount || !name)
            return std::nullopt;
        // The count is checked against what is left of the budget before any unit is
        // read, so a lying count cannot make the reader reserve or loop for nothing.
        totalUnits += static_cast<std::size_t>(*unitCount);
        if (totalUnits > kMaxUnits)
            return std::nullopt;
        // Visibility was decoded within 0..1, so 1 means shown.
        Layer layer {std::move(*name), *visible == 1, {}};
        for (std::int64_t u = 0; u < *unitCount; ++u) {
            auto unit = ReadUnit(reader.Next());
            if (!unit)
                return std::nullopt;
            layer.units.push_back(std::move(*unit));
        }
        layers.push_back(std::move(layer));
    }
    // Applies the set's rules that no single line can check: Background first, a visible current
    // layer and valid names.
    auto layerSet = LayerSet::FromParts(std::move(layers), static_cast<int>(*current));
    if (!layerSet)
        return std::nullopt;

    const auto countersLine = reader.Next();
    if (!Is(countersLine, "counters", 3))
        return std::nullopt;
    const auto currentClass = DecodeInteger((*countersLine)[1], 0, kCounterClasses - 1);
    const auto markCount = DecodeInteger((*countersLine)[2], 0, kMaxMarks);
    if (!currentClass || !markCount)
        return std::nullopt;
    // Exactly kCounterClasses class lines follow, filled in order.
    std::array<std::string, kCounterClasses> names;
    for (std::string& name : names) {
        const auto classLine = reader.Next();
        if (!Is(classLine, "class", 2))
            return std::nullopt;
        auto decoded = DecodeText((*classLine)[1], kMaxCounterName);
        if (!decoded)
            return std::nullopt;
        name = std::move(*decoded);
    }
    std::vector<CountMark> marks;
    // markCount is bounded by kMaxMarks, so the loop and the vector stay bounded.
    for (std::int64_t m = 0; m < *markCount; ++m) {
        const auto markLine = reader.Next();
        if (!Is(markLine, "mark", 4))
            return std::nullopt;
        const auto classIndex = DecodeInteger((*markLine)[1], 0, kCounterClasses - 1);
        const auto point = ReadPoint((*markLine)[2], (*markLine)[3]);
        if (!classIndex || !point)
            return std::nullopt;
        marks.push_back({*point, static_cast<std::uint8_t>(*classIndex)});
    }
    // The counter rules that need the whole set are checked here.
    auto counterSet = CounterSet::FromParts(
        std::move(names), std::move(marks), static_cast<int>(*currentClass));
    if (!counterSet)
        return std::nullopt;

    const auto end = reader.Next();
    // Both the end record and an empty rest of the text are required, so trailing lines make the
    // file invalid.
    if (!Is(end, "end", 1) || !reader.AtEnd())
        return std::nullopt;

    // The document is filled only after every part has been read and checked.
    file.document.layers = std::move(*layerSet);
    file.document.counters = std::move(*counterSet);
    return file;
}

bool SaveMeasurements(const std::filesystem::path& path, const MeasurementFile& file)
{
    // The file is written through WriteFileAtomically, and its result is returned unchanged.
    return files::WriteFileAtomically(path, SerializeMeasurements(file));
}

std::optional<MeasurementFile> LoadMeasurements(const std::filesystem::path& path)
{
    // The read is capped at the same limit as ParseMeasurements; a failed read returns nothing.
    const auto bytes = files::ReadSmallFile(path, kMaxMeasurementFile);
    if (!bytes)
        return std::nullopt;
    return ParseMeasurements(*bytes);
}

} // namespace measure
