// Calibrations and the calibration table.
#include "platform/measure/Calibration.h"

#include "platform/measure/TextRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace measure {

namespace {

// Read accepts a header line only when its first word matches this and its version is readable.
constexpr std::string_view kMagic = "QuillmoorCalibrations";
constexpr std::int64_t kVersion = 1;
// Read takes longer text as damaged and reads none of it.
constexpr std::size_t kMaxTableFile = 256 * 1024;

// At most `bytes` bytes of `text`, never ending inside a UTF-8 sequence.
std::string Utf8Prefix(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // Bytes of the form 10xxxxxx continue a character, so stepping back over them moves the cut to
    // the start of the split character. With "ab" followed by a three-byte character and `bytes`
    // 3, text[3] is a continuation byte, so the cut moves to 2 and "ab" is returned.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return text.substr(0, bytes);
}

} // namespace

Calibration PixelCalibration()
{
    return {"Pixel", "pixel", 1.0};
}

bool IsValidCalibration(const Calibration& c)
{
    return !c.name.empty() && c.name.size() <= kMaxCalibrationName && !c.unitName.empty()
        && c.unitName.size() <= kMaxUnitName && std::isfinite(c.perPixel)
        && c.perPixel >= kMinPerPixel && c.perPixel <= kMaxPerPixel;
}

Calibration CalibrationTable::Current() const
{
    // -1, or any index outside the entries, gives pixels.
    if (current_ < 0 || current_ >= static_cast<int>(entries_.size()))
        return PixelCalibration();
    return entries_[static_cast<std::size_t>(current_)];
}

bool CalibrationTable::Add(const Calibration& calibration)
{
    if (!IsValidCalibration(calibration))
        return false;
    // Names stay unique in the table; a match is an exact byte comparison, so names differing only
    // in case are different entries.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == calibration.name) {
            entries_[i] = calibration;
            current_ = static_cast<int>(i);
            return true;
        }
    }
    // The full-table check comes after the name search, so replacing an entry still works on a
    // full table.
    if (entries_.size() >= kMaxCalibrations)
        return false;
    entries_.push_back(calibration);
    current_ = static_cast<int>(entries_.size()) - 1;
    return true;
}

bool CalibrationTable::Adopt(const Calibration& calibration)
{
    if (!IsValidCalibration(calibration))
        return false;
    const auto named = [&](const std::string& name) {
        return std::find_if(
            entries_.begin(), entries_.end(), [&](const Calibration& c) { return c.name == name; });
    };
    Calibration adopted = calibration;
    // Each pass checks the candidate name. If its holder has the same unit and length, that entry
    // is selected; otherwise the next suffix is tried. Adopting "Scope" in µm when "Scope" is
    // already held in mm tries "Scope (2)", then "Scope (3)", and so on.
    for (int copy = 2; named(adopted.name) != entries_.end(); ++copy) {
        const auto same = named(adopted.name);
        // Only unit and length are compared, so an entry already held under a suffixed name counts
        // as equal. The lengths must match exactly as doubles.
        if (same->unitName == calibration.unitName && same->perPixel == calibration.perPixel) {
            current_ = static_cast<int>(same - entries_.begin());
            return true;
        }
        const std::string suffix = " (" + std::to_string(copy) + ")";
        // The suffix is added to the incoming name, not the last candidate, so suffixes never
        // stack. The name is cut at a character boundary so that name plus suffix stays within
        // kMaxCalibrationName.
        adopted.name = Utf8Prefix(calibration.name, kMaxCalibrationName - suffix.size()) + suffix;
    }
    if (entries_.size() >= kMaxCalibrations)
        return false;
    entries_.push_back(adopted);
    current_ = static_cast<int>(entries_.size()) - 1;
    return true;
}

bool CalibrationTable::Remove(int index)
{
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return false;
    entries_.erase(entries_.begin() + index);
    // Removing the current entry goes back to pixels. Removing an earlier entry shifts the index
    // down so that the same calibration stays current.
    if (current_ == index)
        current_ = -1;
    else if (current_ > index)
        --current_;
    return true;
}

bool CalibrationTable::SetCurrent(int index)
{
    if (index < -1 || index >= static_cast<int>(entries_.size()))
        return false;
    current_ = index;
    return true;
}

