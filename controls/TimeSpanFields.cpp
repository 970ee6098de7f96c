// Field arithmetic of the time-span entries.
#include "controls/TimeSpanFields.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint32_t kMsPerMinute = 60'000;
constexpr std::uint32_t kUsPerMinute = 60'000'000;

} // namespace

TimeSpanFields::TimeSpanFields(Unit unit)
    : unit_(unit)
{
    fields_ = {0, 0, 1, 0};
    limits_ = {Limits {0, 0}, Limits {0, 0}, Limits {1, 200}, Limits {1, 10}};
}

void TimeSpanFields::SetRange(std::uint32_t minimum, std::uint32_t maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    // A field minimum taken from the range would make the edit put back a number the
    // fields do not hold wherever the fields above can vary (a whole number of seconds
    // would show one unit more), so those fields start at 0 and the range's minimum is
    // not enforced there. Under one second the milliseconds are the only field that can
    // be set, so there the field's limits are the range itself (at least one unit).
    if (unit_ == Unit::Milliseconds) {
        limits_[Minutes] = {0, maximum / kMsPerMinute};
        const std::uint32_t secondsMax = maximum / kMsPerMinute > 0 ? 59 : (maximum / 1000) % 60;
        limits_[Seconds] = {0, secondsMax};
        if (secondsMax > 0) {
            limits_[Millis] = {0, 999};
        } else {
            const std::uint32_t millisMax = std::max(maximum % 1000, 1u);
            // An inverted range would leave the field no number; the maximum wins.
            limits_[Millis] = {std::min(std::max(minimum % 1000, 1u), millisMax), millisMax};
        }
        limits_[Micros] = {0, 0};
        return;
    }
    limits_[Minutes] = {0, maximum / kUsPerMinute};
    const std::uint32_t secondsMax = maximum / kUsPerMinute > 0 ? 59 : (maximum / 1'000'000) % 60;
    limits_[Seconds] = {0, secondsMax};
    const std::uint32_t millisMax = secondsMax > 0 ? 999 : std::max((maximum / 1000) % 1000, 1u);
    limits_[Millis] = {0, millisMax};
    // The milliseconds maximum is at least 1, so the microseconds always span 0..999.
    limits_[Micros] = Limits {0, 999};
}

std::uint64_t TimeSpanFields::Compose(const std::array<std::uint32_t, 4>& f) const
{
    const std::uint64_t millis = (std::uint64_t {f[Minutes]} * 60 + f[Seconds]) * 1000 + f[Millis];
    return unit_ == Unit::Milliseconds ? millis : millis * 1000 + f[Micros];
}

std::array<std::uint32_t, 4> TimeSpanFields::Split(std::uint32_t v) const
{
    if (unit_ == Unit::Milliseconds)
        return {v / kMsPerMinute, (v / 1000) % 60, v % 1000, 0};
    return {v / kUsPerMinute, (v / 1'000'000) % 60, (v / 1000) % 1000, v % 1000};
}

void TimeSpanFields::SetValue(std::uint32_t value)
{
    std::array<std::uint32_t, 4> split = Split(std::min(value, maximum_));
    for (int field = 0; field < FieldCount(); ++field)
        split[field] = std::min(split[field], limits_[field].maximum);
    HoldLowestField(split, false);
    fields_ = split;
    value_ = static_cast<std::uint32_t>(Compose(split));
}

std::uint32_t TimeSpanFields::GetValue()
{
    const std::uint64_t composed = Compose(fields_);
    value_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(composed, std::numeric_limits<std::uint32_t>::max()));
    return value_;
}

void TimeSpanFields::HoldLowestField(std::array<std::uint32_t, 4>& f, bool oneUnit) const
{
    const int lowest = FieldCount() - 1;
    if (!std::all_of(f.begin(), f.begin() + lowest, [](std::uint32_t x) { return x == 0; }))
        return;
    const std::uint32_t floor = std::max(limits_[lowest].minimum, oneUnit ? 1u : 0u);
    f[lowest] = std::max(f[lowest], floor);
}

bool TimeSpanFields::StepDown(int field, std::uint32_t shown)
{
    if (field < 0 || field >= FieldCount())
        return false;
    const std::uint32_t step = (unit_ == Unit::Microseconds && field == Micros) ? 100 : 1;
    if (shown < step)
        return false;
    std::array<std::uint32_t, 4> f = fields_;
    f[field] = shown - step;
    HoldLowestField(f, true);
    SetValue(static_cast<std::uint32_t>(std::min<std::uint64_t>(Compose(f), maximum_)));
    return true;
}

bool TimeSpanFields::StepUp(int field, std::uint32_t shown)
{
    if (field < 0 || field >= FieldCount())
        return false;
    std::array<std::uint32_t, 4> f = fields_;
    if (unit_ == Unit::Microseconds && field == Micros)
        StepUpMicroseconds(shown, f);
    else
        StepUpField(field, std::uint64_t {shown} + 1, f);
    SetValue(static_cast<std::uint32_t>(std::min<std::uint64_t>(Compose(f), maximum_)));
    return true;
}

void TimeSpanFields::StepUpField(
    int field, std::uint64_t next, std::array<std::uint32_t, 4>& f) const
{
    const std::array<std::uint32_t, 4> top = Split(maximum_);
    // While the fields above match the maximum's own, this one stops at the maximum's;
    // otherwise it runs to its limit. A field at its top stays there: there is no carry.
    bool onTop = true;
    for (int above = 0; above < field; ++above)
        onTop = onTop && f[above] == top[above];
    if (next > (onTop ? top[field] : limits_[field].maximum))
        return;
    f[field] = static_cast<std::uint32_t>(next);
    if (!onTop || next < top[field])
        return;
    // The span now starts like the maximum, so the lower fields must not pass the
    // maximum's: the first lower field above the maximum's own is cleared with all below
    // it, an equal one hands the check on. The microsecond entry's minutes and seconds
    // compare down to the milliseconds only and clear the microseconds once there.
    const int lastCompared
        = (unit_ == Unit::Microseconds && field < Millis) ? Millis : FieldCount() - 1;
    for (int lower = field + 1; lower < FieldCount(); ++lower) {
        if (lower <= lastCompared && f[lower] < top[lower])
            return;
        if (lower > lastCompared || f[lower] > top[lower]) {
            std::fill(f.begin() + lower, f.begin() + FieldCount(), 0u);
            return;
        }
    }
}

// The microseconds step by 100 and fall back when the step would pass the maximum.
void TimeSpanFields::StepUpMicroseconds(std::uint32_t shown, std::array<std::uint32_t, 4>& f) const
{
    std::uint32_t before = 0;
    if (std::uint64_t {shown} + 100 <= limits_[Micros].maximum) {
        before = f[Micros];
        f[Micros] = shown + 100;
    }
    if (Compose(f) > maximum_)
        f[Micros] = before;
}

void TimeSpanFields::ApplyTyped(int field, std::uint64_t typed)
{
    if (field < 0 || field >= FieldCount())
        return;
    std::array<std::uint32_t, 4> f = fields_;
    // A typed number beyond 32 bits is above every maximum; cap it before storing.
    f[field] = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(typed, std::numeric_limits<std::uint32_t>::max()));
    if (typed > std::numeric_limits<std::uint32_t>::max() || Compose(f) > maximum_) {
        SetValue(maximum_);
        return;
    }
    HoldLowestField(f, true);
    fields_ = f;
    value_ = static_cast<std::uint32_t>(Compose(f));
}
