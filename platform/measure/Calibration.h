// Calibrations (how long one picture pixel is, in a named unit) and the table of named
// calibrations with one current entry (Qt-free).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace measure {

struct Calibration
{
    std::string name;
    std::string unitName;
    double perPixel = 1.0; // calibrated length of one picture pixel
    friend bool operator==(const Calibration&, const Calibration&) = default;
};

inline constexpr std::size_t kMaxCalibrationName = 64;
inline constexpr std::size_t kMaxUnitName = 16;
inline constexpr std::size_t kMaxCalibrations = 256;
inline constexpr double kMinPerPixel = 1e-9;
inline constexpr double kMaxPerPixel = 1e9;

// What lengths are given in before any calibration: picture pixels.
Calibration PixelCalibration();

// A usable calibration: named, with a unit, and a finite length per pixel in range.
bool IsValidCalibration(const Calibration& calibration);

class CalibrationTable
{
public:
    const std::vector<Calibration>& Entries() const { return entries_; }
    // -1 while no calibration is current (lengths in pixels).
    int CurrentIndex() const { return current_; }
    Calibration Current() const;

    // Adds the calibration, or replaces the entry of the same name, and makes it
    // current. False (and nothing changed) for an invalid calibration or a full table.
    bool Add(const Calibration& calibration);
    // Makes a calibration that comes from elsewhere (a measurement file) current without
    // changing any entry the table holds: an equal entry is selected; otherwise it is
    // added, under "<name> (2)", "<name> (3)", ... when a different calibration holds its
    // name already. False (nothing changed) when it is invalid or the table is full.
    bool Adopt(const Calibration& calibration);
    bool Remove(int index);
    // -1 goes back to pixels.
    bool SetCurrent(int index);

    // The table's file text.
    std::string Serialize() const;
    // Reads the file text back. A file that is damaged (a stray or broken line, rows
    // missing at its end, an entry of a name read before, a header that is not ours) still
    // gives every calibration that could be read, and says that it was damaged; one written
    // by a later version of the format gives none.
    struct ReadResult;
    static ReadResult Read(std::string_view text);

    friend bool operator==(const CalibrationTable&, const CalibrationTable&) = default;

private:
    std::vector<Calibration> entries_;
    int current_ = -1;
};

struct CalibrationTable::ReadResult
{
    CalibrationTable table;
    bool damaged = false;
};

} // namespace measure
