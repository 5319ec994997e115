#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// Writes zip archives: every member deflated at the highest level and stored
/// under its file name alone, without folders (a later member of the same
/// name replaces an earlier one).
///
/// An archive is written whole beside its final name under a hidden name and
/// then renamed over it, so the final name holds either the old archive or the
/// new one, never a mixture, and a new archive holds exactly the members asked
/// for. The archive is its owner's alone (0600), whatever the umask. While it
/// works the writer lets the application process pending events, so the window
/// stays live; the cancel check, when set, is asked meanwhile and ends the
/// writing, the old archive kept.
class ZipWriter
{
public:
    /// True when the writing shall stop (the user skipped or cancelled).
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    /// A new archive at `target` holding `files`.
    bool create(const QString &target, const QStringList &files);
    /// A copy of the file `source` at `target`, byte for byte; with `files`,
    /// the copy is opened as a zip archive and they are added to it.
    bool copy(const QString &source, const QString &target, const QStringList &files = {});

    /// Why the last call failed.
    const QString &errorMessage() const { return m_errorMessage; }

private:
    bool fail(const QString &message);
    bool addFiles(const QString &archive, const QStringList &files, bool fresh);
    bool copyBytes(const QString &source, const QString &target);
    bool cancelled() const { return m_cancelled && m_cancelled(); }

    std::function<bool()> m_cancelled;
    QString m_errorMessage;
};
