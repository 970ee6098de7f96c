// The rules of a whole-number field: leading zeros dropped while typing, the range
// check, and the text put back when a typed number leaves the range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class NumberEditValidator
{
public:
    enum class Action
    {
        None, // empty text, or nothing to change
        Accept, // a number inside the range: the parent hears of it
        Rewrite, // the field must show `text` instead
    };
    enum class Caret
    {
        Start,
        End
    };
    struct Verdict
    {
        Action action = Action::None;
        std::string text; // for Rewrite
        Caret caret = Caret::End; // for Rewrite
    };

    // Stores the range; the last valid value becomes the minimum. A minimum above the
    // maximum is an empty range that accepts nothing: the last valid value is kept,
    // since the minimum would itself be refused and every write-back would be refused
    // again.
    void SetRange(int minimum, int maximum);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }

    // -1 when the field holds no valid value (it was emptied).
    int LastValid() const { return lastValid_; }

    // Judges a new text of the field. A Rewrite never asks for the text the field
    // already shows, so writing the verdict back always ends.
    Verdict Validate(std::string_view text);

    // The decimal value of a text as the C library's atol reads it (leading blanks, a
    // sign, digits up to the first other character), saturated to the int range.
    static std::int64_t ParseNumber(std::string_view text);

private:
    int minimum_ = 0;
    int maximum_ = 100;
    int lastValid_ = 0;
};
