// Shared pieces of the facade tests: scripted answers to the tools' questions, a temporary
// data folder and a count of a window's paints.
#pragma once

#include "platform/measure/MeasureDialogs.h"
#include "platform/measure/VlMeasure.h"

#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

class ScriptedPrompts : public measure::MeasurePrompts
{
public:
    std::deque<std::optional<measure::CalibrationAnswer>> calibrations;
    std::deque<std::optional<int>> decimals;
    std::deque<std::optional<std::string>> annotations;
    std::function<bool(measure::CalibrationTable&)> tableEditor;
    double lastCalibrationPixels = 0;

    bool AskCalibration(double pixels, const measure::CalibrationTable&,
        measure::CalibrationAnswer& answer) override
    {
        lastCalibrationPixels = pixels;
        return Take(calibrations, answer);
    }
    bool AskDecimals(int, int& value) override { return Take(decimals, value); }
    bool AskAnnotation(std::string& text) override { return Take(annotations, text); }
    bool EditCalibrationTable(measure::CalibrationTable& table) override
    {
        return tableEditor ? tableEditor(table) : false;
    }

private:
    template <typename T>
    static bool Take(std::deque<std::optional<T>>& queue, T& out)
    {
        if (queue.empty() || !queue.front()) {
            if (!queue.empty())
                queue.pop_front();
            return false;
        }
        out = *queue.front();
        queue.pop_front();
        return true;
    }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A fresh data folder and prompts for each test; the shared state is released after.
class MeasureFacadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        CVlMeasure::SetDataFolder(dataDir.path());
        CVlMeasure::SetPrompts(&prompts);
        CVlMeasure::SetKeepItem(1);
    }
    void TearDown() override
    {
        CVlMeasure::ReleaseSingleton();
        CVlMeasure::SetDataFolder(QString());
        CVlMeasure::SetKeepItem(0);
    }

    QTemporaryDir dataDir;
    ScriptedPrompts prompts;
};
