#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

/// File access for the data tree. Names in the tree are matched without regard
/// to letter case, on case-sensitive file systems too: every function here
/// finds an existing file whose name differs from the one asked for only in
/// letter case ("sites.dat" finds "Sites.dat"). A new file is created with the
/// name as given. Every write replaces its file atomically (written beside it
/// under a fixed hidden name, forced to the disk, then renamed), so after a
/// crash, a kill or a power cut a file is either the old or the new version,
/// and a killed save leaves at most one temporary that the next save reuses.
///
/// The tree holds FTP logins and the publisher's settings, so it is private
/// whatever the umask: every folder made here is its owner's alone (0700) and
/// every file written here readable and writable by its owner only (0600); a
/// file that was readable by others before becomes private when it is next
/// saved.
namespace DataFiles {

/// The permissions of the tree's folders and files.
constexpr unsigned PrivateFolderMode = 0700;
constexpr unsigned PrivateFileMode = 0600;

/// The path of the existing file that matches `path` without regard to letter
/// case in its last component, or `path` itself when none exists.
QString resolve(const QString &path);

bool exists(const QString &path);

/// Removes the matching file; false when there was none or it could not go.
bool remove(const QString &path);

/// The whole file, or nothing when no matching file exists.
/// Throws FileError "Cannot open file" when one exists but cannot be read.
std::optional<QByteArray> read(const QString &path);

/// Replaces the matching file (or creates `path`) with `bytes`, atomically.
/// Throws FileError "Cannot create file".
void write(const QString &path, const QByteArray &bytes);
/// The same, unless the file holds these very bytes already, private: then
/// they are forced to the disk where they lie, the spare temporary of saves
/// made with writeFrequent() goes, and only the folder is forced to the disk
/// (which makes the renames of those saves durable too) - a fraction of a
/// save's wait for a list saved again unchanged.
void writeUnlessSame(const QString &path, const QByteArray &bytes);
/// The same with the file's bytes forced to the disk before the rename but
/// the directory not waited for: a file saved again and again in one go (the
/// site list after each site of a run) saves each time whole, and the last
/// save of the go is a write() that makes the rename durable too. The file's
/// previous bytes are kept under the hidden temporary's name until that
/// write(), which takes the temporary back: the go creates no file.
void writeFrequent(const QString &path, const QByteArray &bytes);

/// writeFrequent in two halves, for bytes known before they are due (a
/// worker can write them meanwhile): prepareFrequent() writes them beside the
/// file and forces them to the disk, commitFrequent() then trades places as
/// writeFrequent does, with a hidden temporary of their own (`.NAME.prepared`),
/// which keeps the previous bytes until dropPrepared() removes it. An ordinary
/// save meanwhile meets none of it. Both throw FileError "Cannot create file".
void prepareFrequent(const QString &path, const QByteArray &bytes);
void commitFrequent(const QString &path);
void dropPrepared(const QString &path);

/// The same for a page that only records what happened (a report page): it
/// replaces its file atomically but is left to the system to flush, so a run
/// does not wait on the disk for every page it writes; a power cut may lose
/// the latest pages, never the data files.
void writeReport(const QString &path, const QByteArray &bytes);
/// The same under the name exactly as written, for a page of a folder its
/// writer made and alone writes into: no other file's name is looked for.
void writeReportAs(const QString &path, const QByteArray &bytes);

/// The same, raising "Unable to write to" as profile (INI) writes do.
void writeProfile(const QString &path, const QByteArray &bytes);

/// Copies a file from outside the tree (its name taken as written; a Qt
/// resource will do) into the tree, the target replaced atomically.
void copy(const QString &source, const QString &target);

/// Makes the folder `path` and its missing parents, each one made here private
/// (an existing folder is left as it is). 0, or the system's error number of
/// the first step that failed.
int makeFolder(const QString &path);

/// Makes an existing file or folder private (0600 or 0700); false when it could not.
bool makePrivate(const QString &path);

/// Forgets the cached directory listings (after files were changed by other
/// means than this namespace, e.g. by a zip extraction into the tree).
void invalidateCache();
/// The same for one directory whose files were changed by other means.
void forgetListing(const QString &dir);

} // namespace DataFiles
