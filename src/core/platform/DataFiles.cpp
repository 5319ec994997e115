#include "DataFiles.h"

#include "FileError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace {

// Case-folded name -> actual name, per directory. The listing is taken once
// and kept while the directory's modification time stays the same, so building
// a site list over a thousand engines scans each directory once, not once per
// file. File systems stamp times from a coarse clock: a listing taken in the
// same tick as the last change could miss a second change in that tick, so it
// is trusted only when it was taken well after the change it saw.
struct DirectoryIndex
{
    QDateTime modified;
    QDateTime listed;
    QHash<QString, QString> names;
};

constexpr qint64 ClockTickMs = 100;

QHash<QString, DirectoryIndex> &indexCache()
{
    static QHash<QString, DirectoryIndex> cache;
    return cache;
}

const DirectoryIndex &directoryIndex(const QString &dir)
{
    auto &cache = indexCache();
    const QDateTime modified = QFileInfo(dir).lastModified();
    auto it = cache.find(dir);
    if (it != cache.end() && modified.isValid() && it->modified == modified
        && it->modified.msecsTo(it->listed) > ClockTickMs)
        return *it;
    DirectoryIndex index;
    index.modified = modified;
    index.listed = QDateTime::currentDateTime();
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : entries) {
        const QString key = name.toCaseFolded();
        // Two names that differ only in case: the exact one is found by the
        // stat in resolve(); the first in sorted order serves the others.
        if (!index.names.contains(key))
            index.names.insert(key, name);
    }
    return *cache.insert(dir, std::move(index));
}

void forgetDirectory(const QString &path)
{
    indexCache().remove(QFileInfo(path).absolutePath());
}

void saveAtomically(const QString &path, const QByteArray &bytes, FileError (*error)(const QString &))
{
    const QString target = DataFiles::resolve(path);
    QSaveFile file(target);
    // Keep going when the directory allows no temporary file beside the target?
    // No: a direct write is exactly what can leave half a file behind.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw error(target);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw error(target);
    forgetDirectory(target);
}

} // namespace

namespace DataFiles {

QString resolve(const QString &path)
{
    QFileInfo info(path);
    if (info.exists())
        return path;
    const QString dir = info.absolutePath();
    if (!QFileInfo(dir).isDir())
        return path;
    const DirectoryIndex &index = directoryIndex(dir);
    const auto it = index.names.constFind(info.fileName().toCaseFolded());
    if (it == index.names.constEnd())
        return path;
    const QString candidate = dir + QLatin1Char('/') + *it;
    // The listing may be stale when a file vanished within the same clock tick.
    if (!QFileInfo::exists(candidate)) {
        indexCache().remove(dir);
        return path;
    }
    return candidate;
}

bool exists(const QString &path)
{
    return QFileInfo(resolve(path)).isFile();
}

bool remove(const QString &path)
{
    const QString target = resolve(path);
    const bool removed = QFile::remove(target);
    if (removed)
        forgetDirectory(target);
    return removed;
}

std::optional<QByteArray> read(const QString &path)
{
    const QString target = resolve(path);
    QFile file(target);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::cannotOpen(target);
    return file.readAll();
}

void write(const QString &path, const QByteArray &bytes)
{
    saveAtomically(path, bytes, &FileError::cannotCreate);
}

void writeProfile(const QString &path, const QByteArray &bytes)
{
    saveAtomically(path, bytes, &FileError::unableToWrite);
}

void copy(const QString &source, const QString &target)
{
    const auto bytes = read(source);
    if (!bytes)
        throw FileError::cannotOpen(source);
    write(target, *bytes);
}

void invalidateCache()
{
    indexCache().clear();
}

} // namespace DataFiles
