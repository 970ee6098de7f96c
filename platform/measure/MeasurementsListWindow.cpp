// The measurements list window.
#include "platform/measure/MeasurementsListWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace measure {

// Qt::Tool makes this a tool window. The four columns fit the first three to their contents and
// stretch the values column; cells are read-only and a click selects the whole row. Close only
// hides the window, so it can be shown again with its rows intact. Buttons and layouts are
// parented to the window, so Qt deletes them along with it.
MeasurementsListWindow::MeasurementsListWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , table_(new QTableWidget(0, 4, this))
{
    setObjectName(QStringLiteral("measurementsList"));
    setWindowTitle(QStringLiteral("Measurements List"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Layer"), QStringLiteral("No."),
        QStringLiteral("Type"), QStringLiteral("Values")});
    for (int column = 0; column < 3; ++column)
        table_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    connect(copy, &QPushButton::clicked, this, [this] { CopyToClipboard(); });
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    resize(560, 320);
}

void MeasurementsListWindow::SetRows(std::vector<ReportRow> rows)
{
    // The rows are kept so that Text copies exactly what is listed; setRowCount resizes the table,
    // and the table takes ownership of each new item, replacing the one previously in that cell.
    rows_ = std::move(rows);
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const ReportRow& row = rows_[static_cast<std::size_t>(i)];
        table_->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(row.layer)));
        table_->setItem(i, 1, new QTableWidgetItem(QString::number(row.number)));
        table_->setItem(i, 2, new QTableWidgetItem(QString::fromStdString(row.type)));
        table_->setItem(i, 3, new QTableWidgetItem(QString::fromStdString(row.values)));
    }
}

QString MeasurementsListWindow::Text() const
{
    // The text is built from the stored rows rather than read back from the table cells.
    return QString::fromStdString(MeasurementsText(rows_));
}

void MeasurementsListWindow::CopyToClipboard() const
{
    // Nothing is copied when the application gives no clipboard.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(Text());
}

} // namespace measure
