#pragma once

#include "FtpAttempt.h"

#include <QObject>
#include <QString>

struct ApplicationProfile;
struct ProgramSettings;
class RunMonitor;
class SubmissionLog;
class EngineLibrary;

/// One FTP upload attempt for the current engine and application: log on,
/// write the added text file, make the archive to send (plain, zipped by the
/// program, or a copy of an archive that is a zip already), upload it and,
/// when it goes separately, the text file. Every step writes to the FTP
/// transcript, the outcomes to the run log. The working files are kept in the
/// work directory after the attempt.
///
/// A zip is built afresh for every attempt, beside its final name, and
/// renamed over it: it holds exactly this attempt's archive and text file,
/// never members left from an earlier run. The text file's name is a plain
/// file name; one that would lead out of the work directory writes no file.
///
/// A text file that cannot be written in the work directory is an error of the
/// file layer (FileError "Cannot create file"), which stops the action; a zip
/// that cannot be made fails the attempt without a line.
///
/// Lives as long as the run: ftpFailed() and lastFtpError() go from attempt to
/// attempt (the latter is never cleared).
class FtpUpload
{
public:
    FtpUpload(EngineLibrary &engines, const ApplicationProfile &application, const QString &filesDirectory,
              SubmissionLog &log);

    /// One attempt with the given (fresh) client; true when every file arrived.
    bool UploadToSite(FtpAttempt &form);
    /// A dry run's attempt: writes to the site's page what UploadToSite would
    /// send (the server, the user name, the remote names, the text file and
    /// its content) without connecting and without writing a file; the
    /// password is never written.
    void WriteDryRun();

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
    bool PrepareTextFile();
    bool UploadFile(FtpAttempt &form, const QString &site);
    bool sendFile(FtpAttempt &form, const QString &site, const QString &local, const QString &remote,
                  FtpClient::TransferMode mode);
    bool makeZip(FtpAttempt &form, const QString &zipName);

    EngineLibrary &m_engines;
    const ApplicationProfile &m_application;
    QString m_files;
    SubmissionLog &m_log;

    QString m_textName;
    QString m_textContent;
    bool m_textWritten = false;
};
