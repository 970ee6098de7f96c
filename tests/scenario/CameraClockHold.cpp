// The hold on the simulated camera's clock.
#include "CameraClockHold.h"

namespace scenario {

CameraClockHold::CameraClockHold()
{
    ++holds_;
}

CameraClockHold::~CameraClockHold()
{
    --holds_;
}

bool CameraClockHold::Held()
{
    return holds_ > 0;
}

} // namespace scenario
