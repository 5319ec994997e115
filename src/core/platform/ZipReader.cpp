#include "ZipReader.h"

#include "FileError.h"
#include "TextFiles.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <vector>

#include <zip.h>

namespace {

struct ZipDeleter
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileDeleter
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

constexpr qint64 StepBytes = 32768;

/// A byte count as the limits are told: whole MiB, or bytes below one MiB.
QString byteText(qint64 bytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    return bytes >= MiB && bytes % MiB == 0 ? QStringLiteral("%1 MiB").arg(bytes / MiB)
                                            : QStringLiteral("%1 bytes").arg(bytes);
}

QString tooLargeMember(const QString &member, qint64 limit)
{
    return QStringLiteral("%1 unpacks to more than %2").arg(member, byteText(limit));
}

QString tooLargeTotal(qint64 limit)
{
    return QStringLiteral("its members unpack to more than %1 together").arg(byteText(limit));
}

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
    zip_t *handle = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!handle) {
        m_error = zipErrorText(code);
        return false;
    }
    m_archive = std::make_unique<Archive>();
    m_archive->handle.reset(handle);
    return true;
}

bool ZipReader::openBytes(const QByteArray &bytes)
{
    close();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *handle = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!handle) {
        m_error = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (source)
            zip_source_free(source);
        return false;
    }
    zip_error_fini(&error);
    m_archive = std::make_unique<Archive>();
    m_archive->handle.reset(handle);
    return true;
}

void ZipReader::close()
{
    m_archive.reset();
    m_failure = Failure::None;
    m_error.clear();
}

bool ZipReader::fail(Failure failure, const QString &message)
{
    m_failure = failure;
    m_error = message;
    return false;
}

int ZipReader::memberCount() const
{
    return m_archive ? int(zip_get_num_entries(m_archive->handle.get(), 0)) : 0;
}

QString ZipReader::memberName(int index) const
{
    if (!m_archive)
        return {};
    // The bytes as stored: UTF-8 when they are, else the old DOS code page.
    // (libzip's own guess would turn control bytes into CP437's symbols.)
    zip_t *archive = m_archive->handle.get();
    const char *raw = zip_get_name(archive, zip_uint64_t(index), ZIP_FL_ENC_RAW);
    if (!raw)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(raw));
    if (!utf8.hasError())
        return text;
    const char *guessed = zip_get_name(archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    return guessed ? QString::fromUtf8(guessed) : QString();
}

QString ZipReader::targetName(const QString &memberName, QString *reason)
{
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
    if (reason)
        *reason = why;
    return why.isEmpty() ? name : QString();
}

bool ZipReader::extractAll(const QString &folder, const Observer &observer)
{
    if (!m_archive)
        return fail(Failure::Damaged, QStringLiteral("No archive is open"));
    zip_t *archive = m_archive->handle.get();
    const auto zipError = [&](const QString &member) {
        return fail(Failure::Damaged,
                    QStringLiteral("%1: %2").arg(member, QString::fromLocal8Bit(zip_strerror(archive))));
    };
    const int count = memberCount();
    if (count > m_limits.members) {
        return fail(Failure::TooLarge,
                    QStringLiteral("it holds %1 members, more than %2").arg(count).arg(m_limits.members));
    }

    // What the archive claims is checked first, so an honest bomb is refused
    // before anything is written; the bytes read are counted all the same.
    struct Member
    {
        QString stored;
        /// Empty when the member is skipped, for `reason`.
        QString name;
        QString reason;
        qint64 size = 0;
    };
    std::vector<Member> members;
    members.reserve(size_t(count));
    qint64 claimed = 0;
    for (int i = 0; i < count; ++i) {
        Member m;
        m.stored = memberName(i);
        m.name = targetName(m.stored, &m.reason);
        if (!m.name.isEmpty()) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
                return zipError(m.stored);
            m.size =
                (stat.valid & ZIP_STAT_SIZE) ? qint64(std::min<zip_uint64_t>(stat.size, INT64_MAX / 2)) : 0;
            if (m.size > m_limits.memberBytes)
                return fail(Failure::TooLarge, tooLargeMember(m.stored, m_limits.memberBytes));
            claimed += m.size;
            if (claimed > m_limits.totalBytes)
                return fail(Failure::TooLarge, tooLargeTotal(m_limits.totalBytes));
        }
        members.push_back(std::move(m));
    }

    qint64 total = 0;
    char buffer[StepBytes];
    for (int i = 0; i < count; ++i) {
        const Member &m = members[size_t(i)];
        if (m.name.isEmpty()) {
            if (observer.skipped)
                observer.skipped(m.stored, m.reason);
            continue;
        }
        if (observer.memberStarted)
            observer.memberStarted(m.name, m.size);

        std::unique_ptr<zip_file_t, ZipFileDeleter> file(zip_fopen_index(archive, zip_uint64_t(i), 0));
        if (!file)
            return zipError(m.stored);
        const QString path = folder + QLatin1Char('/') + m.name;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return fail(Failure::CannotWrite, FileError::cannotCreate(path).message());
        qint64 written = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0) {
                // A damaged member, or one whose checksum or size does not match.
                return fail(Failure::Damaged,
                            QStringLiteral("%1: %2").arg(
                                m.stored, QString::fromLocal8Bit(zip_file_strerror(file.get()))));
            }
            if (n == 0)
                break;
            written += n;
            total += n;
            if (written > m_limits.memberBytes)
                return fail(Failure::TooLarge, tooLargeMember(m.stored, m_limits.memberBytes));
            if (total > m_limits.totalBytes)
                return fail(Failure::TooLarge, tooLargeTotal(m_limits.totalBytes));
            if (out.write(buffer, n) != n)
                return fail(Failure::CannotWrite, FileError::cannotCreate(path).message());
            if (observer.progressStep)
                observer.progressStep();
        }
        if (!out.flush())
            return fail(Failure::CannotWrite, FileError::cannotCreate(path).message());
    }
    if (observer.batchEnded)
        observer.batchEnded();
    return true;
}
