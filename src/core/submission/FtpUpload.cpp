#include "FtpUpload.h"

#include "RunExpansion.h"
#include "SubmissionLog.h"
#include "engines/EngineLibrary.h"
#include "platform/AnsiText.h"
#include "platform/DataFiles.h"
#include "platform/ZipWriter.h"
#include "submission/RunMonitor.h"
#include "store/ApplicationProfile.h"
#include "store/ProgramSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstdio>

namespace {

/// The file name part of a path written with either kind of separator.
QString fileNameOf(const QString &path)
{
    const qsizetype separator =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(separator + 1);
}

/// The extension of a file name, dot included; empty when it has none.
QString extensionOf(const QString &name)
{
    const QString file = fileNameOf(name);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot);
}

/// The file name with its extension replaced (or added).
QString withExtension(const QString &name, const QString &extension)
{
    const QString file = fileNameOf(name);
    return file.left(file.size() - extensionOf(file).size()) + extension;
}

/// A name that stays in the directory it is written to.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace


FtpUpload::FtpUpload(EngineLibrary &engines, const ApplicationProfile &application, const QString &filesDirectory,
                     SubmissionLog &log)
    : m_engines(engines), m_application(application), m_files(filesDirectory), m_log(log)
{
    if (!m_files.endsWith(QLatin1Char('/')))
        m_files += QLatin1Char('/');
}

FtpUpload::Target FtpUpload::target() const
{
    const SiteEngine &engine = m_engines.engine();
    Target target;
    // Names that do not expand are used as they are written.
    target.user = expandForRun(m_engines, engine.LOGIN_NAME).value_or(engine.LOGIN_NAME);
    target.password = expandForRun(m_engines, engine.LOGIN_PASSWORD).value_or(engine.LOGIN_PASSWORD);

    // Nothing goes between the path and a file name: a path that names a
    // directory ends in "/".
    QString remotePath = engine.REMOTE_PATH;
    if (remotePath.startsWith(QLatin1Char('\\')))
        remotePath.remove(0, 1);
    target.remotePath = expandForRun(m_engines, remotePath).value_or(remotePath);

    const QString archive = m_application.PATH;
    const bool isZip = extensionOf(archive).toUpper() == QStringLiteral(".ZIP");
    target.zip = engine.USE_ZIP_FILE || isZip;
    if (!target.zip) {
        target.archiveName = engine.USE_8X3_FILENAME
                                 ? m_application.CHAR8 + extensionOf(m_application.FILENAME)
                                 : m_application.FILENAME;
    } else if (!isZip) {
        target.archiveName = engine.USE_8X3_FILENAME ? m_application.CHAR8 + QStringLiteral(".zip")
                                                     : withExtension(archive, QStringLiteral(".zip"));
    } else {
        // A zip already: sent under its own name, also where the site wants 8+3 names.
        target.archiveName = fileNameOf(archive);
    }
    return target;
}

QString FtpUpload::remoteNameLine(const Target &target)
{
    QString line = QStringLiteral("Remote Name: ") + target.remotePath + target.archiveName;
    if (!target.remotePath.isEmpty() && !target.remotePath.endsWith(QLatin1Char('/')))
        line += QStringLiteral(" (the remote path \"") + target.remotePath +
                QStringLiteral("\" does not end in \"/\": the file name follows it directly)");
    return line;
}

