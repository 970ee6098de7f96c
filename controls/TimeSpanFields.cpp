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
    // The entry enforces the maximum and a floor of one lowest unit, never the minimum:
    // a field minimum taken from the range would make the edit put back a number the
    // fields do not hold (a whole number of seconds would show one unit more). So every
    // field starts at 0, except the lowest when it is the only field that can be set.
    if (unit_ == Unit::Milliseconds) {
        limits_[Minutes] = {0, maximum / kMsPerMinute};
        const std::uint32_t secondsMax = maximum / kMsPerMinute > 0 ? 59 : (maximum / 1000) % 60;
        limits_[Seconds] = {0, secondsMax};
        limits_[Millis]
            = secondsMax > 0 ? Limits {0, 999} : Limits {1, std::max(maximum % 1000, 1u)};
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
    value = std::min(value, maximum_);
    value_ = value;
    std::array<std::uint32_t, 4> split = Split(value);
    for (int field = 0; field < FieldCount(); ++field)
        split[field] = std::min(split[field], limits_[field].maximum);
    fields_ = split;
}

std::uint32_t TimeSpanFields::GetValue()
{
    const std::uint64_t composed = Compose(fields_);
    value_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(composed, std::numeric_limits<std::uint32_t>::max()));
    return value_;
}

bool TimeSpanFields::AllZero(const std::array<std::uint32_t, 4>& f) const
{
    return std::all_of(f.begin(), f.begin() + FieldCount(), [](std::uint32_t x) { return x == 0; });
}

void TimeSpanFields::FloorToOneUnit(std::array<std::uint32_t, 4>& f) const
{
    if (AllZero(f))
        f[FieldCount() - 1] = 1;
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
    FloorToOneUnit(f);
    SetValue(static_cast<std::uint32_t>(std::min<std::uint64_t>(Compose(f), maximum_)));
    return true;
}

bool TimeSpanFields::StepUp(int field, std::uint32_t shown)
{
    if (field < 0 || field >= FieldCount())
        return false;
    std::array<std::uint32_t, 4> f = fields_;
    const std::array<std::uint32_t, 4> top = Split(maximum_);
    if (unit_ == Unit::Milliseconds)
        StepUpMillisecondEntry(field, shown + 1, f, top);
    else
        StepUpMicrosecondEntry(field, shown, f, top);
    SetValue(static_cast<std::uint32_t>(std::min<std::uint64_t>(Compose(f), maximum_)));
    return true;
}

bool TimeSpanFields::StepUpMillisecondEntry(int field, std::uint32_t n,
    std::array<std::uint32_t, 4>& f, const std::array<std::uint32_t, 4>& top) const
{
    switch (field) {
    case Minutes:
        if (n > top[Minutes])
            return false;
        f[Minutes] = n;
        if (n == top[Minutes]) {
            if (f[Seconds] > top[Seconds]) {
                f[Seconds] = 0;
                f[Millis] = 0;
            } else if (f[Seconds] == top[Seconds] && f[Millis] > top[Millis]) {
                f[Millis] = 0;
            }
        }
        return true;
    case Seconds:
        if (f[Minutes] == top[Minutes]) {
            if (n > top[Seconds])
                return false;
            f[Seconds] = n;
            if (n == top[Seconds] && f[Millis] > top[Millis])
                f[Millis] = 0;
            return true;
        }
        if (n > limits_[Seconds].maximum)
            return false;
        f[Seconds] = n;
        return true;
    default: {
        const bool atTop = f[Minutes] == top[Minutes] && f[Seconds] == top[Seconds];
        if (n > (atTop ? top[Millis] : limits_[Millis].maximum))
            return false;
        f[Millis] = n;
        return true;
    }
    }
}

bool TimeSpanFields::StepUpMicrosecondEntry(int field, std::uint32_t shown,
    std::array<std::uint32_t, 4>& f, const std::array<std::uint32_t, 4>& top) const
{
    const std::uint32_t n = shown + 1;
    switch (field) {
    case Minutes:
        if (n > top[Minutes])
            return false;
        f[Minutes] = n;
        if (n == top[Minutes]) {
            if (f[Seconds] > top[Seconds]) {
                f[Seconds] = f[Millis] = f[Micros] = 0;
            } else if (f[Seconds] == top[Seconds]) {
                if (f[Millis] > top[Millis])
                    f[Millis] = f[Micros] = 0;
                else if (f[Millis] == top[Millis])
                    f[Micros] = 0;
            }
        }
        return true;
    case Seconds:
        if (f[Minutes] == top[Minutes]) {
            if (n > top[Seconds])
                return false;
            f[Seconds] = n;
            if (n == top[Seconds]) {
                if (f[Millis] > top[Millis])
                    f[Millis] = f[Micros] = 0;
                else if (f[Millis] == top[Millis])
                    f[Micros] = 0;
            }
            return true;
        }
        if (n > limits_[Seconds].maximum)
            return false;
        f[Seconds] = n;
        return true;
    case Millis:
        if (f[Minutes] == top[Minutes] && f[Seconds] == top[Seconds]) {
            if (n > top[Millis])
                return false;
            f[Millis] = n;
            if (n == top[Millis] && f[Micros] > top[Micros])
                f[Micros] = 0;
            return true;
        }
        if (n > limits_[Millis].maximum)
            return false;
        f[Millis] = n;
        return true;
    default: {
        std::uint32_t before = 0;
        if (shown + 100 <= limits_[Micros].maximum) {
            before = f[Micros];
            f[Micros] = shown + 100;
        }
        if (Compose(f) > maximum_)
            f[Micros] = before;
        return true;
    }
    }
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
    FloorToOneUnit(f);
    fields_ = f;
    value_ = static_cast<std::uint32_t>(Compose(f));
}