std::string CalibrationTable::Serialize() const
{
    // The layout is a header line, a "current <index> <count>" line, then one line per entry in
    // table order, which Read checks line by line.
    std::string out = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
    out += "current " + std::to_string(current_) + " " + std::to_string(entries_.size()) + "\n";
    for (const Calibration& c : entries_)
        out += "calibration " + EncodeText(c.name) + " " + EncodeText(c.unitName) + " "
            + EncodeNumber(c.perPixel) + "\n";
    return out;
}

CalibrationTable::ReadResult CalibrationTable::Read(std::string_view text)
{
    ReadResult result;
    if (text.size() > kMaxTableFile) {
        result.damaged = true;
        return result;
    }
    // Every line ends in a line break; a last line without one was cut short, and a number
    // cut short still reads as a number, so that line is not read at all.
    const std::size_t end = text.rfind('\n');
    // Everything up to and including the last line break is read. Text with no line break at all
    // reads as empty.
    const std::string_view whole
        = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    result.damaged = whole.size() != text.size();

    CalibrationTable& table = result.table;
    bool header = false;
    std::optional<std::int64_t> declaredCurrent, declaredCount;
    // Entry lines by their place in the file, read or not: the current entry is named by
    // its place, which a stray line between entries must not shift.
    std::int64_t places = 0;
    std::vector<std::int64_t> placeOf; // per entry kept
    RecordReader reader(whole, 1024);
    while (!reader.AtEnd()) {
        const auto words = reader.Next();
        const std::size_t size = words ? words->size() : 0;
        // A header is taken only once and only before any entry line.
        if (size == 2 && (*words)[0] == kMagic && !header && places == 0) {
            const auto version = DecodeInteger((*words)[1], 0, INT64_MAX);
            // A version of 0, or one that cannot be read, falls through and marks the line as
            // damaged. A later version returns an empty table.
            if (version && *version > kVersion)
                return {{}, true}; // a later format: nothing in it is ours to take apart
            if (version == kVersion) {
                header = true;
                continue;
            }
        } else if (size == 3 && (*words)[0] == "current" && !declaredCount) {
            const auto count = DecodeInteger((*words)[2], 0, kMaxCalibrations);
            // The allowed index depends on the count. With count 3 the index must be -1..2; with
            // count 0 only -1 is allowed.
            const auto current = count ? DecodeInteger((*words)[1], -1, *count - 1) : std::nullopt;
            if (count && current) {
                declaredCount = count;
                declaredCurrent = current;
                continue;
            }
        } else if (size >= 1 && (*words)[0] == "calibration") {
            // The place is counted for every entry line, even one that is dropped, so that the
            // declared current index keeps pointing at the right line.
            const std::int64_t place = places++;
            // Entry lines beyond kMaxCalibrations are counted but dropped, and they mark the file
            // as damaged.
            if (size == 4 && table.entries_.size() < kMaxCalibrations) {
                auto name = DecodeText((*words)[1], kMaxCalibrationName);
                auto unit = DecodeText((*words)[2], kMaxUnitName);
                auto perPixel = DecodeNumber((*words)[3], kMinPerPixel, kMaxPerPixel);
                const auto taken = [&](const std::string& n) {
                    return std::any_of(table.entries_.begin(), table.entries_.end(),
                        [&](const Calibration& c) { return c.name == n; });
                };
                if (name && unit && perPixel) {
                    Calibration c {std::move(*name), std::move(*unit), *perPixel};
                    // When a name repeats, the first entry of that name is kept and the later one
                    // counts as damaged.
                    if (IsValidCalibration(c) && !taken(c.name)) {
                        table.entries_.push_back(std::move(c));
                        placeOf.push_back(place);
                        continue;
                    }
                }
            }
        }
        result.damaged = true; // a line that is none of the table's, or a broken entry
    }
    // A count that differs from the entry lines seen means lines were lost or added. For example,
    // "current 0 3" followed by only two entry lines is damaged.
    if (!header || !declaredCount || *declaredCount != places)
        result.damaged = true;
    if (declaredCurrent && *declaredCurrent >= 0) {
        // placeOf maps each kept entry to its line place. If places 0, 1 and 2 were read and place
        // 1 was broken, placeOf is {0, 2}: a declared current of 2 selects entry 1, and a declared
        // current of 1 leaves pixels and marks the file as damaged.
        const auto kept = std::find(placeOf.begin(), placeOf.end(), *declaredCurrent);
        if (kept != placeOf.end())
            table.current_ = static_cast<int>(kept - placeOf.begin());
        else
            result.damaged = true;
    }
    return result;
}

} // namespace measure
