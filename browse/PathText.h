// File paths between Qt's strings and the byte strings the file system and the picture
// engine take, converted the way the file system names them.
#pragma once

#include <QFile>
#include <QString>

#include <string>

inline std::string ToPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

inline QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}
