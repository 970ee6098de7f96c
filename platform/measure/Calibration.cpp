// Calibrations and the calibration table.
#include "platform/measure/Calibration.h"

#include "platform/measure/TextRecord.h"

#include <algorithm>
#include <cmath>

namespace measure {

namespace {

constexpr std::string_view kMagic = "QuillmoorCalibrations";
constexpr std::int64_t kVersion = 1;
constexpr std::size_t kMaxTableFile = 256 * 1024;

// At most `bytes` bytes of `text`, never ending inside a UTF-8 sequence.
std::string Utf8Prefix(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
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
    if (current_ < 0 || current_ >= static_cast<int>(entries_.size()))
        return PixelCalibration();
    return entries_[static_cast<std::size_t>(current_)];
}

bool CalibrationTable::Add(const Calibration& calibration)
{
    if (!IsValidCalibration(calibration))
        return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == calibration.name) {
            entries_[i] = calibration;
            current_ = static_cast<int>(i);
            return true;
        }
    }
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
    for (int copy = 2; named(adopted.name) != entries_.end(); ++copy) {
        const auto same = named(adopted.name);
        if (same->unitName == calibration.unitName && same->perPixel == calibration.perPixel) {
            current_ = static_cast<int>(same - entries_.begin());
            return true;
        }
        const std::string suffix = " (" + std::to_string(copy) + ")";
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
    std::string out = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
    out += "current " + std::to_string(current_) + " " + std::to_string(entries_.size()) + "\n";
    for (const Calibration& c : entries_)
        out += "calibration " + EncodeText(c.name) + " " + EncodeText(c.unitName) + " "
            + EncodeNumber(c.perPixel) + "\n";
    return out;
}

std::optional<CalibrationTable> CalibrationTable::Parse(std::string_view text)
{
    if (text.size() > kMaxTableFile)
        return std::nullopt;
    RecordReader reader(text, 1024);
    auto header = reader.Next();
    if (!header || header->size() != 2 || (*header)[0] != kMagic
        || DecodeInteger((*header)[1], kVersion, kVersion) != kVersion)
        return std::nullopt;
    auto currentLine = reader.Next();
    if (!currentLine || currentLine->size() != 3 || (*currentLine)[0] != "current")
        return std::nullopt;
    const auto count = DecodeInteger((*currentLine)[2], 0, kMaxCalibrations);
    const auto current = count ? DecodeInteger((*currentLine)[1], -1, *count - 1) : std::nullopt;
    if (!count || !current)
        return std::nullopt;
    CalibrationTable table;
    for (std::int64_t i = 0; i < *count; ++i) {
        auto words = reader.Next();
        if (!words || words->size() != 4 || (*words)[0] != "calibration")
            return std::nullopt;
        Calibration c;
        auto name = DecodeText((*words)[1], kMaxCalibrationName);
        auto unit = DecodeText((*words)[2], kMaxUnitName);
        auto perPixel = DecodeNumber((*words)[3], kMinPerPixel, kMaxPerPixel);
        if (!name || !unit || !perPixel)
            return std::nullopt;
        c.name = std::move(*name);
        c.unitName = std::move(*unit);
        c.perPixel = *perPixel;
        if (!IsValidCalibration(c))
            return std::nullopt;
        for (const Calibration& earlier : table.entries_)
            if (earlier.name == c.name)
                return std::nullopt;
        table.entries_.push_back(std::move(c));
    }
    if (!reader.AtEnd())
        return std::nullopt;
    table.current_ = static_cast<int>(*current);
    return table;
}

} // namespace measure
