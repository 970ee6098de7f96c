// The "White Balance Wizard": leads the operator from default settings through the
// illumination and a blank field to the camera manager's one-shot white balance, and on
// overexposure offers a retry or a manual exposure.
//
// Made and shown modeless by the main camera panel, its owner. Whenever it ends it posts
// WM_WBWIZARD_CLOSED to the owner and leaves its window as it is; the owner deletes it.
// After that first notice every further OK, Escape or close does nothing. Before each
// camera call it checks that the camera runs and says so when it does not. UI thread only.
#pragma once

#include "camera/PanelControls.h"
#include "camera/WhiteBalanceMachine.h"
#include "platform/ui/MessageWindow.h"

#include <QDialog>
#include <QImage>

class CSkinButton;
class Services;

class CWhiteBalanceWizardDlg : public QDialog, public MessageWindow
{
public:
    static constexpr int IDD = 682;
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_CANCEL = 2;
    static constexpr int IDC_TEXT = 1445;

    // `owner` receives WM_WBWIZARD_CLOSED.
    CWhiteBalanceWizardDlg(Services& services, HWND owner, QWidget* parent = nullptr);

    // ---- handlers ----
    void OnOK();
    void OnCancel();
    // The caption's close box.
    void OnClose();

    // ---- what the wizard shows ----
    const camera::WhiteBalanceMachine& Machine() const { return machine_; }
    CSkinButton& Button(int id) const;
    QString Text() const;

    // Enter and Escape act as OK and Cancel; the dialog never ends itself.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void Act(camera::WhiteBalanceMachine::Action action);
    void Show();
    // The camera runs; otherwise the operator is told and nothing is called.
    bool CameraRuns() const;

    Services& services_;
    const HWND owner_;
    camera::PanelControls controls_;
    camera::WhiteBalanceMachine machine_;
    QImage background_;
};
