/*
 * Opens a zip archive read-only through libzip and unpacks its members flat into one folder.
 * open() replaces any archive held before and keeps the libzip handle inside Archive, so the
 * handle is freed with the reader or on the next open() or close(). memberName() decodes the
 * stored name bytes, targetName() drops the folder part and refuses unusable names, and
 * extractAll() walks the members by index, reads each one whole into memory and hands it to
 * DataFiles::write. Failures leave their text in m_error, which open() and close() clear first.
 */
#include "ZipReader.h"

#include "DataFiles.h"
#include "FileError.h"
#include "TextFiles.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

#include <zip.h>

namespace {

struct ZipDeleter
{
    // Frees the handle without writing anything back; the archive is opened read-only, so nothing
    // is pending.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileDeleter
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// Size of the read buffer in extractAll(); progressStep fires once per read, and each read brings
// at most this many bytes.
constexpr qint64 StepBytes = 32768;

// zip_open() fails without an archive to ask, so its error code is turned into text through a
// temporary zip_error_t that must be finalized after use.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

struct ZipReader::Archive
{
    std::unique_ptr<zip_t, ZipDeleter> handle;
};

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;

bool ZipReader::open(const QString &path)
{
    close();
    int code = 0;
    // ZIP_CHECKCONS has libzip check the archive's directory more strictly while opening, so a
    // malformed archive is refused here rather than halfway through extractAll().
    zip_t *handle = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!handle) {
        m_error = zipErrorText(code);
        return false;
    }
    m_archive = std::make_unique<Archive>();
    m_archive->handle.reset(handle);
    return true;
}

void ZipReader::close()
{
    m_archive.reset();
    m_error.clear();
}

int ZipReader::memberCount() const
{
    // With no archive open the count is 0, so a loop over the members does nothing.
    return m_archive ? int(zip_get_num_entries(m_archive->handle.get(), 0)) : 0;
}

QString ZipReader::memberName(int index) const
{
    if (!m_archive)
        return {};
    // The bytes as stored: UTF-8 when they are, else the old DOS code page.
    // (libzip's own guess would turn control bytes into CP437's symbols.)
    zip_t *archive = m_archive->handle.get();
    // ZIP_FL_ENC_RAW returns the name bytes exactly as stored, without libzip converting them.
    const char *raw = zip_get_name(archive, zip_uint64_t(index), ZIP_FL_ENC_RAW);
    if (!raw)
        return {};
    // Stateless, so hasError() speaks of this one name alone; a byte sequence that is not valid
    // UTF-8 sends the name to the fallback below.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(raw));
    if (!utf8.hasError())
        return text;
    // The second lookup lets libzip convert the name to UTF-8 itself, which for a name that failed
    // as UTF-8 is the code-page reading.
    const char *guessed = zip_get_name(archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    return guessed ? QString::fromUtf8(guessed) : QString();
}

QString ZipReader::targetName(const QString &memberName, QString *reason)
{
    // Either separator counts; with neither, cut is -1 and mid(0) keeps the whole name. Example:
    // "data\\Tucows.ini" gives "Tucows.ini", while "data/" gives an empty name, skipped as a
    // folder.
    const qsizetype cut =
        std::max(memberName.lastIndexOf(QLatin1Char('/')), memberName.lastIndexOf(QLatin1Char('\\')));
    const QString name = memberName.mid(cut + 1);
    QString why;
    if (name.isEmpty())
        why = QStringLiteral("a folder");
    else if (name == QLatin1String(".") || name == QLatin1String(".."))
        why = QStringLiteral("not a file name");
    else if (name.startsWith(QLatin1Char('.')))
        why = QStringLiteral("a hidden name");
    else if (std::any_of(name.begin(), name.end(),
                         [](QChar c) { return c.category() == QChar::Other_Control; }))
        why = QStringLiteral("a control character in the name");
    // A site name holding the site list's field separator cannot be listed;
    // its engine files would lie in the tree unused.
    else if (name.contains(TextFiles::FieldSeparator))
        why = QStringLiteral("the site list separator \u00B1 in the name");
    // The reason is written even when empty, so a caller sees an empty reason for an accepted
    // name.
    if (reason)
        *reason = why;
    return why.isEmpty() ? name : QString();
}

bool ZipReader::extractAll(const QString &folder, const Observer &observer)
{
    if (!m_archive) {
        m_error = QStringLiteral("No archive is open");
        return false;
    }
    zip_t *archive = m_archive->handle.get();
    const int count = memberCount();
    for (int i = 0; i < count; ++i) {
        const QString member = memberName(i);
        QString reason;
        const QString name = targetName(member, &reason);
        // A skipped member is reported and passed over; it never ends the extraction.
        if (name.isEmpty()) {
            if (observer.skipped)
                observer.skipped(member, reason);
            continue;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0) {
            m_error = QStringLiteral("%1: %2").arg(member, QString::fromLocal8Bit(zip_strerror(archive)));
            return false;
        }
        // The size is 0 when the archive does not record it; it only goes to the observer and
        // sizes the buffer below.
        const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
        if (observer.memberStarted)
            observer.memberStarted(name, size);

        std::unique_ptr<zip_file_t, ZipFileDeleter> file(zip_fopen_index(archive, zip_uint64_t(i), 0));
        if (!file) {
            m_error = QStringLiteral("%1: %2").arg(member, QString::fromLocal8Bit(zip_strerror(archive)));
            return false;
        }
        QByteArray data;
        // The reservation is capped at 64 MiB, so a huge claimed size cannot reserve more memory
        // up front; the array still grows with what is actually read.
        data.reserve(qsizetype(std::min<qint64>(size, 64 * 1024 * 1024)));
        char buffer[StepBytes];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0) {
                // A damaged member, or one whose checksum does not match.
                m_error = QStringLiteral("%1: %2").arg(member,
                                                       QString::fromLocal8Bit(zip_file_strerror(file.get())));
                return false;
            }
            // A read of 0 bytes marks the end of the member.
            if (n == 0)
                break;
            data.append(buffer, qsizetype(n));
            if (observer.progressStep)
                observer.progressStep();
        }
        try {
            // The target path joins the folder and the bare name only, so no member's folder names
            // reach the file system.
            DataFiles::write(folder + QLatin1Char('/') + name, data);
        } catch (const FileError &e) {
            m_error = e.message();
            return false;
        }
    }
    // Reached only when every member succeeded; each failure returns earlier without calling
    // batchEnded.
    if (observer.batchEnded)
        observer.batchEnded();
    return true;
}
