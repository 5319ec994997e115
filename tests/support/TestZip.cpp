/*
 * makeTestZip builds an archive with libzip in a temporary file and returns its bytes, and
 * withClaimedSizes patches a copy of such bytes by walking the end record, the central directory
 * and each local header by the standard zip layout. Both return an empty array on any failure. The
 * small helpers read and write little-endian fields.
 */
#include "TestZip.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

QByteArray makeTestZip(const QList<QPair<QString, QByteArray>> &members)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.zip"));
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const auto &[name, bytes] : members) {
        // A name ending in "/" becomes a folder entry and its bytes are ignored.
        if (name.endsWith(QLatin1Char('/'))) {
            if (zip_dir_add(archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS) < 0) {
                zip_discard(archive);
                return {};
            }
            continue;
        }
        // libzip reads the buffer when the archive is closed; the list outlives that.
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // On failure the source is freed and the archive discarded, so no partial archive is
        // returned.
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_GUESS) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
    }
    // A failed close leaves the archive open, hence the discard.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile file(path);
    // The temporary folder still exists here and is removed only after the bytes are read.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

quint32 le32(const QByteArray &bytes, qsizetype at)
{
    // Little-endian: bytes 01 02 03 04 give 0x04030201.
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
           quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
}

quint16 le16(const QByteArray &bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

void setLe32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

QByteArray withClaimedSizes(const QByteArray &zip, quint32 claimed)
{
    QByteArray out = zip;
    // The end record: the archive is written without a comment.
    const qsizetype end = out.size() - 22;
    // Too short, or a comment after the end record, shifts the signature away and gives empty.
    if (end < 0 || le32(out, end) != 0x06054b50)
        return {};
    // In the end record, offset 10 holds the total entry count and offset 16 the start of the
    // central directory.
    const int count = le16(out, end + 10);
    qsizetype at = qsizetype(le32(out, end + 16));
    for (int i = 0; i < count; ++i) {
        // Each entry must end before the end record; flag bit 3 means sizes follow the data in a
        // descriptor, which this does not patch.
        if (at + 46 > end || le32(out, at) != 0x02014b50 || (le16(out, at + 8) & 0x08) != 0)
            return {};
        const qsizetype local = qsizetype(le32(out, at + 42));
        if (local + 30 > out.size() || le32(out, local) != 0x04034b50)
            return {};
        // The uncompressed size sits at offset 24 in the central entry and at 22 in the local
        // header.
        setLe32(out, at + 24, claimed);
        setLe32(out, local + 22, claimed);
        // Steps over the fixed 46 bytes plus name, extra and comment lengths, e.g. "a.txt" with
        // neither extra nor comment gives 51.
        at += 46 + le16(out, at + 28) + le16(out, at + 30) + le16(out, at + 32);
    }
    return out;
}
