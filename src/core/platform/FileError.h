#pragma once

#include <QString>

#include <stdexcept>

/// The one error of the file layer. It carries the text the user is shown
/// ("Cannot create file /path/x.dat"); the program's general error handler
/// catches it at the boundary of a user action and shows it in a message box.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString &message);

    const QString &message() const { return m_message; }

    static FileError unableToWrite(const QString &path);
    static FileError cannotCreate(const QString &path);
    static FileError cannotOpen(const QString &path);

private:
    QString m_message;
};
