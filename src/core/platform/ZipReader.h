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
/// to the observer. Two members with one name: the later one wins. Every file
/// is written whole through the file layer (atomically), after its data was
/// read and checked against the archive's checksum.
class ZipReader
{
public:
    /// What the reader tells while it unpacks.
    struct Observer
    {
        /// A member begins, with its uncompressed size.
        std::function<void(const QString &name, qint64 size)> memberStarted;
        /// Another 32 KiB of the current member were read.
        std::function<void()> progressStep;
        /// A member was left out; `reason` says why.
        std::function<void(const QString &member, const QString &reason)> skipped;
        /// Every member was handled.
        std::function<void()> batchEnded;
    };

    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    /// Opens the archive and checks its directory; false with errorMessage()
    /// when the file is missing or is not a readable zip archive.
    bool open(const QString &path);
    void close();
    int memberCount() const;
    /// The member's name as stored (folders included), in UTF-8 or the
    /// archive's old code page as its flags say.
    QString memberName(int index) const;

    /// The name a member is unpacked as; empty when it is skipped, with the
    /// reason in `reason`.
    static QString targetName(const QString &memberName, QString *reason = nullptr);

    /// Unpacks every member into `folder` (which exists). Stops at the first
    /// member that cannot be read or written, false with errorMessage();
    /// files written before it stay.
    bool extractAll(const QString &folder, const Observer &observer = {});

    const QString &errorMessage() const { return m_error; }

private:
    struct Archive;
    std::unique_ptr<Archive> m_archive;
    QString m_error;
};
