// Modal Qt dialogs of the measuring tools.
#include "platform/measure/MeasureDialogs.h"

#include "platform/measure/MeasureUnit.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace measure {

// The form's widgets are parented to the stack dialog, directly or through the layout, so they are
// destroyed when the function returns. The answer is read only after OK.
bool DialogPrompts::AskCalibration(
    double pixels, const CalibrationTable& table, CalibrationAnswer& answer)
{
    QDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Calibrate"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Line drawn:"),
        new QLabel(QString::fromStdString(FormatFixed(pixels, 2)) + QStringLiteral(" pixels")));
    // The suggested name numbers one past the existing entries, e.g. "Calibration 3" when the
    // table holds two.
    auto* name
        = new QLineEdit(QStringLiteral("Calibration %1").arg(table.Entries().size() + 1), &dialog);
    // setMaxLength counts QString characters, not UTF-8 bytes.
    name->setMaxLength(static_cast<int>(kMaxCalibrationName));
    form->addRow(QStringLiteral("Name:"), name);
    auto* length = new QDoubleSpinBox(&dialog);
    length->setDecimals(4);
    // The lower bound keeps the known length above zero.
    length->setRange(0.0001, 1e6);
    length->setValue(100.0);
    form->addRow(QStringLiteral("Known length:"), length);
    auto* unit = new QComboBox(&dialog);
    // Editable, so a unit not in the list can be typed in.
    unit->setEditable(true);
    unit->addItems({QStringLiteral("\u00B5m"), QStringLiteral("nm"), QStringLiteral("mm"),
        QStringLiteral("cm"), QStringLiteral("in")});
    unit->lineEdit()->setMaxLength(static_cast<int>(kMaxUnitName / 2));
    form->addRow(QStringLiteral("Unit:"), unit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // On cancel the answer is left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The values are only trimmed, not checked here; a blank name or unit comes back as it is.
    answer.name = name->text().trimmed().toStdString();
    answer.knownLength = length->value();
    answer.unitName = unit->currentText().trimmed().toStdString();
    return true;
}

// getInt keeps the value within kMinDecimals..kMaxDecimals; on cancel `decimals` is left
// unchanged.
bool DialogPrompts::AskDecimals(int current, int& decimals)
{
    bool ok = false;
    const int value = QInputDialog::getInt(parent_, QStringLiteral("Decimal"),
        QStringLiteral("Decimal places:"), current, kMinDecimals, kMaxDecimals, 1, &ok);
    if (ok)
        decimals = value;
    return ok;
}

// An empty text is returned as accepted; on cancel `text` is left unchanged.
bool DialogPrompts::AskAnnotation(std::string& text)
{
    bool ok = false;
    const QString value = QInputDialog::getText(parent_, QStringLiteral("Annotate"),
        QStringLiteral("Text:"), QLineEdit::Normal, QString(), &ok);
    if (ok)
        text = value.toStdString();
    return ok;
}

// All buttons act on a copy, and `table` is written only at the end and only if the copy differs
// from it.
bool DialogPrompts::EditCalibrationTable(CalibrationTable& table)
{
    QDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Calibrate Table"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    layout->addWidget(list);
    auto* row = new QHBoxLayout;
    auto* use = new QPushButton(QStringLiteral("Use"), &dialog);
    auto* pixels = new QPushButton(QStringLiteral("Pixels"), &dialog);
    auto* remove = new QPushButton(QStringLiteral("Delete"), &dialog);
    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    for (QPushButton* b : {use, pixels, remove, close})
        row->addWidget(b);
    layout->addLayout(row);

    CalibrationTable edited = table;
    // Rebuilds the whole list after each change and selects the current entry, so the "(current)"
    // mark and the selection follow the copy.
    const auto fill = [&] {
        list->clear();
        for (std::size_t i = 0; i < edited.Entries().size(); ++i) {
            const Calibration& c = edited.Entries()[i];
            QString text = QString::fromStdString(c.name) + QStringLiteral(": ")
                + QString::number(c.perPixel, 'g', 6) + QLatin1Char(' ')
                + QString::fromStdString(c.unitName) + QStringLiteral("/pixel");
            if (static_cast<int>(i) == edited.CurrentIndex())
                text += QStringLiteral("  (current)");
            list->addItem(text);
        }
        // When the current index is -1, setCurrentRow selects no row.
        list->setCurrentRow(edited.CurrentIndex());
    };
    fill();
    QObject::connect(use, &QPushButton::clicked, [&] {
        // currentRow() is -1 when no row is selected, and that value is passed on as is.
        edited.SetCurrent(list->currentRow());
        fill();
    });
    QObject::connect(pixels, &QPushButton::clicked, [&] {
        // Passes -1 as the current index, which no list row has.
        edited.SetCurrent(-1);
        fill();
    });
    QObject::connect(remove, &QPushButton::clicked, [&] {
        edited.Remove(list->currentRow());
        fill();
    });
    // The result of exec is ignored, so closing the window keeps the edits just as Close does.
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
    // Clicks that leave the table as it was report no change.
    if (edited == table)
        return false;
    table = edited;
    return true;
}

} // namespace measure
