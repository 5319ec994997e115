#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

/// Writes zip archives: every member deflated at the highest level and stored
/// under its file name alone, without folders (a later member of the same
/// name replaces an earlier one).
///
/// An archive is written whole beside its final name under a hidden name and
/// then renamed over it, so the final name holds either the old archive or the
/// new one, never a mixture, and a new archive holds exactly the members asked
/// for. The archive is its owner's alone (0600), whatever the umask.
///
/// The writing runs on a worker thread: a call starts it and returns at once,
/// progress() follows it, and finished() tells its end, never from inside the
/// starting call. cancel() ends it, the old archive kept. The writer may be
/// destroyed while it writes: the worker is cancelled and ends on its own.
class ZipWriter : public QObject
{
    Q_OBJECT

public:
    /// A member given by its bytes, not by a file.
    struct Content
    {
        QString name;
        QByteArray bytes;
    };

    explicit ZipWriter(QObject *parent = nullptr);
    ~ZipWriter() override;

    /// A new archive at `target` holding `files`, then `contents`.
    void create(const QString &target, const QStringList &files, const QList<Content> &contents = {});
    /// A copy of the file `source` at `target`, byte for byte; with `files` or
    /// `contents`, the copy is opened as a zip archive and they are added to it.
    void copy(const QString &source, const QString &target, const QStringList &files = {},
              const QList<Content> &contents = {});
    /// Ends the writing in progress (it fails, "Cancelled").
    void cancel();

    bool busy() const { return m_job != nullptr; }
    /// Why the last writing failed.
    const QString &errorMessage() const { return m_errorMessage; }

    static QString cancelledText() { return QStringLiteral("Cancelled"); }

signals:
    /// The part of the writing done, from 0 to 1.
    void progress(double fraction);
    /// The writing started last has ended.
    void finished(bool ok);

private:
    struct Job;
    void start(std::shared_ptr<Job> job);

    std::shared_ptr<Job> m_job;
    QString m_errorMessage;
};
