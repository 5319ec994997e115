#include "DataFileUpdate.h"

#include "platform/DataFiles.h"
#include "platform/FileError.h"
#include "platform/ZipReader.h"
#include "store/GlobalWide.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString ArchiveName = QStringLiteral("snsites.zip");
const QString CatMark = QStringLiteral(".cat");

/// The files of the update directory that the copy step looks at: plain
/// files, no hidden ones (those are the file layer's own temporaries).
QStringList updateFiles(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &n) { return n.startsWith(QLatin1Char('.')); }),
                names.end());
    return names;
}

void copyFile(const QString &from, const QString &to)
{
    const std::optional<QByteArray> bytes = DataFiles::read(from);
    if (!bytes)
        throw FileError::cannotOpen(from);
    DataFiles::write(to, *bytes);
}

} // namespace

DataFileUpdate::DataFileUpdate(const TGWide &global, QObject *parent) : QObject(parent), m_global(global)
{
    m_http.setUserAgent(userAgent());
    connect(&m_http, &HttpClient::headerReceived, this,
            [this](const QByteArray &name, const QByteArray &value) {
                if (name.toUpper() != "CONTENT-LENGTH")
                    return;
                bool ok = false;
                const qint64 size = value.toLongLong(&ok);
                if (ok && size > 0 && size <= UnknownSize) {
                    m_expectedSize = size;
                    resetBar(m_barMinimum, int(m_expectedSize), m_barPosition);
                }
            });
    connect(&m_http, &HttpClient::progress, this, [this](int, qint64 received) {
        m_barPosition = int(std::min<qint64>(received, UnknownSize));
        emit progressChanged(m_barPosition);
        status(QStringLiteral("Received %1K of %2K").arg(received / 1024).arg(m_expectedSize / 1024));
        emit percentChanged(int(std::min<qint64>(received * 100 / m_expectedSize, 100)));
    });
}

QString DataFileUpdate::setProxy(const QString &proxy, const QString &port)
{
    m_http.setProxy(QString());
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    if (!ok || number < 0 || number > 65535) {
        return QStringLiteral(
                   "The proxy port \"%1\" is not a whole number from 0 to 65535; the update connects "
                   "without the proxy.")
            .arg(port);
    }
    if (proxy.size() >= 4)
        m_http.setProxy(proxy + QLatin1Char(':') + QString::number(number));
    return {};
}

QString DataFileUpdate::archiveFile() const
{
    return m_global.updatesDirectory() + ArchiveName;
}

