/*
 * Builds zip archives on a worker thread while the writer's thread stays free. create() and copy()
 * fill a Job that the writer and the worker share; start() runs Job::run() through WorkerThread
 * and posts the outcome back over the Job's WorkerLink, where it counts only while that Job is
 * still the writer's current one. run() builds under a hidden sibling name, either from scratch or
 * by copying the source byte for byte and then adding members to the copy, and finally makes it
 * private and renames it over the target. cancel() and the destructor set an atomic flag that
 * copyBytes polls and that libzip's cancel callback reports during zip_close().
 */
#include "ZipWriter.h"

#include "DataFiles.h"
#include "WorkerThread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <atomic>
#include <cstdio>

namespace {

/// Progress goes to the writer's thread at most this often.
constexpr qint64 ProgressEveryMs = 50;

// Frees the handle without writing, which is what happens on every path that returns before
// zip_close() succeeds.
struct ZipDiscarder
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

/// The hidden name an archive is built under, beside its final name.
QString buildingName(const QString &target)
{
    // Example: "/home/u/a.zip" is built as "/home/u/.a.zip.building"; it lies in the same folder,
    // so the final rename stays within one file system.
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".building");
}

QString zipError(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

} // namespace

/// One writing, as its worker and the writer's thread share it.
struct ZipWriter::Job
{
    // The writer is the link's receiver, so calls posted from the worker run on the writer's
    // thread.
    explicit Job(ZipWriter *w) : link(w), writer(w) {}

    WorkerLink link;
    // Dereferenced only inside calls posted through the link, which stop reaching the writer once
    // the destructor cuts it.
    ZipWriter *const writer;
    // Atomic because the writer's thread sets it while the worker reads it.
    std::atomic<bool> cancelled{false};
    QString source; // a copy's original; empty for a new archive
    QString target;
    QStringList files;
    QList<Content> contents;
    QString errorMessage;
    QElapsedTimer sinceProgress;

    bool fail(const QString &message)
    {
        errorMessage = message;
        return false;
    }

    // libzip calls this at each 0.1% step; a call less than 50 ms after the last posted one is
    // dropped. Example: calls at 30 ms and 55 ms after the timer starts: the first is dropped, the
    // second is posted and restarts the timer.
    static void onProgress(zip_t *, double fraction, void *self)
    {
        auto *job = static_cast<Job *>(self);
        if (!job->sinceProgress.hasExpired(ProgressEveryMs))
            return;
        job->sinceProgress.restart();
        job->link.post([writer = job->writer, fraction] { emit writer->progress(fraction); });
    }
    // A nonzero return makes libzip abandon the zip_close() in progress.
    static int onCancel(zip_t *, void *self) { return static_cast<Job *>(self)->cancelled ? 1 : 0; }

    bool run()
    {
        const QString building = buildingName(target);
        // Clears a building file left behind by an earlier writing that never finished, so neither
        // branch below starts on stale bytes.
        QFile::remove(building);
        // A copy with nothing to add stays byte for byte; with members to add, the copy is opened
        // as an existing archive, which fails when the source is not a zip.
        bool built = source.isEmpty() ? addFiles(building, true)
                                      : copyBytes(building) && ((files.isEmpty() && contents.isEmpty()) ||
                                                                addFiles(building, false));
        // libzip gives a new archive the umask's permissions; the folder it is
        // built in keeps it from others meanwhile.
        if (built) {
            DataFiles::makePrivate(building);
            // std::rename returns 0 on success; any failure falls through to the cleanup below,
            // like a failed build.
            built = std::rename(QFile::encodeName(building).constData(),
                                QFile::encodeName(target).constData()) == 0;
        }
        if (!built) {
            QFile::remove(building);
            // A specific message recorded earlier is kept; the generic one covers only a failed
            // rename.
            if (errorMessage.isEmpty())
                fail(QStringLiteral("Cannot create file ") + target);
        }
        return built;
    }

