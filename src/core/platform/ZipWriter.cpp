#include "ZipWriter.h"

#include "DataFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cstdio>
#include <memory>

namespace {

struct ZipDiscarder
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

/// The writer's state while libzip compresses.
struct Pump
{
    const std::function<bool()> &cancelled;
    QElapsedTimer sinceEvents;

    void run()
    {
        if (sinceEvents.hasExpired(20)) {
            sinceEvents.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    static void onProgress(zip_t *, double, void *self) { static_cast<Pump *>(self)->run(); }
    static int onCancel(zip_t *, void *self)
    {
        auto *p = static_cast<Pump *>(self);
        p->run();
        return p->cancelled && p->cancelled() ? 1 : 0;
    }
};

/// The hidden name an archive is built under, beside its final name.
QString buildingName(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".building");
}

QString zipError(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

} // namespace

bool ZipWriter::fail(const QString &message)
{
    m_errorMessage = message;
    return false;
}

bool ZipWriter::create(const QString &target, const QStringList &files)
{
    m_errorMessage.clear();
    const QString building = buildingName(target);
    QFile::remove(building);
    if (!addFiles(building, files, true)) {
        QFile::remove(building);
        return false;
    }
    // libzip gives a new archive the umask's permissions; the folder it is
    // built in keeps it from others meanwhile.
    DataFiles::makePrivate(building);
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(building);
        return fail(QStringLiteral("Cannot create file ") + target);
    }
    return true;
}

bool ZipWriter::copy(const QString &source, const QString &target, const QStringList &files)
{
    m_errorMessage.clear();
    const QString building = buildingName(target);
    QFile::remove(building);
    bool built = copyBytes(source, building) && (files.isEmpty() || addFiles(building, files, false));
    if (built) {
        DataFiles::makePrivate(building);
        built =
            std::rename(QFile::encodeName(building).constData(), QFile::encodeName(target).constData()) == 0;
    }
    if (!built) {
        QFile::remove(building);
        if (m_errorMessage.isEmpty())
            fail(QStringLiteral("Cannot create file ") + target);
    }
    return built;
}

bool ZipWriter::copyBytes(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open file ") + source);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("Cannot create file ") + target);
    DataFiles::makePrivate(target);
    Pump pump{m_cancelled, {}};
    pump.sinceEvents.start();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return fail(QStringLiteral("Cannot open file ") + source);
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            return fail(QStringLiteral("Cannot create file ") + target);
        pump.run();
        if (cancelled())
            return fail(QStringLiteral("Cancelled"));
    }
    return out.flush();
}

bool ZipWriter::addFiles(const QString &archive, const QStringList &files, bool fresh)
{
    int code = 0;
    std::unique_ptr<zip_t, ZipDiscarder> zip(
        zip_open(QFile::encodeName(archive).constData(), fresh ? ZIP_CREATE | ZIP_TRUNCATE : 0, &code));
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString message = zipError(&error);
        zip_error_fini(&error);
        return fail(archive + QStringLiteral(": ") + message);
    }
    for (const QString &file : files) {
        if (!QFileInfo(file).isFile())
            return fail(QStringLiteral("Cannot open file ") + file);
        zip_source_t *source = zip_source_file(zip.get(), QFile::encodeName(file).constData(), 0, 0);
        if (!source)
            return fail(file + QStringLiteral(": ") + zipError(zip_get_error(zip.get())));
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        const zip_int64_t index =
            zip_file_add(zip.get(), name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail(file + QStringLiteral(": ") + zipError(zip_get_error(zip.get())));
        }
        zip_set_file_compression(zip.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    Pump pump{m_cancelled, {}};
    pump.sinceEvents.start();
    zip_register_progress_callback_with_state(zip.get(), 0.001, &Pump::onProgress, nullptr, &pump);
    zip_register_cancel_callback_with_state(zip.get(), &Pump::onCancel, nullptr, &pump);
    if (zip_close(zip.get()) != 0) {
        const QString message =
            cancelled() ? QStringLiteral("Cancelled") : zipError(zip_get_error(zip.get()));
        return fail(archive + QStringLiteral(": ") + message);
    }
    (void)zip.release(); // closed, and freed by zip_close
    return true;
}
