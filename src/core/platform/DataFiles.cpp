#include "DataFiles.h"

#include "FileError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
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
    qint64 modifiedNs = 0;
    qint64 listedNs = 0;
    QHash<QString, QString> names;
};

constexpr qint64 ClockTickNs = 100'000'000;

/// Guards the listings: report pages are saved from a worker thread.
std::mutex &indexMutex()
{
    static std::mutex made;
    return made;
}

QHash<QString, DirectoryIndex> &indexCache()
{
    static QHash<QString, DirectoryIndex> cache;
    return cache;
}

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The listing of `dir`, or nothing when it is no directory.
const DirectoryIndex *directoryIndex(const QString &dir)
{
    struct stat info;
    if (::stat(nativeName(dir).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return nullptr;
    const qint64 modified = nanoseconds(info.st_mtim);
    auto &cache = indexCache();
    auto it = cache.find(dir);
    if (it != cache.end() && it->modifiedNs == modified && it->listedNs - it->modifiedNs > ClockTickNs)
        return &*it;
    DirectoryIndex index;
    index.modifiedNs = modified;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    index.listedNs = nanoseconds(now);
    // Read straight from the directory: a run adds pages to its report folder
    // one by one, and each new page looks the folder up again.
    DIR *stream = ::opendir(nativeName(dir).constData());
    if (!stream)
        return nullptr;
    const int dirFd = ::dirfd(stream);
    while (const dirent *entry = ::readdir(stream)) {
        const char *raw = entry->d_name;
        if (qstrcmp(raw, ".") == 0 || qstrcmp(raw, "..") == 0 || entry->d_type == DT_DIR)
            continue;
        struct stat target;
        if ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) &&
            ::fstatat(dirFd, raw, &target, 0) == 0 && S_ISDIR(target.st_mode))
            continue;
        const QString name = QFile::decodeName(raw);
        // Two names that differ only in case: the exact one is found by the
        // stat in resolve(); the first in sorted order serves the others.
        QString &kept = index.names[name.toCaseFolded()];
        if (kept.isEmpty() || name < kept)
            kept = name;
    }
    ::closedir(stream);
    return &*cache.insert(dir, std::move(index));
}

// The existing file whose name matches the last component of `path` without
// regard to letter case, for a path that does not exist as it is written;
// empty when there is none.
QString findOtherCase(const QString &path)
{
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    const std::lock_guard lock(indexMutex());
    const DirectoryIndex *index = directoryIndex(dir);
    if (!index)
        return {};
    const auto it = index->names.constFind(info.fileName().toCaseFolded());
    if (it == index->names.constEnd())
        return {};
    const QString candidate = dir + QLatin1Char('/') + *it;
    // The listing may be stale when a file vanished within the same clock tick.
    struct stat found;
    if (::stat(nativeName(candidate).constData(), &found) != 0) {
        indexCache().remove(dir);
        return {};
    }
    return candidate;
}

bool missing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

void forgetDirectory(const QString &path)
{
    const std::lock_guard lock(indexMutex());
    indexCache().remove(QFileInfo(path).absolutePath());
}

