// The exposure panel's arithmetic and enabling rules.
#include "camera/ExposureRules.h"

#include <algorithm>
#include <cstdio>

namespace camera {

namespace {

// Formats one double with a printf pattern into a 48-byte buffer; snprintf truncates longer text
// instead of writing past it, so the result holds at most 47 characters.
std::string Format(const char* format, double value)
{
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Decimal(int value)
{
    return std::to_string(value);
}

// Model 4 and the two-step exposure models are the ones whose gain label gets "(dB)"; GainLabel
// strips the parenthesis for every other model.
bool ShowsDecibels(int modelCode)
{
    return modelCode == 4 || IsTwoStepExposureModel(modelCode);
}

// A range whose maximum is below its minimum would make a slider's position meaningless.
Range Ordered(int minimum, int maximum)
{
    return {minimum, std::max(minimum, maximum)};
}

} // namespace

// The checks run in order: gain family 2 wins over model 4, and model 4 wins over families 1 and
// 3. For example, family 2 at position 100 gives AnalogGain with "9.510dB" (100 x 0.0351 + 6), and
// family 1 with a two-step model at position 20 gives "6.0dB" (20 x 0.3). Any other family returns
// the empty None result.
GainShown GainOfPosition(int gainFamily, int modelCode, int position)
{
    if (gainFamily == 2)
        return {GainSetter::AnalogGain, Format("%.3fdB", double(position) * 0.0351 + 6.0)};
    if (modelCode == 4)
        return {GainSetter::GainValue, Decimal(position)};
    if (gainFamily == 1) {
        if (IsTwoStepExposureModel(modelCode))
            return {GainSetter::AnalogGain, Format("%.1fdB", double(float(position) * 0.3f))};
        return {GainSetter::AnalogGain, Decimal(position)};
    }
    if (gainFamily == 3)
        return {GainSetter::AnalogGain, Decimal(position)};
    return {};
}

std::string GainLabel(const std::string& label, int modelCode)
{
    // "(dB)" is added only when the label has no "(" yet, so a repeated call leaves "Gain(dB)"
    // unchanged. For other models everything from the first "(" on is cut, so "Gain(dB)" becomes
    // "Gain".
    if (ShowsDecibels(modelCode))
        return label.find('(') == std::string::npos ? label + "(dB)" : label;
    const std::size_t open = label.find('(');
    return open == std::string::npos ? label : label.substr(0, open);
}

ExposureRanges RangesOf(const ExposureRangeInput& in)
{
    ExposureRanges out;
    // While the camera is stopped, every range takes fixed presets and the input's other fields
    // are ignored. updateShown stays false, so the Update button is not offered.
    if (!in.running) {
        out.slider = {1, 10000};
        out.entryMin = 1;
        out.entryMax = 10000;
        out.gain = {1, 10000};
        out.target = {1, 1000};
        return out;
    }
    if (in.longExposure) {
        out.slider = Ordered(in.longExpMin, in.longExpMax);
        // The entry counts microseconds; the manager's times are milliseconds.
        out.entryMin = std::uint32_t(std::max(in.longExpMinMs, 0)) * 1000u;
        // Both bounds are clamped at zero before scaling, and the maximum is raised to the
        // minimum. So a 500 ms minimum with a 200 ms maximum gives an entry range of 500000 to
        // 500000 us.
        out.entryMax = std::max(out.entryMin, std::uint32_t(std::max(in.longExpMaxMs, 0)) * 1000u);
        out.updateShown = true;
    } else {
        const int sliderMax = ExposureSliderMax(in.scale);
        out.slider = {1, sliderMax};
        out.entryMin = 1;
        // In rows, the entry's top is the camera's cap, kept at 1 or more. Otherwise it is the
        // slider maximum read as milliseconds, so a slider maximum of 250 gives 250000 us.
        out.entryMax = in.scale.inRows ? std::max<std::uint32_t>(ExposureCapUs(in.scale), 1)
                                       : std::uint32_t(sliderMax) * 1000u;
    }
    // The gain range follows the same family order as GainOfPosition: family 2 or model 4 take the
    // manager's gain bounds, and families 1 and 3 take the analog ones.
    if (in.scale.gainFamily == 2 || in.scale.modelCode == 4)
        out.gain = Ordered(in.gainMin, in.gainMax);
    else if (in.scale.gainFamily == 1 || in.scale.gainFamily == 3)
        out.gain = Ordered(in.analogGainMin, in.analogGainMax);
    else
        out.gain = {1, 10000};
    out.target = Ordered(in.aeTargetMin, in.aeTargetMax);
    return out;
}

std::uint32_t ExposureAfterLongExposureUs(const ExposureScale& scale, int longTimeMs)
{
    // Negative times count as zero. The product is taken in 64 bits so a large millisecond value
    // cannot wrap before the cap applies; 5000 ms with a 2000000 us cap gives 2000000.
    const std::uint64_t wanted = std::uint64_t(std::max(longTimeMs, 0)) * 1000u;
    return std::uint32_t(std::min<std::uint64_t>(wanted, ExposureCapUs(scale)));
}

// Auto exposure or a lock disables manual gain, exposure and long exposure, and enables target and
// lock. Gain and long exposure also need the camera to have them.
AeEnabling AeEnablingOf(bool autoOrLocked, bool hasGain, bool hasLongExposure)
{
    AeEnabling out;
    out.gain = hasGain && !autoOrLocked;
    out.exposure = !autoOrLocked;
    out.targetAndLock = autoOrLocked;
    out.longExposure = hasLongExposure && !autoOrLocked;
    return out;
}

std::string UpdateCaption(const std::string& caption, bool pending)
{
    // A "?" anywhere in the caption counts as the mark. Adding it is idempotent, and removing it
    // drops the last character, so "Update?" becomes "Update" and an unmarked caption comes back
    // unchanged.
    const bool marked = caption.find('?') != std::string::npos;
    if (pending)
        return marked ? caption : caption + "?";
    return marked && !caption.empty() ? caption.substr(0, caption.size() - 1) : caption;
}

} // namespace camera
