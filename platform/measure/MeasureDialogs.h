// The questions the measuring tools ask the user (the known length of a calibration
// line, the decimal places, an annotation's text) and the calibration table window,
// behind an interface so that tests can answer them.
#pragma once

#include "platform/measure/Calibration.h"

#include <string>

class QWidget;

namespace measure {

struct CalibrationAnswer
{
    std::string name;
    double knownLength = 0.0; // in the unit below
    std::string unitName;
};

class MeasurePrompts
{
public:
    virtual ~MeasurePrompts() = default;
    // What the line of `pixels` picture pixels measures; false when cancelled.
    virtual bool AskCalibration(
        double pixels, const CalibrationTable& table, CalibrationAnswer& answer)
        = 0;
    virtual bool AskDecimals(int current, int& decimals) = 0;
    virtual bool AskAnnotation(std::string& text) = 0;
    // Lets the user choose the current calibration and delete entries; true when the
    // table was changed.
    virtual bool EditCalibrationTable(CalibrationTable& table) = 0;
};

// The prompts as modal Qt dialogs over `parent`.
class DialogPrompts : public MeasurePrompts
{
public:
    explicit DialogPrompts(QWidget* parent = nullptr)
        : parent_(parent)
    { }
    void SetParent(QWidget* parent) { parent_ = parent; }

    bool AskCalibration(
        double pixels, const CalibrationTable& table, CalibrationAnswer& answer) override;
    bool AskDecimals(int current, int& decimals) override;
    bool AskAnnotation(std::string& text) override;
    bool EditCalibrationTable(CalibrationTable& table) override;

private:
    QWidget* parent_;
};

} // namespace measure
