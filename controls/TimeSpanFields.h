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
    // come from the maximum alone; the minimum is kept but not enforced.
    void SetRange(std::uint32_t minimum, std::uint32_t maximum);
    std::uint32_t Minimum() const { return minimum_; }
    std::uint32_t Maximum() const { return maximum_; }
    Limits FieldLimits(int field) const { return limits_[field]; }

    // Lowers the value to the maximum, splits it and lowers each field to its limit.
    void SetValue(std::uint32_t value);
    // Composes the fields, stores and returns the value.
    std::uint32_t GetValue();
    std::uint32_t Value() const { return value_; }
    std::uint32_t FieldValue(int field) const { return fields_[field]; }

    // A spin step on `field`, whose edit shows `shown`. Returns whether the step was
    // taken (the parent is then told); a down step below 0 is not taken. An up step
    // that meets a limit leaves the fields as they are but still counts as taken.
    bool StepUp(int field, std::uint32_t shown);
    bool StepDown(int field, std::uint32_t shown);

    // The user typed `typed` into `field` and left it: the maximum caps the composed
    // value, and a span of zero becomes one unit of the lowest field.
    void ApplyTyped(int field, std::uint64_t typed);

    // Composition in 64 bits: the fields' limits allow spans above 2^32 units.
    std::uint64_t Compose(const std::array<std::uint32_t, 4>& fields) const;
    std::array<std::uint32_t, 4> Split(std::uint32_t value) const;

private:
    void FloorToOneUnit(std::array<std::uint32_t, 4>& fields) const;
    bool AllZero(const std::array<std::uint32_t, 4>& fields) const;
    bool StepUpMillisecondEntry(int field, std::uint32_t next, std::array<std::uint32_t, 4>& f,
        const std::array<std::uint32_t, 4>& top) const;
    bool StepUpMicrosecondEntry(int field, std::uint32_t shown, std::array<std::uint32_t, 4>& f,
        const std::array<std::uint32_t, 4>& top) const;

    Unit unit_;
    std::uint32_t value_ = 1;
    std::uint32_t maximum_ = 200;
    std::uint32_t minimum_ = 1;
    std::array<std::uint32_t, 4> fields_ {};
    std::array<Limits, 4> limits_ {};
};