    // Copies in 1 MiB pieces, checking the cancel flag before each piece; the copy is made private
    // right after it is created, before any byte is written.
    bool copyBytes(const QString &copy)
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Cannot open file ") + source);
        QFile out(copy);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("Cannot create file ") + copy);
        DataFiles::makePrivate(copy);
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            if (cancelled)
                return fail(cancelledText());
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0)
                return fail(QStringLiteral("Cannot open file ") + source);
            if (n == 0)
                break;
            if (out.write(buffer.constData(), n) != n)
                return fail(QStringLiteral("Cannot create file ") + copy);
        }
        return out.flush();
    }

    bool addFiles(const QString &archive, bool fresh)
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
        // Adds one member under a name without folders; ZIP_FL_OVERWRITE makes a later member of
        // the same name replace the earlier one. When zip_file_add() fails the source still
        // belongs to the caller, hence zip_source_free().
        const auto add = [&](const QString &what, const QString &name, zip_source_t *member) {
            if (!member)
                return fail(what + QStringLiteral(": ") + zipError(zip_get_error(zip.get())));
            const zip_int64_t index = zip_file_add(zip.get(), name.toUtf8().constData(), member,
                                                   ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(member);
                return fail(what + QStringLiteral(": ") + zipError(zip_get_error(zip.get())));
            }
            // Only recorded here: compressing happens inside zip_close().
            zip_set_file_compression(zip.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
            return true;
        };
        for (const QString &file : std::as_const(files)) {
            // Checked now because libzip reads the file only at zip_close(); the 0, 0 arguments
            // take the whole file.
            if (!QFileInfo(file).isFile())
                return fail(QStringLiteral("Cannot open file ") + file);
            if (!add(file, QFileInfo(file).fileName(),
                     zip_source_file(zip.get(), QFile::encodeName(file).constData(), 0, 0)))
                return false;
        }
        // The bytes stay in `contents` until the archive is closed.
        for (const Content &content : std::as_const(contents)) {
            if (!add(content.name, content.name,
                     zip_source_buffer(zip.get(), content.bytes.constData(),
                                       zip_uint64_t(content.bytes.size()), 0)))
                return false;
        }
        // Started here, so no progress is posted during the first 50 ms of the writing.
        sinceProgress.start();
        zip_register_progress_callback_with_state(zip.get(), 0.001, &Job::onProgress, nullptr, this);
        zip_register_cancel_callback_with_state(zip.get(), &Job::onCancel, nullptr, this);
        // Reading, compressing and writing all happen inside zip_close(); when it fails because of
        // the cancel flag, the message is cancelledText().
        if (zip_close(zip.get()) != 0) {
            const QString message = cancelled ? cancelledText() : zipError(zip_get_error(zip.get()));
            return fail(archive + QStringLiteral(": ") + message);
        }
        (void)zip.release(); // closed, and freed by zip_close
        return true;
    }
};

ZipWriter::ZipWriter(QObject *parent) : QObject(parent) {}

ZipWriter::~ZipWriter()
{
    // The worker holds its own reference to the Job, so the Job outlives the writer; the flag ends
    // its work early and cut() keeps its outcome from reaching the destroyed writer.
    if (m_job) {
        m_job->cancelled = true;
        m_job->link.cut();
    }
}

void ZipWriter::create(const QString &target, const QStringList &files, const QList<Content> &contents)
{
    auto job = std::make_shared<Job>(this);
    job->target = target;
    job->files = files;
    job->contents = contents;
    start(std::move(job));
}

void ZipWriter::copy(const QString &source, const QString &target, const QStringList &files,
                     const QList<Content> &contents)
{
    auto job = std::make_shared<Job>(this);
    job->source = source;
    job->target = target;
    job->files = files;
    job->contents = contents;
    start(std::move(job));
}

void ZipWriter::cancel()
{
    // When idle there is nothing to cancel; otherwise finished(false) comes later through the
    // link.
    if (m_job)
        m_job->cancelled = true;
}

void ZipWriter::start(std::shared_ptr<Job> job)
{
    // While a writing runs, a new job is dropped without starting and gets no finished() of its
    // own.
    if (m_job)
        return;
    m_errorMessage.clear();
    m_job = job;
    WorkerThread::run([job = std::move(job)]() mutable {
        // The worker's reference keeps the Job alive until the posted outcome has run or has been
        // dropped.
        const std::shared_ptr<Job> mine = std::move(job);
        const bool ok = mine->run();
        mine->link.post([mine, ok] {
            ZipWriter &writer = *mine->writer;
            // An outcome belonging to a job that is no longer current is ignored.
            if (writer.m_job != mine)
                return;
            // Cleared before the signal, so busy() is false inside finished() handlers and a
            // handler can start the next writing.
            writer.m_job.reset();
            writer.m_errorMessage = mine->errorMessage;
            emit writer.finished(ok);
        });
    });
}
