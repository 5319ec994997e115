/*
 * Builds the file layer's one error: each factory puts a fixed phrase before the path written with
 * the platform's separators, and the constructor keeps the text as a QString beside the
 * runtime_error's UTF-8 copy.
 */
#include "FileError.h"

#include <QDir>

FileError::FileError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

FileError FileError::unableToWrite(const QString &path)
{
    return FileError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)));
}

FileError FileError::cannotCreate(const QString &path)
{
    return FileError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
}

FileError FileError::cannotOpen(const QString &path)
{
    return FileError(QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path)));
}
