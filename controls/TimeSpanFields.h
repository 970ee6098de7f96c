// The arithmetic of the time-span entries: a span kept as separate fields
// (minutes : seconds : milliseconds [: microseconds]), their limits from the range,
// the spin-button rules and the apply-on-focus-loss rule.
#pragma once

#include <array>
#include <cstdint>

class TimeSpanFields
{
public:
    enum class Unit
    {
        Milliseconds, // three fields
        Microseconds, // four fields
    };
    enum Field
    {
        Minutes = 0,
        Seconds = 1,
        Millis = 2,
        Micros = 3,
    };
    struct Limits
    {
        std::uint32_t minimum;
        std::uint32_t maximum;
        bool operator==(const Limits&) const = default;
    };

    explicit TimeSpanFields(Unit unit);

    Unit GetUnit() const { return unit_; }
    int FieldCount() const { return unit_ == Unit::Milliseconds ? 3 : 4; }

    // The range in the entry's unit and the per-field limits derived from it. The limits
    // come from the maximum, and from the minimum only where the milliseconds are the
    // one field that can be set (a millisecond range below one second).
    void SetRange(std::uint32_t minimum, std::uint32_t maximum);
    std::uint32_t Minimum() const { return minimum_; }
    std::uint32_t Maximum() const { return maximum_; }
    Limits FieldLimits(int field) const { return limits_[field]; }

    // Lowers the value to the maximum, splits it, lowers each field to its limit and
    // raises a lone lowest field to its minimum.
    void SetValue(std::uint32_t value);
    // Composes the fields, stores and returns the value.
    std::uint32_t GetValue();
    std::uint32_t Value() const { return value_; }
    std::uint32_t FieldValue(int field) const { return fields_[field]; }

    // A spin step on `field`, whose edit shows `shown`. Returns whether the step was
    // taken (the parent is then told); a down step below 0 is not taken. A step that
    // meets a limit leaves the fields as they are but still counts as taken.
    bool StepUp(int field, std::uint32_t shown);
    bool StepDown(int field, std::uint32_t shown);

    // The user typed `typed` into `field` and left it: the maximum caps the composed
    // value, and a lone lowest field keeps its minimum (a span of zero becomes one unit).
    void ApplyTyped(int field, std::uint64_t typed);

    // Composition in 64 bits: the fields' limits allow spans above 2^32 units.
    std::uint64_t Compose(const std::array<std::uint32_t, 4>& fields) const;
    std::array<std::uint32_t, 4> Split(std::uint32_t value) const;

private:
    // While every field above it is 0 the lowest field stays at its minimum or above,
    // and at one unit or above when `oneUnit`: its minimum is above 0 only where it is
    // the one field the range lets the user set.
    void HoldLowestField(std::array<std::uint32_t, 4>& fields, bool oneUnit) const;
    void StepUpField(int field, std::uint64_t next, std::array<std::uint32_t, 4>& f) const;
    void StepUpMicroseconds(std::uint32_t shown, std::array<std::uint32_t, 4>& f) const;

    Unit unit_;
    std::uint32_t value_ = 1;
    std::uint32_t maximum_ = 200;
    std::uint32_t minimum_ = 1;
    std::array<std::uint32_t, 4> fields_ {};
    std::array<Limits, 4> limits_ {};
};
