#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

/// Reads a zip archive (libzip) and unpacks its members into one folder,
/// without their folder names: a member "data/Tucows.ini" becomes
/// "Tucows.ini". Only a plain file name is ever written, so an archive can put
/// nothing outside the target folder: a member whose last part is empty, ".",
/// "..", hidden ("." first) or holds a control character is skipped and told
/// to the observer. Two members with one name: the later one wins.
///
/// An archive from outside may be a bomb: the number of members, the bytes of
/// each member and the bytes of all members together are limited. The bytes
/// counted are those actually inflated, not the sizes the archive claims, and
/// each member is streamed to its file in small pieces, so neither memory nor
/// the disk holds more than the limits whatever the archive says. A member
/// must read back whole with its checksum.
class ZipReader
{
public:
    /// What the reader tells while it unpacks.
    struct Observer
    {
        /// A member begins, with its uncompressed size (as the archive claims it).
        std::function<void(const QString &name, qint64 size)> memberStarted;
        /// Another 32 KiB of the current member were read.
        std::function<void()> progressStep;
        /// A member was left out; `reason` says why.
        std::function<void(const QString &member, const QString &reason)> skipped;
        /// Every member was handled.
        std::function<void()> batchEnded;
    };

    /// How much an archive may unpack to. The defaults are far above any
    /// engine archive (engine files are a few KB, a few hundred of them).
    struct Limits
    {
        qint64 memberBytes = 16 * 1024 * 1024;
        qint64 totalBytes = 64 * 1024 * 1024;
        int members = 10000;
    };

    /// Why extractAll() failed.
    enum class Failure
    {
        None,
        /// A member could not be read or did not match its checksum.
        Damaged,
        /// The archive is beyond the limits.
        TooLarge,
        /// A file could not be written.
        CannotWrite,
    };

    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    /// Opens the archive and checks its directory; false with errorMessage()
    /// when the file is missing or is not a readable zip archive.
    bool open(const QString &path);
    /// The same for an archive held in memory (`bytes` must outlive the reader's use).
    bool openBytes(const QByteArray &bytes);
    void close();
    int memberCount() const;
    /// The member's name as stored (folders included), in UTF-8 or the
    /// archive's old code page as its flags say.
    QString memberName(int index) const;

    /// The name a member is unpacked as; empty when it is skipped, with the
    /// reason in `reason`.
    static QString targetName(const QString &memberName, QString *reason = nullptr);

    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    /// Unpacks every member into `folder` (which exists), each file created
    /// for its owner only. Stops at the first member that cannot be read or
    /// written or goes beyond the limits, false with failure() and
    /// errorMessage(); files written before it stay (the caller unpacks into
    /// a folder of its own and drops it). An archive with more members than
    /// the limit, or whose claimed sizes are beyond it, is refused before
    /// anything is written.
    bool extractAll(const QString &folder, const Observer &observer = {});

    Failure failure() const { return m_failure; }
    const QString &errorMessage() const { return m_error; }

private:
    bool fail(Failure failure, const QString &message);

    struct Archive;
    std::unique_ptr<Archive> m_archive;
    Limits m_limits;
    Failure m_failure = Failure::None;
    QString m_error;
};
