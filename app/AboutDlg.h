// The About box: the maker's logo and lines, the program's version and emblem; a press on
// the logo or the web-site line opens the maker's web site.
#pragma once

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog
{
public:
    static constexpr int IDC_LOGO = 1374;
    static constexpr int IDC_WEB_SITE = 1437;
    static constexpr int IDC_PHONE = 1438;
    static constexpr int IDC_EMAIL = 1439;

    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // Shows the box modally.
    static void Run(QWidget* parent);

    // A press at `point` (client coordinates): on the logo or the site line it opens the
    // site. Returns whether it did.
    bool OnLButtonDown(QPoint point);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* logo_ = nullptr;
    QLabel* site_ = nullptr;
};