bool FtpUpload::UploadToSite(FtpAttempt &form)
{
    const SiteEngine &engine = m_engines.engine();
    const QString site = engine.Name;
    FtpClient &ftp = form.client();
    // The client's error event fails the operation in progress by its number.
    const QMetaObject::Connection failed =
        QObject::connect(&form, &FtpAttempt::ftpFailed, [this] { m_ftpFailed = true; });
    const auto disconnect = qScopeGuard([&failed] { QObject::disconnect(failed); });

    m_ftpFailed = false;
    ftp.logoff();
    form.setStatus(QStringLiteral("logging on to ") + site);
    const Target target = this->target();
    ftp.setRemoteFile(QString());
    form.AddFtpTraceLine(remoteNameLine(target));

    m_ftpFailed = false;
    ftp.setHost(engine.FTP_SERVER);
    ftp.setUser(target.user);
    ftp.setPassword(target.password);
    if (!ftp.logon()) {
        ftp.abort();
        m_lastFtpError = ftp.errorMessage();
        m_ftpFailed = true;
        form.AddFtpTraceLine(QStringLiteral("[Unable To Connect.]"));
    }
    if (m_ftpFailed)
        return false;

    m_textWritten = PrepareTextFile();
    const QString &name = target.archiveName;
    if (!target.zip) {
        const QString remote = target.remotePath + name;
        if (!sendFile(form, site, m_application.PATH, remote, FtpClient::TransferMode::Binary))
            return false;
        m_log.AddRunLogLine(QStringLiteral("Uploaded ") + remote + QStringLiteral(" to ") + site);
    } else {
        if (!makeZip(form, name))
            return false;
        if (!sendFile(form, site, m_files + name, target.remotePath + name, FtpClient::TransferMode::Binary))
            return false;
        m_log.AddRunLogLine(QStringLiteral("Uploaded ") + name + QStringLiteral(" to ") + site);
        if (engine.addedText() == SiteEngine::AddedText::IncludeInZip)
            return true;
    }
    if (!m_textWritten)
        return true;

    // "Add to Upload" and "Both": the text file goes beside the archive.
    if (!sendFile(form, site, m_files + m_textName, target.remotePath + m_textName,
                  FtpClient::TransferMode::Ascii))
        return false;
    m_log.AddRunLogLine(QStringLiteral("Uploaded ") + m_textName + QStringLiteral(" to ") + site);
    return true;
}

void FtpUpload::WriteDryRun()
{
    const SiteEngine &engine = m_engines.engine();
    const Target target = this->target();
    const bool text = expandTextFile();
    m_textWritten = false;
    // A text file goes into the zip only when there is one; beside a plain
    // archive it is sent on its own.
    const bool textInZip = text && target.zip && engine.addedText() == SiteEngine::AddedText::IncludeInZip;

    m_log.AddLogLine(QStringLiteral("[Dry run: no connection was made and no file was written]"));
    m_log.AddLogLine(QStringLiteral("FTP Server: ") + engine.FTP_SERVER);
    m_log.AddLogLine(QStringLiteral("User: ") + target.user);
    m_log.AddLogLine(remoteNameLine(target));
    const QString remote = target.remotePath + target.archiveName;
    if (!target.zip) {
        m_log.AddLogLine(QStringLiteral("Would send ") + m_application.PATH + QStringLiteral(" -> ") +
                         remote);
    } else {
        // The zip is not made: it would be written into the work directory.
        const QString archive = fileNameOf(m_application.PATH);
        QString what = extensionOf(archive).toUpper() == QStringLiteral(".ZIP")
                           ? QStringLiteral("a copy of ") + archive
                           : QStringLiteral("a zip holding ") + archive;
        if (textInZip)
            what += QStringLiteral(" with ") + m_textName;
        m_log.AddLogLine(QStringLiteral("Would send ") + m_files + target.archiveName +
                         QStringLiteral(" -> ") + remote + QStringLiteral(" (") + what + QLatin1Char(')'));
    }
    if (!text) {
        m_log.AddLogLine(QStringLiteral("No text file"));
        return;
    }
    if (textInZip)
        m_log.AddLogLine(QStringLiteral("Text file in the zip: ") + m_textName);
    else
        m_log.AddLogLine(QStringLiteral("Would send ") + m_files + m_textName + QStringLiteral(" -> ") +
                         target.remotePath + m_textName + QStringLiteral(" (text)"));
    m_log.AddLogLine(QStringLiteral("Text file content:"));
    for (const QString &line : AnsiText::splitLines(m_textContent))
        m_log.AddLogLine(line);
}

