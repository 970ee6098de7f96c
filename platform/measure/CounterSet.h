// Class counting: marks placed on the picture, each in one of five named classes, with
// counts and shares per class (Qt-free).
#pragma once

#include "platform/measure/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace measure {

inline constexpr int kCounterClasses = 5;
inline constexpr std::size_t kMaxCounterName = 64;
inline constexpr std::size_t kMaxMarks = 100000;

struct CountMark
{
    PointF point;
    std::uint8_t classIndex = 0;
    friend bool operator==(const CountMark&, const CountMark&) = default;
};

class CounterSet
{
public:
    CounterSet();

    const std::array<std::string, kCounterClasses>& Names() const { return names_; }
    const std::vector<CountMark>& Marks() const { return marks_; }
    int CurrentClass() const { return currentClass_; }

    bool SetCurrentClass(int classIndex);
    // Takes the names in class order; missing ones keep their old names, extra ones are
    // ignored, and over-long names are cut at a character boundary.
    void SetNames(const std::vector<std::string>& names);

    // A mark of the current class; false when the point is out of range or the set is
    // full.
    bool AddMark(PointF point);
    // Removes the newest mark within `tolerance` of the point.
    bool RemoveMarkNear(PointF point, double tolerance);
    void Clear() { marks_.clear(); }

    std::array<int, kCounterClasses> Counts() const;
    // Each class's fraction of all marks, 0..1; all 0 without marks.
    std::array<float, kCounterClasses> Shares() const;

    // Builds a set from loaded parts; none when they break a rule above.
    static std::optional<CounterSet> FromParts(std::array<std::string, kCounterClasses> names,
        std::vector<CountMark> marks, int currentClass);

    friend bool operator==(const CounterSet&, const CounterSet&) = default;

private:
    std::array<std::string, kCounterClasses> names_;
    std::vector<CountMark> marks_;
    int currentClass_ = 0;
};

// Cuts UTF-8 text to at most `maxBytes` without splitting a character.
std::string TruncateUtf8(const std::string& text, std::size_t maxBytes);

} // namespace measure
