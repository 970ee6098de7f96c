// Whole-number field rules: zero stripping, range check, restoring the last valid value.
#include "controls/NumberEditValidator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = NumberEditValidator::Action;
using Caret = NumberEditValidator::Caret;

// rewrite and caret are checked only when action is Rewrite; lastValid is what LastValid reports
// after the step, and -1 follows an empty field.
struct Step
{
    std::string text;
    Action action;
    std::string rewrite; // for Rewrite
    Caret caret;
    int lastValid;
};

struct Script
{
    const char* name;
    int minimum;
    int maximum;
    std::vector<Step> steps;
};

// Steps run in order on one validator per script, because each verdict depends on the last valid
// value that the earlier steps left.
TEST(NumberEditValidator, TypingScripts)
{
    // Examples: 2500 is above 800, so the field goes back to 250. With 1..800 an empty field
    // leaves -1, so a refused 0 is rewritten to empty text. 007 becomes 7 but the last valid value
    // stays 0, since the stripped text is only proposed. 12x is accepted as 12 because parsing
    // stops at the x.
    const std::vector<Script> scripts = {
        {"third digit accepted, fourth reverts", 1, 800,
            {
                {"25", Action::Accept, "", Caret::End, 25},
                {"250", Action::Accept, "", Caret::End, 250},
                {"2500", Action::Rewrite, "250", Caret::End, 250},
            }},
        {"emptied field refuses zero and stays empty", 1, 800,
            {
                {"", Action::None, "", Caret::End, -1},
                {"0", Action::Rewrite, "", Caret::End, -1},
                {"", Action::None, "", Caret::End, -1},
                {"9", Action::Accept, "", Caret::End, 9},
            }},
        {"double zero collapses with the caret at the start", 0, 255,
            {
                {"", Action::None, "", Caret::End, -1},
                {"0", Action::Accept, "", Caret::End, 0},
                {"00", Action::Rewrite, "0", Caret::Start, 0},
            }},
        {"leading zeros and odd text set by code", 0, 1000,
            {
                {"007", Action::Rewrite, "7", Caret::Start, 0},
                {"000", Action::Rewrite, "0", Caret::Start, 0},
                {"-5", Action::Rewrite, "5", Caret::Start, 0},
                {"ab", Action::Rewrite, "0", Caret::Start, 0},
                {"12x", Action::Accept, "", Caret::End, 12},
            }},
        {"huge numbers are simply out of range", 1, 10000,
            {
                {"99999999999999999999", Action::Rewrite, "1", Caret::End, 1},
            }},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        NumberEditValidator validator;
        validator.SetRange(script.minimum, script.maximum);
        for (const Step& step : script.steps) {
            SCOPED_TRACE(step.text);
            // The verdict carries the action and, for a rewrite, the text and the caret position
            // to show.
            const NumberEditValidator::Verdict verdict = validator.Validate(step.text);
            EXPECT_EQ(verdict.action, step.action);
            if (step.action == Action::Rewrite) {
                EXPECT_EQ(verdict.text, step.rewrite);
                EXPECT_EQ(verdict.caret, step.caret);
            }
            EXPECT_EQ(validator.LastValid(), step.lastValid);
        }
    }
}

TEST(NumberEditValidator, SetRangeMakesTheMinimumTheLastValidValue)
{
    NumberEditValidator validator;
    validator.SetRange(1, 10000);
    // Nothing has been accepted yet, so the out-of-range 20000 falls back to the minimum that
    // SetRange recorded.
    const auto verdict = validator.Validate("20000");
    EXPECT_EQ(verdict.action, Action::Rewrite);
    EXPECT_EQ(verdict.text, "1");
}

// An inverted range accepts nothing; the write-back must not be refused forever.
TEST(NumberEditValidator, InvertedRangeEndsTheWriteBack)
{
    NumberEditValidator validator;
    validator.SetRange(0, 100);
    ASSERT_EQ(validator.Validate("42").action, Action::Accept);
    // Setting a range that accepts nothing keeps 42 rather than taking 10 as the last valid value.
    validator.SetRange(10, 5);
    EXPECT_EQ(validator.LastValid(), 42);

    std::string shown = "7";
    int rounds = 0;
    // Each rewrite is fed back as the shown text, as a field would after writing it. 7 is refused
    // and rewritten to 42, which must then stop drawing rewrites within two rounds.
    for (auto verdict = validator.Validate(shown); verdict.action == Action::Rewrite;
         verdict = validator.Validate(shown)) {
        shown = verdict.text;
        ASSERT_LT(++rounds, 3) << "write-back does not settle";
    }
    EXPECT_EQ(shown, "42");
}

TEST(NumberEditValidator, ParsesLikeAtol)
{
    // Leading blanks and one sign are taken, parsing stops at the first other character, no digits
    // give 0, and values beyond int are clamped to 2147483647 and -2147483648.
    const std::vector<std::pair<std::string, long long>> cases
        = {{"", 0}, {"  42", 42}, {"+7", 7}, {"-3x", -3}, {"12 34", 12}, {"x1", 0},
            {"99999999999", 2147483647}, {"-99999999999", -2147483648LL}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(NumberEditValidator::ParseNumber(text), value) << text;
}

} // namespace
