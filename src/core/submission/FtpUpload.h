#pragma once

#include "FtpAttempt.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct ApplicationProfile;
struct ProgramSettings;
class RunMonitor;
class SubmissionLog;
class EngineLibrary;

/// The FTP upload attempts of a run for its application: log on, write the
/// added text file, make the archive to send (plain, zipped by the program,
/// or a copy of an archive that is a zip already), upload it and, when it goes
/// separately, the text file, and log off. Every step writes to the FTP
/// transcript, the outcomes to the run log. The working files are kept in the
/// work directory after the attempt.
///
/// An attempt moves by events: each step starts the next when its operation
/// ends, and the attempt ends by its callback. It takes the site's engine and
/// every expanded text when it starts, so several attempts (of different
/// sites) may run at once and none reads the run's current site later.
///
/// A zip is built beside its final name and renamed over it: it holds exactly
/// this attempt's archive and text file, never members left from an earlier
/// run. The run makes one zip at a time and keeps what it made: an attempt
/// whose zip would be the same (the same files, of the same sizes and times,
/// and the same text) sends the one made before when it is still there
/// unchanged. The text file's name is a plain file name; one that would lead
/// out of the work directory writes no file.
///
/// A text file that cannot be written in the work directory fails the attempt
/// with the file layer's message ("Cannot create file") in the transcript; a
/// zip that cannot be made fails the attempt without a line.
///
/// Lives as long as the run, and longer than its attempts: ftpFailed() and
/// lastFtpError() go from attempt to attempt (the latter is never cleared).
class FtpUpload
{
public:
    FtpUpload(EngineLibrary &engines, const ApplicationProfile &application, const QString &filesDirectory,
              SubmissionLog &log);

    /// Starts one attempt with the given (fresh) client for the current
    /// engine, writing its outcomes to `log` (the run's log when none is
    /// given); `done` is called once at its end, never from inside this call.
    /// The form must stay until then; its abort() ends the attempt (failing).
    void UploadToSite(FtpAttempt &form, std::function<void(bool ok)> done, SubmissionLog *log = nullptr);
    /// A dry run's attempt: writes to the site's page what UploadToSite would
    /// send (the server, the user name, the remote names, the text file and
    /// its content) without connecting and without writing a file; the
    /// password is never written. To `log`, the run's log when none is given.
    void WriteDryRun(SubmissionLog *log = nullptr);

    /// An operation of the client failed.
    bool ftpFailed() const { return m_ftpFailed; }
    /// The message of the client's last failure; kept from attempt to attempt.
    const QString &lastFtpError() const { return m_lastFtpError; }

    /// The text file of the current attempt: its name and content as
    /// expanded, and whether it was written.
    const QString &textFileName() const { return m_textName; }
    const QString &textFileContent() const { return m_textContent; }
    bool textFileWritten() const { return m_textWritten; }

    static QString parseTempName() { return QStringLiteral("FTP_Parse_Temp.tmp"); }

private:
    class Steps;
    bool m_ftpFailed = false;
    QString m_lastFtpError;
    /// Where and what an attempt sends, as the engine and the application say.
    struct Target
    {
        QString user;
        QString password;
        /// The expanded remote path; a path that names a directory ends in "/".
        QString remotePath;
        /// The archive goes as a zip made (or copied) in the work directory.
        bool zip = false;
        /// The archive's remote name after the path; for a zip its name in the
        /// work directory too.
        QString archiveName;
    };
    Target target() const;
    /// The transcript line that names where the archive goes on the server:
    /// "Remote Name: " and the full remote name, with a note when the remote
    /// path does not end in "/" (the name then runs on from the path).
    static QString remoteNameLine(const Target &target);
    /// Expands the text file's content and name; true when a file would be
    /// written (content not empty, a plain file name).
    bool expandTextFile();
    /// Writes the expanded text file into the work directory; false when
    /// there is none to write.
    bool PrepareTextFile(const QString &name, const QString &content);

    /// A zip made in this run: what it was made of, and the file as it was then.
    struct MadeZip
    {
        QByteArray made;
        QByteArray file;
    };
    /// What a zip would be made of: the files with their sizes and times,
    /// and the added text.
    static QByteArray zipRecipe(const QString &target, const QString &source, bool copied,
                                const QString &textName, const QByteArray &text);
    static QByteArray fileStamp(const QString &path);
    /// Runs `start` when no other attempt makes a zip; zipDone() lets the next one go.
    void whenZipFree(std::function<void()> start);
    void zipDone();

    EngineLibrary &m_engines;
    const ApplicationProfile &m_application;
    QString m_files;
    SubmissionLog &m_log;

    QString m_textName;
    QString m_textContent;
    bool m_textWritten = false;

    std::map<QString, MadeZip> m_zips; // by the zip's path
    bool m_zipping = false;
    std::vector<std::function<void()>> m_zipQueue;
};