void DataFileUpdate::ClearUpdateDir()
{
    const QDir dir(m_global.updatesDirectory());
    for (const QString &name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QFile::remove(dir.filePath(name));
    DataFiles::invalidateCache();
}

void DataFileUpdate::status(const QString &text)
{
    emit statusChanged(text);
}

void DataFileUpdate::resetBar(int minimum, int maximum, int position)
{
    m_barMinimum = minimum;
    m_barMaximum = std::max(minimum, maximum);
    m_barPosition = std::clamp(position, m_barMinimum, m_barMaximum);
    emit progressRangeChanged(m_barMinimum, m_barMaximum);
    emit progressChanged(m_barPosition);
}

void DataFileUpdate::stepBar()
{
    if (m_barPosition < m_barMaximum)
        emit progressChanged(++m_barPosition);
}

DataFileUpdate::Outcome DataFileUpdate::fail(const QString &message)
{
    m_error = message;
    ClearUpdateDir();
    return m_cancelled ? Outcome::Cancelled : Outcome::Failed;
}

void DataFileUpdate::cancel()
{
    m_cancelled = true;
    m_http.cancel();
}

DataFileUpdate::Outcome DataFileUpdate::Run()
{
    m_error.clear();
    m_cancelled = false;
    m_updateDone = false;
    ClearUpdateDir();
    if (!download())
        return fail(m_error);
    resetBar(0, 100, 0);
    status(QStringLiteral("Unzipping Data Files..."));
    if (!unzip())
        return fail(m_error);
    return Outcome::Installed;
}

bool DataFileUpdate::download()
{
    m_expectedSize = UnknownSize;
    resetBar(0, 100, 0);
    emit percentChanged(0);
    m_http.setUrl(m_address);
    status(QStringLiteral("Connecting to Delmora HQ Server"));
    if (!m_http.get()) {
        m_error =
            m_cancelled
                ? QStringLiteral("The update was cancelled.")
                : QStringLiteral("The data files could not be downloaded: %1.").arg(m_http.errorMessage());
        return false;
    }
    if (m_http.statusCode() < 200 || m_http.statusCode() > 299) {
        m_error = QStringLiteral("The update server answered %1 %2; nothing was changed.")
                      .arg(m_http.statusCode())
                      .arg(m_http.reasonPhrase());
        return false;
    }
    try {
        DataFiles::write(archiveFile(), m_http.body());
    } catch (const FileError &e) {
        m_error = e.message();
        return false;
    }
    return true;
}

bool DataFileUpdate::unzip()
{
    const QString updates = m_global.updatesDirectory();
    if (!DataFiles::exists(archiveFile())) {
        m_error = QStringLiteral("The downloaded archive is missing.");
        return false;
    }
    ZipReader zip;
    if (!zip.open(archiveFile())) {
        m_error =
            QStringLiteral("The downloaded file is not a readable zip archive (%1); nothing was changed.")
                .arg(zip.errorMessage());
        return false;
    }
    ZipReader::Observer observer;
    observer.memberStarted = [this](const QString &, qint64 size) {
        resetBar(1, 10, 1);
        resetBar(1, int(std::max<qint64>(size / 32768, 1)), 1);
        if (size < 32768)
            stepBar();
    };
    observer.progressStep = [this] { stepBar(); };
    observer.skipped = [this](const QString &member, const QString &reason) {
        status(QStringLiteral("Skipping %1 (%2)").arg(member, reason));
    };
    observer.batchEnded = [this] { resetBar(1, 10, 1); };
    // Members are unpacked beside the archive into a hidden folder of their
    // own and join the update directory only when every one read back whole.
    QTemporaryDir staging(updates + QStringLiteral(".unpack-XXXXXX"));
    if (!staging.isValid()) {
        m_error = FileError::cannotCreate(staging.path()).message();
        return false;
    }
    if (!zip.extractAll(staging.path(), observer)) {
        m_error = QStringLiteral("The downloaded archive is damaged (%1); nothing was changed.")
                      .arg(zip.errorMessage());
        return false;
    }
    zip.close();
    for (const QString &name : updateFiles(staging.path()))
        QFile::rename(staging.filePath(name), updates + name);
    DataFiles::invalidateCache();

    status(QStringLiteral("Copy Data Files..."));
    try {
        CopyUpdateFiles();
    } catch (const FileError &e) {
        m_error = e.message();
        return false;
    }
    status(QStringLiteral("Deleting Archive..."));
    status(QStringLiteral("Data Update Complete"));
    m_updateDone = true;
    return true;
}

void DataFileUpdate::CopyUpdateFiles()
{
    const QString updates = m_global.updatesDirectory();
    const QString sites = m_global.sitesDirectory();
    const QString cat = m_global.categoriesDirectory();
    if (DataFiles::exists(updates + QStringLiteral("Sites.dat"))) {
        status(QStringLiteral("Copying Sites.Dat..."));
        copyFile(DataFiles::resolve(updates + QStringLiteral("Sites.dat")),
                 sites + QStringLiteral("sites.dat"));
    }
    const QStringList names = updateFiles(updates);
    for (const QString &name : names) {
        if (name.contains(CatMark) || name.contains(ArchiveName))
            continue;
        status(QStringLiteral("Copying ") + name);
        copyFile(updates + name, sites + name);
    }
    for (const QString &name : names) {
        if (!name.contains(CatMark))
            continue;
        status(QStringLiteral("Copying ") + name);
        copyFile(updates + name, cat + name);
    }
    status(QStringLiteral("Cleaning Update Directory..."));
    ClearUpdateDir();
}
