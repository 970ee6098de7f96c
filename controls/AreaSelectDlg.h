// Picks one rectangle of the live picture: a modal layer over the program's own
// picture area shows a dimmed still of it, the user drags a rubber band inside the
// bounds, adjusts it with the tracker's handles and confirms with OK (or cancels).
// Coordinates are relative to the picture area. The layer is a child of the area's
// window, stacked above everything in it while open, so no sibling laid over the area
// (the live overlay) takes its clicks or its keyboard focus.
#pragma once

#include "controls/AreaSelectState.h"
#include "platform/ui/MessageWindow.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class CSkinButton;
class QEventLoop;

class CAreaSelectDlg : public QWidget, public MessageWindow
{
public:
    static constexpr int IDD = 152;
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    static constexpr UINT kOkButtonId = 1080;
    static constexpr UINT kCancelButtonId = 1081;

    // Covers `pictureArea` (a widget of this program) while open; owned by the area's
    // window.
    explicit CAreaSelectDlg(QWidget* pictureArea);
    ~CAreaSelectDlg() override;

    // The rectangle the selection must stay in, in the picture area's coordinates.
    BOOL SetBounds(const QRect& bounds);
    // The still shown under the selection; by default a grab of the picture area made
    // when the dialog opens.
    void SetSnapshot(const QImage& snapshot);

    // Opens and waits for OK or Cancel; IDOK or IDCANCEL. User input to the rest of the
    // program is dropped meanwhile. When the picture area is destroyed during the wait,
    // the dialog leaves it (it is not deleted with it; the caller owns it then) and
    // the run ends with IDCANCEL.
    int DoModal();
    // Opens without waiting; Result() tells the outcome once Finished().
    void Open();
    bool Finished() const { return state_.GetOutcome() != AreaSelectState::Outcome::Running; }
    int Result() const;

    // The selection (normalised after a drag); TRUE when it is not empty.
    BOOL GetSelection(QRect* out) const;

    const AreaSelectState& State() const { return state_; }
    CSkinButton* OkButton() const { return ok_; }
    CSkinButton* CancelButton() const { return cancel_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AfterEvent();
    void UpdateCursor(const QPoint& at);

    QPointer<QWidget> area_;
    AreaSelectState state_;
    QImage plain_;
    QImage dimmed_;
    bool snapshotGiven_ = false;
    CSkinButton* ok_ = nullptr;
    CSkinButton* cancel_ = nullptr;
    QEventLoop* loop_ = nullptr;
};
