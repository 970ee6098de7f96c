// The fluorescence wizard's course.
#include "camera/FluoGuideMachine.h"

#include <cstdio>

namespace camera {

FluoGuideMachine::FluoGuideMachine(bool speedUpOffered)
{
    // Only the speed-up flag is set here; imaging starts enabled and optimize disabled from the
    // Buttons defaults.
    buttons_.speedUp = speedUpOffered;
}

bool FluoGuideMachine::StartImaging(bool speedUpChecked)
{
    step_ = 1;
    running_ = true;
    // The speed-up choice is made once, before the first step.
    buttons_ = {false, false, false};
    // speedUpOn_ is only ever raised here, so an unchecked box on a later imaging step leaves an
    // earlier on state in place.
    if (speedUpChecked)
        speedUpOn_ = true;
    return speedUpChecked;
}

void FluoGuideMachine::StartOptimize()
{
    step_ = 2;
    running_ = true;
    buttons_.imaging = buttons_.optimize = false;
}

FluoGuideMachine::Done FluoGuideMachine::GuideDone()
{
    running_ = false;
    // Before any start, step_ is 0 and only running_ changes. After imaging, both steps may be
    // pressed again; after optimize, only imaging may, and speed-up counts as off.
    switch (step_) {
    case 1:
        buttons_.imaging = buttons_.optimize = true;
        return Done::AfterImaging;
    case 2:
        speedUpOn_ = false;
        buttons_.imaging = true;
        buttons_.optimize = false;
        return Done::AfterOptimize;
    default:
        return Done::Nothing;
    }
}

std::string FluoGuideText(const std::string& caption, const std::string& exposureLabel,
    std::uint32_t exposureUs, const std::string& gainLabel, int analogGain)
{
    char values[160];
    std::snprintf(values, sizeof values, "\r\n%s%.2fS\r\n%s%.3fdB", exposureLabel.c_str(),
        double(exposureUs) * 0.000001, gainLabel.c_str(), double(analogGain) * 0.0351 + 6.0);
    return "\r\n\r\n" + caption + values;
}

} // namespace camera