// The temporary file (name ending in `suffix`) a save of `target` writes before it is renamed over the
// target. Its name is fixed per target, so a save killed half-way leaves at
// most one stray file, which the next save of that target reuses; it is hidden
// so that it stays out of the way of someone looking into the data tree.
QString temporaryFor(const QString &target, const QString &suffix)
{
    const QFileInfo info(target);
    QString name = QLatin1Char('.') + info.fileName() + suffix;
    // A name near the file system's limit gets a short name of its own that
    // is just as fixed.
    if (QFile::encodeName(name).size() > 255) {
        const QByteArray digest =
            QCryptographicHash::hash(QFile::encodeName(info.fileName()), QCryptographicHash::Sha1);
        name = QStringLiteral(".sendora-") + QString::fromLatin1(digest.toHex().left(16)) + suffix;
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

enum class Flush
{
    ToDisk,
    /// The file's bytes reach the disk; the directory entry follows later.
    FileOnly,
    Later
};

// Writes the whole file beside the target, forces it to the disk, then renames
// it over the target: a crash, a kill or a power cut leaves either the old
// file or the new one, never half of one. Without the flush the rename still
// keeps readers and a killed program from seeing half a file.
enum class Name
{
    /// An existing file whose name differs only in letter case is replaced.
    Matched,
    AsWritten
};

/// Where a save of a path goes: the file it replaces (a symbolic link's
/// target) and the temporary beside it.
struct Placement
{
    QString target;
    QString destination;
    QByteArray temporaryName;
};

/// The temporary of an ordinary save, and that of a save prepared ahead
/// (prepareFrequent): a name of its own, so that an ordinary save of the file
/// meanwhile cannot meet it.
const QString SavingSuffix = QStringLiteral(".saving");
const QString PreparedSuffix = QStringLiteral(".prepared");

Placement placementOf(const QString &path, Name name, const QString &suffix = SavingSuffix)
{
    Placement p;
    p.target = name == Name::Matched ? DataFiles::resolve(path) : path;
    // A data file that is a symbolic link is replaced where the link points.
    const QFileInfo targetInfo(p.target);
    p.destination = targetInfo.isSymLink() ? targetInfo.symLinkTarget() : p.target;
    p.temporaryName = QFile::encodeName(temporaryFor(p.destination, suffix));
    return p;
}

/// Writes `bytes` into the temporary and flushes them as `flush` says; false
/// when that failed.
bool writeTemporary(const Placement &p, const QByteArray &bytes, Flush flush)
{
    // A save of the go writes over the bytes of the save before last where
    // they lie and cuts what is left, so the file keeps its blocks and the
    // flush moves the data alone.
    const int truncate = flush == Flush::FileOnly ? 0 : O_TRUNC;
    const int fd = ::open(p.temporaryName.constData(), O_WRONLY | O_CREAT | truncate | O_CLOEXEC,
                          DataFiles::PrivateFileMode);
    if (fd < 0)
        return false;
    // Private before the first byte goes in, whatever the umask, and whatever
    // a temporary left by a killed save or the file it replaces allowed. (A
    // file system without permissions refuses this; the save goes on there.)
    (void)::fchmod(fd, DataFiles::PrivateFileMode);
    const bool written =
        writeAll(fd, bytes) && (truncate != 0 || ::ftruncate(fd, off_t(bytes.size())) == 0) &&
        (flush == Flush::Later || (flush == Flush::FileOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0);
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

/// Puts the temporary written in place of the target; throws `error` when
/// it was not written whole or cannot be put there.
void putInPlace(const Placement &p, bool written, Flush flush, FileError (*error)(const QString &))
{
    const QByteArray destinationName = QFile::encodeName(p.destination);
    // A file saved again and again trades places with its temporary: the
    // previous bytes stay behind under the temporary's name, to be written
    // over by the next save, so the go creates and deletes no file (making a
    // file is the dearest step on a busy file system). Where the exchange
    // cannot be made (no file yet, a file system without it) the rename does.
    if (written && flush == Flush::FileOnly &&
        ::renameat2(AT_FDCWD, p.temporaryName.constData(), AT_FDCWD, destinationName.constData(),
                    RENAME_EXCHANGE) == 0) {
        forgetDirectory(p.destination);
        return;
    }
    if (!written || ::rename(p.temporaryName.constData(), destinationName.constData()) != 0) {
        ::unlink(p.temporaryName.constData());
        throw error(p.target);
    }
    if (flush == Flush::ToDisk)
        syncDirectory(QFileInfo(p.destination).absolutePath());
    forgetDirectory(p.destination);
}

void saveAtomically(const QString &path, const QByteArray &bytes, FileError (*error)(const QString &),
                    Flush flush = Flush::ToDisk, Name name = Name::Matched)
{
    const Placement p = placementOf(path, name);
    putInPlace(p, writeTemporary(p, bytes, flush), flush, error);
}

} // namespace

namespace DataFiles {

QString resolve(const QString &path)
{
    struct stat info;
    if (::stat(nativeName(path).constData(), &info) == 0)
        return path;
    const QString other = findOtherCase(path);
    return other.isEmpty() ? path : other;
}

bool exists(const QString &path)
{
    // A file under the name as written costs one look at the disk.
    struct stat info;
    if (::stat(nativeName(path).constData(), &info) == 0)
        return S_ISREG(info.st_mode);
    const QString other = findOtherCase(path);
    return !other.isEmpty() && ::stat(nativeName(other).constData(), &info) == 0 && S_ISREG(info.st_mode);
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
    // The common case, a file under the name as written, is opened at once.
    QString target = path;
    int fd = ::open(nativeName(target).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && missing(errno)) {
        target = findOtherCase(path);
        if (target.isEmpty())
            return std::nullopt;
        fd = ::open(nativeName(target).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && missing(errno))
            return std::nullopt;
    }
    if (fd < 0)
        throw FileError::cannotOpen(target);
    const auto fail = [fd, &target]() -> FileError {
        ::close(fd);
        return FileError::cannotOpen(target);
    };
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
        throw fail();
    QByteArray bytes;
    // The size is a hint: a file that grows or shrinks meanwhile is read to its end.
    bytes.resize(qsizetype(info.st_size > 0 ? info.st_size : 0) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2 + 4096);
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw fail();
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    bytes.truncate(filled);
    return bytes;
}

void write(const QString &path, const QByteArray &bytes)
{
    saveAtomically(path, bytes, &FileError::cannotCreate);
}

void writeUnlessSame(const QString &path, const QByteArray &bytes)
{
    const Placement p = placementOf(path, Name::Matched);
    const int fd = ::open(nativeName(p.destination).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat info;
        bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    (info.st_mode & 07777) == PrivateFileMode && info.st_size == off_t(bytes.size());
        if (same) {
            QByteArray held(bytes.size(), Qt::Uninitialized);
            qsizetype filled = 0;
            while (filled < held.size()) {
                const ssize_t n = ::read(fd, held.data() + filled, size_t(held.size() - filled));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                filled += n;
            }
            same = filled == held.size() && held == bytes;
        }
        // Bytes another program left unflushed reach the disk as well.
        same = same && ::fdatasync(fd) == 0;
        ::close(fd);
        if (same) {
            if (::unlink(p.temporaryName.constData()) == 0)
                forgetDirectory(p.destination);
            syncDirectory(QFileInfo(p.destination).absolutePath());
            return;
        }
    }
    saveAtomically(path, bytes, &FileError::cannotCreate);
}

void writeFrequent(const QString &path, const QByteArray &bytes)
{
    saveAtomically(path, bytes, &FileError::cannotCreate, Flush::FileOnly);
}

void prepareFrequent(const QString &path, const QByteArray &bytes)
{
    const Placement p = placementOf(path, Name::Matched, PreparedSuffix);
    if (!writeTemporary(p, bytes, Flush::FileOnly))
        throw FileError::cannotCreate(p.target);
}

void commitFrequent(const QString &path)
{
    putInPlace(placementOf(path, Name::Matched, PreparedSuffix), true, Flush::FileOnly,
               &FileError::cannotCreate);
}

void dropPrepared(const QString &path)
{
    const Placement p = placementOf(path, Name::Matched, PreparedSuffix);
    if (::unlink(p.temporaryName.constData()) == 0)
        forgetDirectory(p.destination);
}

void writeReport(const QString &path, const QByteArray &bytes)
{
    saveAtomically(path, bytes, &FileError::cannotCreate, Flush::Later);
}

void writeReportAs(const QString &path, const QByteArray &bytes)
{
    saveAtomically(path, bytes, &FileError::cannotCreate, Flush::Later, Name::AsWritten);
}

void writeProfile(const QString &path, const QByteArray &bytes)
{
    saveAtomically(path, bytes, &FileError::unableToWrite);
}

void copy(const QString &source, const QString &target)
{
    // The source lies outside the tree (a file the user chose, or one built
    // into the program), so its name is taken as it is written.
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::cannotOpen(source);
    write(target, file.readAll());
}

int makeFolder(const QString &path)
{
    const QByteArray native = nativeName(QDir::cleanPath(path));
    if (::mkdir(native.constData(), PrivateFolderMode) == 0)
        return ::chmod(native.constData(), PrivateFolderMode) == 0 ? 0 : errno;
    int error = errno;
    if (error == EEXIST) {
        struct stat info;
        return ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    if (error != ENOENT)
        return error;
    const qsizetype slash = native.lastIndexOf('/');
    if (slash <= 0)
        return error;
    if ((error = makeFolder(QFile::decodeName(native.left(slash)))) != 0)
        return error;
    if (::mkdir(native.constData(), PrivateFolderMode) != 0)
        return errno == EEXIST ? 0 : errno;
    // The umask may have taken the owner's own rights.
    return ::chmod(native.constData(), PrivateFolderMode) == 0 ? 0 : errno;
}

bool makePrivate(const QString &path)
{
    struct stat info;
    const QByteArray native = nativeName(path);
    if (::stat(native.constData(), &info) != 0)
        return false;
    const mode_t mode = S_ISDIR(info.st_mode) ? PrivateFolderMode : PrivateFileMode;
    return (info.st_mode & 07777) == mode || ::chmod(native.constData(), mode) == 0;
}

void invalidateCache()
{
    const std::lock_guard lock(indexMutex());
    indexCache().clear();
}

void forgetListing(const QString &dir)
{
    const std::lock_guard lock(indexMutex());
    indexCache().remove(QDir::cleanPath(dir));
}

} // namespace DataFiles
