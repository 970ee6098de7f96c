// Message boxes by text or by string-table id, with a sink tests install to record
// the text and script the answer.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QString>
#include <functional>

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows `text` with the buttons and icon of `type`; returns the id of the button pressed.
int AfxMessageBox(const QString& text, UINT type = MB_OK);
// The same with the text of string-table entry `stringId`.
int AfxMessageBox(UINT stringId, UINT type = MB_OK);
// The text of `stringId` under the caption of `captionId` instead of the program's name.
int CaptionedMessageBox(UINT stringId, UINT captionId, UINT type);

// While alive, every message box goes to `sink` instead of the screen (without its caption).
class ScopedMessageBoxSink
{
public:
    using Sink = std::function<int(const QString& text, UINT type)>;
    explicit ScopedMessageBoxSink(Sink sink);
    ~ScopedMessageBoxSink();
    ScopedMessageBoxSink(const ScopedMessageBoxSink&) = delete;
    ScopedMessageBoxSink& operator=(const ScopedMessageBoxSink&) = delete;

private:
    Sink previous_;
};
