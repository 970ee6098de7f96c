// Class counting marks, counts and shares.
#include "platform/measure/CounterSet.h"

#include "platform/measure/LayerSet.h"

#include <cmath>

namespace measure {

std::string TruncateUtf8(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // The cut steps back over continuation bytes (10xxxxxx), so it lands before the first byte of
    // a character the limit would split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

namespace {

bool InRange(PointF p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= kMaxCoordinate
        && std::abs(p.y) <= kMaxCoordinate;
}

} // namespace

CounterSet::CounterSet()
{
    // Default names are "Class 1" to "Class 5".
    for (int i = 0; i < kCounterClasses; ++i)
        names_[static_cast<std::size_t>(i)] = "Class " + std::to_string(i + 1);
}

bool CounterSet::SetCurrentClass(int classIndex)
{
    if (classIndex < 0 || classIndex >= kCounterClasses)
        return false;
    currentClass_ = classIndex;
    return true;
}

void CounterSet::SetNames(const std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < names.size() && i < names_.size(); ++i)
        names_[i] = TruncateUtf8(names[i], kMaxCounterName);
}

bool CounterSet::AddMark(PointF point)
{
    if (!InRange(point) || marks_.size() >= kMaxMarks)
        return false;
    // The narrowing to uint8 is lossless because SetCurrentClass and FromParts keep the class
    // within 0..kCounterClasses-1.
    marks_.push_back({point, static_cast<std::uint8_t>(currentClass_)});
    return true;
}

bool CounterSet::RemoveMarkNear(PointF point, double tolerance)
{
    // Scanning from the back removes the newest mark in reach. Only that one mark goes, even when
    // several are within tolerance.
    for (std::size_t i = marks_.size(); i-- > 0;) {
        if (Distance(marks_[i].point, point) <= tolerance) {
            marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

std::array<int, kCounterClasses> CounterSet::Counts() const
{
    std::array<int, kCounterClasses> counts {};
    for (const CountMark& mark : marks_)
        ++counts[mark.classIndex];
    return counts;
}

std::array<float, kCounterClasses> CounterSet::Shares() const
{
    std::array<float, kCounterClasses> shares {};
    const auto counts = Counts();
    // With no marks, all shares stay 0 instead of dividing by zero.
    if (marks_.empty())
        return shares;
    // Counts {3, 1, 0, 0, 0} over 4 marks give shares 0.75, 0.25, 0, 0, 0.
    for (std::size_t i = 0; i < shares.size(); ++i)
        shares[i] = static_cast<float>(
            static_cast<double>(counts[i]) / static_cast<double>(marks_.size()));
    return shares;
}

std::optional<CounterSet> CounterSet::FromParts(
    std::array<std::string, kCounterClasses> names, std::vector<CountMark> marks, int currentClass)
{
    // Unlike SetNames, an over-long name here rejects the whole set instead of being cut.
    if (currentClass < 0 || currentClass >= kCounterClasses || marks.size() > kMaxMarks)
        return std::nullopt;
    for (const std::string& name : names)
        if (name.size() > kMaxCounterName)
            return std::nullopt;
    for (const CountMark& mark : marks)
        if (mark.classIndex >= kCounterClasses || !InRange(mark.point))
            return std::nullopt;
    CounterSet set;
    set.names_ = std::move(names);
    set.marks_ = std::move(marks);
    set.currentClass_ = currentClass;
    return set;
}

} // namespace measure
