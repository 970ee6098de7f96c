// Holds the simulated camera's clock still while the scenario looks at a moment of a camera's
// run: rounds go on handling the program's events, but the camera makes no frame and its
// clock stands, so what the program shows between two steps of a run (the countdown between
// the frames of a sequence) stays until the scenario has seen it, however long the machine
// takes to show it. Without the hold, every round moves the camera on by a frame or a
// second, and a run on the camera's clock can pass a step before a busy machine shows it.
//
// UI thread only; holds may nest.
#pragma once

namespace scenario {

class CameraClockHold
{
public:
    CameraClockHold();
    ~CameraClockHold();
    CameraClockHold(const CameraClockHold&) = delete;
    CameraClockHold& operator=(const CameraClockHold&) = delete;

    // Whether any hold lives (Round asks).
    static bool Held();

private:
    static inline int holds_ = 0;
};

} // namespace scenario
