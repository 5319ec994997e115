/*
 * Resolves relative paths under a temporary root captured at construction, and writes and reads
 * files there. It also takes snapshots of all file contents and of permission bits, keyed by
 * relative path, for tests to compare.
 */
#include "TempDataRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

TempDataRoot::TempDataRoot()
    : m_path(m_dir.path())
{
}

QString TempDataRoot::file(const QString &relative) const
{
    return m_path + QLatin1Char('/') + relative;
}

void TempDataRoot::writeBytes(const QString &relative, const QByteArray &bytes) const
{
    const QString target = file(relative);
    // Missing parent folders are made first; when the file cannot be opened, nothing is written
    // and no error is reported.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray TempDataRoot::readBytes(const QString &relative) const
{
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QMap<QString, QByteArray> TempDataRoot::snapshot() const
{
    QMap<QString, QByteArray> files;
    // Recurses into subfolders; keys use '/' and come out sorted in the QMap.
    QDirIterator it(m_path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(m_path).relativeFilePath(it.next());
        files.insert(relative, readBytes(relative));
    }
    return files;
}

QMap<QString, unsigned> TempDataRoot::permissions() const
{
    QMap<QString, unsigned> modes;
    QDirIterator it(m_path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info;
        // lstat reports a symbolic link itself, not its target; entries it cannot read are
        // skipped.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        QString relative = QDir(m_path).relativeFilePath(path);
        if (S_ISDIR(info.st_mode))
            relative += QLatin1Char('/');
        // The mask keeps the permission bits plus setuid, setgid and sticky, and drops the file
        // type; directory keys end in '/'.
        modes.insert(relative, unsigned(info.st_mode & 07777));
    }
    return modes;
}
