#include "FtpUpload.h"

#include "RunExpansion.h"
#include "SubmissionLog.h"
#include "engines/EngineLibrary.h"
#include "platform/AnsiText.h"
#include "platform/DataFiles.h"
#include "platform/FileError.h"
#include "platform/ZipWriter.h"
#include "store/ApplicationProfile.h"
#include "store/ProgramSettings.h"
#include "submission/RunMonitor.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>
#include <utility>

#include <sys/stat.h>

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

/// True for a file whose extension is ".zip" in any letter case: it is sent as the zip itself.
bool isZipName(const QString &name)
{
    return extensionOf(name).toUpper() == QStringLiteral(".ZIP");
}

/// Whether two names reach one file (links followed): two looks at the disk,
/// where resolving both names takes one a component.
bool sameFile(const QString &one, const QString &other)
{
    struct stat a;
    struct stat b;
    return ::stat(QFile::encodeName(one).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(other).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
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

/// The text file's bytes: its lines in the program's 8-bit encoding, each ending in CR LF.
QByteArray textBytes(const QString &content)
{
    QByteArray bytes;
    for (const QString &line : AnsiText::splitLines(content)) {
        AnsiText::appendEncoded(bytes, line);
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

FtpUpload::FtpUpload(EngineLibrary &engines, const ApplicationProfile &application,
                     const QString &filesDirectory, SubmissionLog &log)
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
    const bool isZip = isZipName(archive);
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

/// One attempt's steps, each started when the one before has ended: log on,
/// write the text file, make the zip, send the archive and the text file, log
/// off. Lives as a child of the attempt's form.
class FtpUpload::Steps : public QObject
{
public:
    Steps(FtpUpload &upload, FtpAttempt &form, SubmissionLog &log, std::function<void(bool)> done)
        : QObject(&form), u(upload), form(form), ftp(form.client()), log(log), done(std::move(done))
    {
        // The client's error event fails the operation in progress by its number.
        connect(&form, &FtpAttempt::ftpFailed, this, [this] { setFailed(); });
        connect(&form, &FtpAttempt::aborted, this, &Steps::abort);
        connect(&ftp, &FtpClient::finished, this, [this](bool ok) {
            if (const std::function<void(bool)> then = std::exchange(next, nullptr))
                then(ok);
        });
    }

    FtpUpload &u;
    FtpAttempt &form;
    FtpClient &ftp;
    SubmissionLog &log;
    std::function<void(bool)> done;
    /// What the client's next finished() goes to.
    std::function<void(bool)> next;

    SiteEngine engine;
    QString site;
    Target target;
    bool hasText = false;
    QString textName;
    QString textContent;
    bool textWritten = false;
    bool failed = false;
    bool aborted = false;
    /// The archive's upload follows the logon on its worker at once.
    bool sendsOnLogon = false;

    ZipWriter *writer = nullptr;
    bool zipWaiting = false;
    QString zipPath;
    QByteArray zipRecipe;
    bool addText = false;

    void setFailed()
    {
        failed = true;
        u.m_ftpFailed = true;
    }

    void begin()
    {
        u.m_ftpFailed = false;
        failed = false;
        if (ftp.loggedOn())
            ftp.abort(); // an earlier session is closed
        form.setStatus(QStringLiteral("logging on to ") + site);
        ftp.setRemoteFile(QString());
        form.AddFtpTraceLine(remoteNameLine(target));

        u.m_ftpFailed = false;
        failed = false;
        ftp.setHost(engine.FTP_SERVER);
        ftp.setUser(target.user);
        ftp.setPassword(target.password);
        next = [this](bool ok) { loggedOn(ok); };
        // When the file to send is known now, its upload follows the logon
        // without a turn through this thread; the steps between still write
        // their lines before the upload's.
        if (const std::optional<QString> local = readyArchive()) {
            sendsOnLogon = true;
            ftp.setLocalFile(*local);
            ftp.setRemoteFile(target.remotePath + target.archiveName);
            ftp.setTransferMode(FtpClient::TransferMode::Binary);
            ftp.logonAndUpload();
            return;
        }
        ftp.logon();
    }

    /// The file the archive's upload sends when nothing need be made for it
    /// after the logon: the archive itself, or its zip when that is the
    /// archive already or was made earlier in this run and is unchanged.
    /// Nothing when a text file goes with it or another attempt makes a zip.
    std::optional<QString> readyArchive()
    {
        if (hasText)
            return std::nullopt;
        if (!target.zip)
            return u.m_application.PATH;
        if (u.m_zipping)
            return std::nullopt;
        const QString archive = u.m_application.PATH;
        const bool copied = isZipName(archive);
        const QString path = u.m_files + target.archiveName;
        if (isTheZip(archive, copied, false, path) ||
            madeEarlier(path, FtpUpload::zipRecipe(path, archive, copied, QString(), {})))
            return path;
        return std::nullopt;
    }

    /// An archive that is already the zip to upload, with nothing to add, is
    /// uploaded as it is.
    static bool isTheZip(const QString &archive, bool copied, bool adding, const QString &zip)
    {
        return copied && !adding && sameFile(archive, zip);
    }

    /// The same zip made earlier in this run (`recipe`) and unchanged since.
    bool madeEarlier(const QString &zip, const QByteArray &recipe) const
    {
        const auto made = u.m_zips.find(zip);
        return made != u.m_zips.end() && made->second.made == recipe && made->second.file == fileStamp(zip);
    }

    bool zipReady(const QString &archive, bool copied, bool adding, const QString &zip,
                  const QByteArray &recipe) const
    {
        return isTheZip(archive, copied, adding, zip) || madeEarlier(zip, recipe);
    }

    void loggedOn(bool ok)
    {
        if (!ok) {
            ftp.abort();
            u.m_lastFtpError = ftp.errorMessage();
            setFailed();
            form.AddFtpTraceLine(QStringLiteral("[Unable To Connect.]"));
        }
        if (failed)
            return finish(false);
        if (!writeText())
            return;
        // A file that could not be opened for the upload fails as upload() says.
        sendsOnLogon = sendsOnLogon && ftp.busy();
        if (!target.zip) {
            const QString remote = target.remotePath + target.archiveName;
            return send(u.m_application.PATH, remote, FtpClient::TransferMode::Binary, [this, remote] {
                log.AddRunLogLine(QStringLiteral("Uploaded ") + remote + QStringLiteral(" to ") + site);
                sendText();
            });
        }
        makeZip();
    }

    /// Writes the text file (again: another site's attempt may have written
    /// one of the same name since); false when the attempt ended.
    bool writeText()
    {
        try {
            textWritten = u.PrepareTextFile(hasText ? textName : QString(), textContent);
        } catch (const FileError &error) {
            // An upload already under way goes no further.
            if (ftp.busy())
                ftp.abort();
            form.AddFtpTraceLine(error.message());
            u.m_lastFtpError = error.message();
            setFailed();
            finish(false);
            return false;
        }
        u.m_textWritten = textWritten;
        return true;
    }

    void makeZip()
    {
        const QString &name = target.archiveName;
        const QString archive = u.m_application.PATH;
        const bool copied = isZipName(archive);
        addText = engine.addedText() == SiteEngine::AddedText::IncludeInZip && textWritten;
        zipPath = u.m_files + name;
        const QByteArray text = addText ? textBytes(textContent) : QByteArray();
        form.AddFtpTraceLine(
            (copied ? QStringLiteral("Preparing Zip File: ") : QStringLiteral("Zipping File: ")) + zipPath);
        if (sendsOnLogon) {
            // Found ready before the logon, and on its way since.
            sendZip();
            return;
        }
        zipRecipe = FtpUpload::zipRecipe(zipPath, archive, copied, addText ? textName : QString(), text);
        zipWaiting = true;
        u.whenZipFree([self = QPointer<Steps>(this), archive, copied, text, &u = u] {
            if (!self || self->aborted) {
                u.zipDone();
                return;
            }
            Steps &s = *self;
            s.zipWaiting = false;
            if (s.zipReady(archive, copied, s.addText, s.zipPath, s.zipRecipe)) {
                QMetaObject::invokeMethod(
                    &s, [&s] { s.zipped(true); }, Qt::QueuedConnection);
                return;
            }
            s.writer = new ZipWriter(&s);
            connect(s.writer, &ZipWriter::finished, &s, &Steps::zipped);
            const QList<ZipWriter::Content> contents =
                s.addText ? QList<ZipWriter::Content>{{s.textName, text}} : QList<ZipWriter::Content>{};
            if (copied)
                s.writer->copy(archive, s.zipPath, {}, contents);
            else
                s.writer->create(s.zipPath, {archive}, contents);
        });
    }

    void zipped(bool ok)
    {
        if (writer) {
            // The zip writer changed the files folder, and only that one.
            DataFiles::forgetListing(QFileInfo(zipPath).absolutePath());
            if (ok)
                u.m_zips[zipPath] = MadeZip{zipRecipe, fileStamp(zipPath)};
            else
                u.m_zips.erase(zipPath);
            writer->deleteLater();
            writer = nullptr;
        }
        if (!ok || aborted || !ftp.loggedOn()) {
            u.zipDone();
            return finish(false);
        }
        if (addText)
            form.AddFtpTraceLine(QStringLiteral("Adding To Zip File: ") + u.m_files + textName);
        // The client opens the zip as the upload starts: another attempt's
        // zip may take its name from then on.
        sendZip();
        u.zipDone();
    }

    void sendZip()
    {
        const QString &name = target.archiveName;
        send(zipPath, target.remotePath + name, FtpClient::TransferMode::Binary, [this, name] {
            log.AddRunLogLine(QStringLiteral("Uploaded ") + name + QStringLiteral(" to ") + site);
            if (engine.addedText() == SiteEngine::AddedText::IncludeInZip)
                return logoff();
            sendText();
        });
    }

    /// "Add to Upload" and "Both": the text file goes beside the archive.
    void sendText()
    {
        if (!textWritten)
            return logoff();
        if (!writeText())
            return;
        send(u.m_files + textName, target.remotePath + textName, FtpClient::TransferMode::Ascii, [this] {
            log.AddRunLogLine(QStringLiteral("Uploaded ") + textName + QStringLiteral(" to ") + site);
            logoff();
        });
    }

    void send(const QString &local, const QString &remote, FtpClient::TransferMode mode,
              std::function<void()> then)
    {
        ftp.setLocalFile(local);
        ftp.setRemoteFile(remote);
        ftp.setTransferMode(mode);
        form.AddFtpTraceLine(QStringLiteral("Sending File -> ") + remote);
        u.m_ftpFailed = false;
        failed = false;
        next = [this, remote, then = std::move(then)](bool ok) {
            if (!ok) {
                ftp.abort();
                u.m_lastFtpError = ftp.errorMessage();
                setFailed();
                form.AddFtpTraceLine(QStringLiteral("EXCEPTION: ") + u.m_lastFtpError);
            }
            if (failed) {
                log.AddRunLogLine(site + QStringLiteral(" -> FTP error: ") + u.m_lastFtpError);
                form.AddFtpTraceLine(QStringLiteral("ERROR SENDING FILE -> ") + remote);
                ftp.abort();
                return finish(false);
            }
            then();
        };
        // The archive's upload may be on its way since the logon.
        if (!std::exchange(sendsOnLogon, false))
            ftp.upload();
    }

    void logoff()
    {
        next = [this](bool) { finish(true); };
        ftp.logoff();
    }

    /// Skip and Cancel: the operation in progress ends, failing the attempt.
    void abort()
    {
        if (aborted || !done)
            return;
        aborted = true;
        if (writer) {
            writer->cancel();
        } else if (ftp.busy()) {
            ftp.abort();
        } else {
            // Waiting for another attempt's zip: nothing runs for this one.
            ftp.abort();
            next = nullptr;
            QMetaObject::invokeMethod(
                this, [this] { finish(false); }, Qt::QueuedConnection);
        }
    }

    void finish(bool ok)
    {
        if (!done)
            return;
        const std::function<void(bool)> end = std::exchange(done, nullptr);
        next = nullptr;
        disconnect(&ftp, nullptr, this, nullptr);
        disconnect(&form, nullptr, this, nullptr);
        deleteLater();
        end(ok); // may free the form, and this with it
    }
};

void FtpUpload::UploadToSite(FtpAttempt &form, std::function<void(bool ok)> done, SubmissionLog *log)
{
    auto *steps = new Steps(*this, form, log ? *log : m_log, std::move(done));
    // Everything the attempt needs of the engine is taken now.
    steps->engine = m_engines.engine();
    steps->site = steps->engine.Name;
    steps->target = target();
    steps->hasText = expandTextFile();
    steps->textName = m_textName;
    steps->textContent = m_textContent;
    steps->begin();
}

void FtpUpload::WriteDryRun(SubmissionLog *to)
{
    SubmissionLog &log = to ? *to : m_log;
    const SiteEngine &engine = m_engines.engine();
    const Target target = this->target();
    const bool text = expandTextFile();
    m_textWritten = false;
    // A text file goes into the zip only when there is one; beside a plain
    // archive it is sent on its own.
    const bool textInZip = text && target.zip && engine.addedText() == SiteEngine::AddedText::IncludeInZip;

    log.AddLogLine(QStringLiteral("[Dry run: no connection was made and no file was written]"));
    log.AddLogLine(QStringLiteral("FTP Server: ") + engine.FTP_SERVER);
    log.AddLogLine(QStringLiteral("User: ") + target.user);
    log.AddLogLine(remoteNameLine(target));
    const QString remote = target.remotePath + target.archiveName;
    if (!target.zip) {
        log.AddLogLine(QStringLiteral("Would send ") + m_application.PATH + QStringLiteral(" -> ") + remote);
    } else {
        // The zip is not made: it would be written into the work directory.
        const QString archive = fileNameOf(m_application.PATH);
        QString what = isZipName(archive) ? QStringLiteral("a copy of ") + archive
                                          : QStringLiteral("a zip holding ") + archive;
        if (textInZip)
            what += QStringLiteral(" with ") + m_textName;
        log.AddLogLine(QStringLiteral("Would send ") + m_files + target.archiveName + QStringLiteral(" -> ") +
                       remote + QStringLiteral(" (") + what + QLatin1Char(')'));
    }
    if (!text) {
        log.AddLogLine(QStringLiteral("No text file"));
        return;
    }
    if (textInZip)
        log.AddLogLine(QStringLiteral("Text file in the zip: ") + m_textName);
    else
        log.AddLogLine(QStringLiteral("Would send ") + m_files + m_textName + QStringLiteral(" -> ") +
                       target.remotePath + m_textName + QStringLiteral(" (text)"));
    log.AddLogLine(QStringLiteral("Text file content:"));
    for (const QString &line : AnsiText::splitLines(m_textContent))
        log.AddLogLine(line);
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

bool FtpUpload::PrepareTextFile(const QString &name, const QString &content)
{
    DataFiles::remove(m_files + parseTempName());
    if (name.isEmpty())
        return false;
    DataFiles::remove(m_files + name);
    const QString temporary = m_files + parseTempName();
    DataFiles::write(temporary, textBytes(content));
    return std::rename(QFile::encodeName(temporary).constData(),
                       QFile::encodeName(m_files + name).constData()) == 0;
}

QByteArray FtpUpload::fileStamp(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino)) +
           ':' + QByteArray::number(qlonglong(info.st_size)) + ':' +
           QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
}

QByteArray FtpUpload::zipRecipe(const QString &target, const QString &source, bool copied,
                                const QString &textName, const QByteArray &text)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray &part : {target.toUtf8(), source.toUtf8(), fileStamp(source),
                                   QByteArray(copied ? "copy" : "zip"), textName.toUtf8(), text}) {
        hash.addData(QByteArray::number(part.size()) + ':');
        hash.addData(part);
    }
    return hash.result();
}

void FtpUpload::whenZipFree(std::function<void()> start)
{
    if (m_zipping) {
        m_zipQueue.push_back(std::move(start));
        return;
    }
    m_zipping = true;
    start();
}

void FtpUpload::zipDone()
{
    m_zipping = false;
    if (m_zipQueue.empty())
        return;
    std::function<void()> start = std::move(m_zipQueue.front());
    m_zipQueue.erase(m_zipQueue.begin());
    m_zipping = true;
    start();
}
