#include "DataFiles.h"

#include "FileError.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (it != cache.end() && modified.isValid() && it->modified == modified &&
        it->modified.msecsTo(it->listed) > ClockTickMs)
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

// The temporary file a save of `target` writes before it is renamed over the
// target. Its name is fixed per target, so a save killed half-way leaves at
// most one stray file, which the next save of that target reuses; it is hidden
// so that it stays out of the way of someone looking into the data tree.
QString temporaryFor(const QString &target)
{
    const QFileInfo info(target);
    QString name = QLatin1Char('.') + info.fileName() + QStringLiteral(".saving");
    // A name near the file system's limit gets a short name of its own that
    // is just as fixed.
    if (QFile::encodeName(name).size() > 255) {
        const QByteArray digest =
            QCryptographicHash::hash(QFile::encodeName(info.fileName()), QCryptographicHash::Sha1);
        name = QStringLiteral(".sendora-") + QString::fromLatin1(digest.toHex().left(16)) +
               QStringLiteral(".saving");
    }
    return info.absolutePath() + QLatin1Char('/') + name;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// Makes the rename itself durable: the directory entry reaches the disk too.
void syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the whole file beside the target, forces it to the disk, then renames
// it over the target: a crash, a kill or a power cut leaves either the old
// file or the new one, never half of one.
void saveAtomically(const QString &path, const QByteArray &bytes, FileError (*error)(const QString &))
{
    const QString target = DataFiles::resolve(path);
    // A data file that is a symbolic link is replaced where the link points.
    const QFileInfo targetInfo(target);
    const QString destination = targetInfo.isSymLink() ? targetInfo.symLinkTarget() : target;
    const QString temporary = temporaryFor(destination);
    const QByteArray temporaryName = QFile::encodeName(temporary);

    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw error(target);
    // An existing file keeps its permissions.
    struct stat existing;
    if (::stat(QFile::encodeName(destination).constData(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777);
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed ||
        ::rename(temporaryName.constData(), QFile::encodeName(destination).constData()) != 0) {
        ::unlink(temporaryName.constData());
        throw error(target);
    }
    syncDirectory(QFileInfo(destination).absolutePath());
    forgetDirectory(destination);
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
