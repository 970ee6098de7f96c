// The fluorescence wizard's course apart from its window: which guide step runs, which
// buttons a user may press, when the speed-up resolution is on, and the guide text shown
// after a step.
#pragma once

#include <cstdint>
#include <string>

namespace camera {

class FluoGuideMachine
{
public:
    struct Buttons
    {
        bool imaging = true;
        bool optimize = false;
        bool speedUp = false; // the check box and its label
        friend bool operator==(const Buttons&, const Buttons&) = default;
    };

    // What the end of a step asks of the wizard.
    enum class Done
    {
        Nothing, // no step was asked for yet
        AfterImaging, // read the values, show them, the histogram panel reloads
        AfterOptimize, // speed-up off, read the values, show them
    };

    // The speed-up resolution is offered only by the sensor that has one.
    explicit FluoGuideMachine(bool speedUpOffered);

    // Imaging: true when the speed-up resolution is to be switched on first.
    bool StartImaging(bool speedUpChecked);
    void StartOptimize();
    // The manager's notice; a repeated notice repeats the same handling.
    Done GuideDone();
    // Finish switches speed-up off.
    void Finish() { speedUpOn_ = false; }

    int Step() const { return step_; }
    // A step was asked for and its notice has not come.
    bool StepRunning() const { return running_; }
    // The wizard turned the speed-up resolution on and has not turned it off yet.
    bool SpeedUpOn() const { return speedUpOn_; }
    Buttons GetButtons() const { return buttons_; }

private:
    int step_ = 0;
    bool running_ = false;
    bool speedUpOn_ = false;
    Buttons buttons_;
};

// "\r\n\r\n<caption>\r\n<exposure label><seconds, 2 decimals>S\r\n<gain label><dB, 3
// decimals>dB" with the gain in 0.0351 dB steps above 6 dB.
std::string FluoGuideText(const std::string& caption, const std::string& exposureLabel,
    std::uint32_t exposureUs, const std::string& gainLabel, int analogGain);

} // namespace camera
