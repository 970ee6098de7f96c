// The multi-line note field of the information panel: plain text written over the skin's
// note-field bitmap (one per enabled state), as the single-line skinned edits are.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QImage>
#include <QPlainTextEdit>

class CNoteEdit : public QPlainTextEdit
{
public:
    explicit CNoteEdit(QWidget* parent = nullptr);
    ~CNoteEdit() override;

    // Background bitmaps by resource id; a disabled id of 0 takes the enabled bitmap.
    void SetBitmaps(UINT enabled, UINT disabled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage enabledBitmap_;
    QImage disabledBitmap_;
};
