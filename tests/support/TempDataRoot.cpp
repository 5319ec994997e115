#include "TempDataRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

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
    QDirIterator it(m_path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(m_path).relativeFilePath(it.next());
        files.insert(relative, readBytes(relative));
    }
    return files;
}
