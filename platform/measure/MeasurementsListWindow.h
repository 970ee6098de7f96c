// The measurements list: a small window listing every unit of the visible layers with
// its values, with a button that copies the list as tab-separated text.
#pragma once

#include "platform/measure/MeasurementsReport.h"

#include <QWidget>

class QTableWidget;

namespace measure {

class MeasurementsListWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MeasurementsListWindow(QWidget* parent = nullptr);

    void SetRows(std::vector<ReportRow> rows);
    // The list as the Copy button puts it on the clipboard.
    QString Text() const;
    void CopyToClipboard() const;

private:
    QTableWidget* table_;
    std::vector<ReportRow> rows_;
};

} // namespace measure
