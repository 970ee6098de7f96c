// The system fonts the program's windows are drawn with, the same on every machine.
#pragma once

#include <QFont>
#include <QString>

namespace SystemFonts {

// The installed family that serves a Windows face name: the face itself when the machine
// has it, else its metric-compatible twin ("Arial" → "Liberation Sans"), so text keeps
// the width the layouts were made for.
QString ResolveFace(const QString& windowsFace);

// The system's menu font (9 points) with the given face, as panels, menus and captions
// build their fonts from it.
QFont MenuFont(const QString& windowsFace = QStringLiteral("Arial"));

// Makes the menu font the application's default, so no widget inherits whatever font the
// desktop happens to prefer. Call once, after the QApplication exists.
void InstallApplicationFont();

} // namespace SystemFonts