bool FtpUpload::expandTextFile()
{
    const SiteEngine &engine = m_engines.engine();
    m_textContent.clear();
    m_textName.clear();
    if (engine.FTP_NEW.isEmpty())
        return false;
    const std::optional<QString> content = expandForRun(m_engines, engine.FTP_NEW);
    if (!content)
        return false;
    m_textContent = *content;
    if (m_textContent.isEmpty())
        return false;
    const std::optional<QString> name = expandForRun(m_engines, engine.FTP_FILENAME);
    if (!name || !isPlainFileName(*name))
        return false;
    m_textName = *name;
    return true;
}

bool FtpUpload::PrepareTextFile()
{
    DataFiles::remove(m_files + parseTempName());
    if (!expandTextFile())
        return false;

    DataFiles::remove(m_files + m_textName);
    QByteArray bytes;
    for (const QString &line : AnsiText::splitLines(m_textContent)) {
        AnsiText::appendEncoded(bytes, line);
        bytes += "\r\n";
    }
    const QString temporary = m_files + parseTempName();
    DataFiles::write(temporary, bytes);
    return std::rename(QFile::encodeName(temporary).constData(),
                       QFile::encodeName(m_files + m_textName).constData()) == 0;
}

bool FtpUpload::makeZip(FtpAttempt &form, const QString &zipName)
{
    const SiteEngine &engine = m_engines.engine();
    const QString archive = m_application.PATH;
    const QString text = m_files + m_textName;
    const bool addText = engine.addedText() == SiteEngine::AddedText::IncludeInZip && m_textWritten;

    ZipWriter writer;
    // Skip and Cancel abort the client, which ends its session.
    writer.setCancelCheck([&form] { return !form.client().loggedOn(); });
    bool made = false;
    if (extensionOf(archive).toUpper() != QStringLiteral(".ZIP")) {
        form.AddFtpTraceLine(QStringLiteral("Zipping File: ") + m_files + zipName);
        made = writer.create(m_files + zipName, addText ? QStringList{archive, text} : QStringList{archive});
    } else {
        form.AddFtpTraceLine(QStringLiteral("Preparing Zip File: ") + m_files + zipName);
        made = writer.copy(archive, m_files + zipName, addText ? QStringList{text} : QStringList{});
    }
    // The zip writer changed the files folder, and only that one.
    DataFiles::forgetListing(QFileInfo(m_files + zipName).absolutePath());
    if (!made)
        return false;
    if (addText)
        form.AddFtpTraceLine(QStringLiteral("Adding To Zip File: ") + text);
    return true;
}

bool FtpUpload::sendFile(FtpAttempt &form, const QString &site, const QString &local, const QString &remote,
                         FtpClient::TransferMode mode)
{
    FtpClient &ftp = form.client();
    ftp.setLocalFile(local);
    ftp.setRemoteFile(remote);
    ftp.setTransferMode(mode);
    form.AddFtpTraceLine(QStringLiteral("Sending File -> ") + remote);
    if (UploadFile(form, site))
        return true;
    form.AddFtpTraceLine(QStringLiteral("ERROR SENDING FILE -> ") + remote);
    ftp.logoff();
    return false;
}

bool FtpUpload::UploadFile(FtpAttempt &form, const QString &site)
{
    FtpClient &ftp = form.client();
    m_ftpFailed = false;
    if (!ftp.upload()) {
        ftp.abort();
        m_lastFtpError = ftp.errorMessage();
        m_ftpFailed = true;
        form.AddFtpTraceLine(QStringLiteral("EXCEPTION: ") + m_lastFtpError);
    }
    if (m_ftpFailed) {
        m_log.AddRunLogLine(site + QStringLiteral(" -> FTP error: ") + m_lastFtpError);
        return false;
    }
    return true;
}
