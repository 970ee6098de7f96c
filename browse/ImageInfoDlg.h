// The "Image Information" panel of the Browse page: the current picture's file name, time,
// bit depth, size, file size and note. Its Save button stores the edited note, or, when
// another name was typed, renames the picture's file (never over another file) and moves
// the note with it.
//
// Made by the Browse page as the panel of its first section; the shell binds it with
// BindImageInfoPanel(page.InfoPanel()), and the document calls ShowImageInfo after every
// open. The browse tool bar's Save calls StoreNote. UI thread only.
#pragma once

#include "platform/ui/MessageWindow.h"
#include "services/BrowseServices.h"

#include <QImage>
#include <QWidget>

class CImageManager;
class CNoteEdit;
class CSkinButton;
class CSkinEdit;
class Services;

class CImageInfoDlg : public QWidget, public MessageWindow, public IImageInfoDlg
{
public:
    static constexpr int IDD = 136;
    static constexpr int IDC_SAVE = 1212;
    static constexpr int IDC_FILE_NAME = 1166;
    static constexpr int IDC_TIME = 1167;
    static constexpr int IDC_BITS = 1168;
    static constexpr int IDC_SIZE = 1169;
    static constexpr int IDC_FILE_SIZE = 1170;
    static constexpr int IDC_NOTE = 1175;
    static constexpr int kWidth = 196;
    static constexpr int kHeight = 334;

    CImageInfoDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CImageInfoDlg() override;

    void ShowImageInfo() override;
    void StoreNote() override;
    void OnSave();

    CSkinEdit& FileNameField() { return *fileName_; }
    CNoteEdit& NoteField() { return *note_; }
    QString FieldText(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CSkinEdit* MakeField(int id, const QString& label, int top, bool readOnly);

    CImageManager& engine_;
    Services& services_;
    QImage background_;
    CSkinButton* save_ = nullptr;
    CSkinEdit* fileName_ = nullptr;
    CSkinEdit* time_ = nullptr;
    CSkinEdit* bits_ = nullptr;
    CSkinEdit* size_ = nullptr;
    CSkinEdit* fileSize_ = nullptr;
    CNoteEdit* note_ = nullptr;
};
