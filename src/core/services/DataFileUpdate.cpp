/*
 * Downloads a signed data-file archive, checks its signature, unpacks it into a hidden staging
 * folder and moves its files into the engine's sites and categories folders. Run checks the update
 * keys and starts the download. Each finish of the HTTP client reaches answered, which uses m_step
 * to move from the archive to the signature and then to unzip and copy. Every failure goes through
 * fail, which records the message and clears the update directory; end returns to Idle and emits
 * finished. The header, progress and unzip callbacks share the bar state, and m_quiet keeps the
 * signature fetch off the bar.
 */
#include "DataFileUpdate.h"

#include "ServiceAddresses.h"
#include "platform/DataFiles.h"
#include "platform/FileError.h"
#include "platform/SignatureCheck.h"
#include "platform/ZipReader.h"
#include "store/DataTree.h"
#include "store/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Besides naming the download, a name containing this is kept out of the sites folder by the copy
// step.
const QString ArchiveName = QStringLiteral("snsites.zip");
// Any name holding ".cat" anywhere goes to the categories folder, not only one ending in it.
const QString CatMark = QStringLiteral(".cat");
/// The hidden folder an archive is unpacked into, in the update directory.
const QString StagingPrefix = QStringLiteral(".unpack-");
// Appended to every message where the engine files were left as they were.
const QString NothingChanged = QStringLiteral("; nothing was changed.");

/// The files of the update directory that the copy step looks at: plain
/// files, no hidden ones (those are the file layer's own temporaries).
QStringList updateFiles(const QString &folder)
{
    // Sorted by name, so the copy order and the rule that a later file for the same place wins
    // follow this order.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &n) { return n.startsWith(QLatin1Char('.')); }),
                names.end());
    return names;
}

bool renameFile(const QString &from, const QString &to)
{
    // std::rename on POSIX replaces an existing target in one step, whereas QFile::rename refuses
    // when the target exists.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

/// Forces a file's bytes, or a folder's entries, to the disk.
void syncToDisk(const QString &path, int flags)
{
    // A path that cannot be opened is silently skipped; syncing is best effort. O_DIRECTORY is
    // passed when a folder's entries are synced.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

/// One file of the archive and the place it goes.
struct Placement
{
    QString source;
    QString target;
    QString status;
    /// Where the file the target held was put aside; empty while none was.
    QString aside;
    // Set once the source has been moved onto the target, so undo knows to move it back.
    bool placed = false;
};

} // namespace

DataFileUpdate::DataFileUpdate(const DataTree &tree, QObject *parent)
    : QObject(parent), m_tree(tree), m_keys(ServiceAddresses::defaults().UPDATEKEY), m_rename(renameFile)
{
    m_http.setUserAgent(userAgent());
    connect(&m_http, &HttpClient::finished, this, &DataFileUpdate::answered);
    connect(&m_http, &HttpClient::headerReceived, this,
            [this](const QByteArray &name, const QByteArray &value) {
                // Only the archive download resizes the bar; the signature fetch runs quiet.
                if (m_quiet || name.toUpper() != "CONTENT-LENGTH")
                    return;
                bool ok = false;
                const qint64 size = value.toLongLong(&ok);
                // A length that is not positive or exceeds UnknownSize is ignored, and the bar
                // keeps its range and expected size.
                if (ok && size > 0 && size <= UnknownSize) {
                    m_expectedSize = size;
                    resetBar(m_barMinimum, int(m_expectedSize), m_barPosition);
                }
            });
    connect(&m_http, &HttpClient::progress, this, [this](int, qint64 received) {
        if (m_quiet)
            return;
        // Received bytes are clamped to UnknownSize so the int position cannot overflow.
        m_barPosition = int(std::min<qint64>(received, UnknownSize));
        emit progressChanged(m_barPosition);
        status(QStringLiteral("Received %1K of %2K").arg(received / 1024).arg(m_expectedSize / 1024));
        // More bytes than announced still show 100; 1024 of 2048 expected gives 50.
        emit percentChanged(int(std::min<qint64>(received * 100 / m_expectedSize, 100)));
    });
}

QString DataFileUpdate::setProxy(const QString &proxy, const QString &port)
{
    // The proxy is cleared first, so a bad port leaves a direct connection.
    m_http.setProxy(QString());
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    if (!ok || number < 0 || number > 65535) {
        return QStringLiteral(
                   "The proxy port \"%1\" is not a whole number from 0 to 65535; the update connects "
                   "without the proxy.")
            .arg(port);
    }
    // A proxy name shorter than four characters counts as none, so "" or "abc" connect directly.
    if (proxy.size() >= 4)
        m_http.setProxy(proxy + QLatin1Char(':') + QString::number(number));
    return {};
}

PasswordNotice DataFileUpdate::useProxyOf(ProgramSettings &settings, SettingsStore &store,
                                          QString *portProblem)
{
    const QString problem = setProxy(settings.PROXY, settings.PORT);
    if (portProblem)
        *portProblem = problem;
    // Credentials are cleared each time so earlier ones never carry over to a run without a proxy.
    m_http.setProxyCredentials(QString(), QString());
    // The store is asked for the password only when a proxy is set and the settings say it needs
    // one.
    if (m_http.proxy().isEmpty() || !settings.proxyNeedsPassword())
        return {};
    const PasswordNotice notice = store.ProvideProxyPassword(settings);
    m_http.setProxyCredentials(settings.PROXYUSERNAME, settings.PROXYPASSWORD);
    return notice;
}

QString DataFileUpdate::signatureAddress() const
{
    qsizetype end = m_address.size();
    for (const QChar mark : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = m_address.indexOf(mark);
        if (at >= 0)
            end = std::min(end, at);
    }
    return m_address.left(end) + QStringLiteral(".sig") + m_address.mid(end);
}

QString DataFileUpdate::archiveFile() const
{
    return m_tree.updatesDirectory() + ArchiveName;
}

void DataFileUpdate::ClearUpdateDir()
{
    // Plain, hidden and system files are removed, but of the subfolders only the staging folders.
    const QDir dir(m_tree.updatesDirectory());
    for (const QString &name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QFile::remove(dir.filePath(name));
    // What an update that was killed while it unpacked left.
    for (const QString &name :
         dir.entryList({StagingPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(dir.filePath(name)).removeRecursively();
    DataFiles::invalidateCache();
}

void DataFileUpdate::status(const QString &text)
{
    emit statusChanged(text);
}

void DataFileUpdate::resetBar(int minimum, int maximum, int position)
{
    m_barMinimum = minimum;
    // The range never inverts and the position stays inside it: resetBar(1, 0, 5) gives range 1..1
    // at position 1.
    m_barMaximum = std::max(minimum, maximum);
    m_barPosition = std::clamp(position, m_barMinimum, m_barMaximum);
    emit progressRangeChanged(m_barMinimum, m_barMaximum);
    emit progressChanged(m_barPosition);
}

void DataFileUpdate::stepBar()
{
    // The bar stops at its maximum instead of overrunning.
    if (m_barPosition < m_barMaximum)
        emit progressChanged(++m_barPosition);
}

DataFileUpdate::Outcome DataFileUpdate::fail(const QString &message)
{
    m_error = message;
    ClearUpdateDir();
    // A failure after cancel() reports Cancelled rather than Failed, whatever step it came from.
    return m_cancelled ? Outcome::Cancelled : Outcome::Failed;
}

void DataFileUpdate::cancel()
{
    // The flag is set before the exchange is aborted, so the failure that follows is reported as
    // cancelled.
    m_cancelled = true;
    m_http.cancel();
}

void DataFileUpdate::end(Outcome outcome)
{
    m_step = Step::Idle;
    emit finished(outcome);
}

void DataFileUpdate::Run()
{
    // A second Run while one is in progress does nothing.
    if (running())
        return;
    m_error.clear();
    m_cancelled = false;
    m_updateDone = false;
    // Leftovers of an earlier run are removed before anything is downloaded.
    ClearUpdateDir();
    QString keyProblem;
    // The keys are checked before any network traffic; with none usable nothing is fetched.
    if (SignatureCheck::publicKeys(m_keys, &keyProblem).isEmpty()) {
        const Outcome outcome = fail(
            QStringLiteral("The update cannot be checked: %1 (UPDATEKEY)").arg(keyProblem) + NothingChanged);
        m_step = Step::Archive;
        // The end is queued so finished is emitted after Run returns, as it is after a download;
        // end then sets the step back to Idle.
        QMetaObject::invokeMethod(
            this, [this, outcome] { end(outcome); }, Qt::QueuedConnection);
        return;
    }
    startDownload();
}

void DataFileUpdate::answered(bool ok)
{
    switch (m_step) {
    case Step::Idle:
        // An answer arriving with no update in progress is ignored.
        return;
    case Step::Archive:
        if (downloaded(ok))
            startSignature();
        else
            end(fail(m_error));
        return;
    case Step::Signature:
        if (!checkSignature(ok)) {
            end(fail(m_error));
            return;
        }
        resetBar(0, 100, 0);
        status(QStringLiteral("Unzipping Data Files..."));
        // Unzipping and copying run synchronously inside this handler, so the update ends here
        // either way.
        if (!unzip()) {
            end(fail(m_error));
            return;
        }
        end(Outcome::Installed);
        return;
    }
}

void DataFileUpdate::startDownload()
{
    m_step = Step::Archive;
    // The expected size stays UnknownSize until a Content-Length header replaces it.
    m_expectedSize = UnknownSize;
    resetBar(0, 100, 0);
    emit percentChanged(0);
    m_http.setUrl(m_address);
    // The archive streams into its file (a temporary beside it until the
    // download is whole), never whole into memory, and no longer than the limit.
    m_file = std::make_unique<QSaveFile>(archiveFile());
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_error = FileError::cannotCreate(archiveFile()).message();
        m_file.reset();
        // A file that cannot be opened ends the update through a queued call, so finished still
        // comes after Run returns.
        QMetaObject::invokeMethod(
            this, [this] { end(fail(m_error)); }, Qt::QueuedConnection);
        return;
    }
    // The archive is readable and writable by its owner only.
    m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The body streams into the file, capped at m_maxBytes.
    m_http.setBodyDevice(m_file.get(), m_maxBytes);
    status(QStringLiteral("Connecting to Delmora HQ Server"));
    m_http.startGet();
}

bool DataFileUpdate::downloaded(bool received)
{
    // The client is detached from the file before the file is destroyed on return.
    m_http.setBodyDevice(nullptr, 0);
    // An archive not committed is removed with its temporary.
    const std::unique_ptr<QSaveFile> file = std::move(m_file);
    if (!received) {
        QString reason = m_http.errorMessage();
        // When the size cap was the reason, the name of the setting is added to the message.
        if (reason == HttpClient::tooLargeText(m_maxBytes))
            reason += QStringLiteral(" (the setting UPDATEMAXBYTES)");
        m_error = m_cancelled ? QStringLiteral("The update was cancelled.")
                              : QStringLiteral("The data files could not be downloaded: %1.").arg(reason);
        return false;
    }
    // A status outside 2xx leaves the file uncommitted, so it is discarded.
    if (m_http.statusCode() < 200 || m_http.statusCode() > 299) {
        m_error = refusal();
        return false;
    }
    if (!file->commit()) {
        m_error = FileError::cannotCreate(archiveFile()).message();
        return false;
    }
    // The listing of the update directory is forgotten now that the archive is there.
    DataFiles::forgetListing(m_tree.updatesDirectory());
    return true;
}

QString DataFileUpdate::refusal() const
{
    const int code = m_http.statusCode();
    const QString answer = QStringLiteral("%1 %2").arg(code).arg(m_http.reasonPhrase());
    const QString check = QStringLiteral(". Check the proxy user name and password in the Settings");
    // With a proxy set, 407 blames the proxy and points at its login settings.
    if (!m_http.proxy().isEmpty() && code == 407)
        return QStringLiteral("The proxy %1 refused the update: it answered %2").arg(m_http.proxy(), answer) +
               check + NothingChanged;
    // Some proxies answer a wrong password with 401, as a server would.
    if (!m_http.proxy().isEmpty() && code == 401 && !m_http.proxyUserName().isEmpty())
        return QStringLiteral("The proxy %1 or the update server refused the login: %2")
                   .arg(m_http.proxy(), answer) +
               check + NothingChanged;
    // Any other refusal is blamed on the update server.
    return QStringLiteral("The update server answered %1").arg(answer) + NothingChanged;
}

void DataFileUpdate::startSignature()
{
    m_step = Step::Signature;
    status(QStringLiteral("Checking Signature..."));
    m_http.setUrl(signatureAddress());
    // Quiet keeps the signature's header and progress from moving the bar.
    m_quiet = true;
    m_http.startGet();
}

bool DataFileUpdate::checkSignature(bool answered)
{
    // Quiet is reset first, on every path out of the signature step.
    m_quiet = false;
    const QString address = signatureAddress();
    if (!answered) {
        m_error = m_cancelled ? QStringLiteral("The update was cancelled.")
                              : QStringLiteral("The signature of the data files could not be downloaded: %1")
                                        .arg(m_http.errorMessage()) +
                                    NothingChanged;
        return false;
    }
    const int code = m_http.statusCode();
    // A missing signature is a refusal, not an error to retry: an unsigned archive is never
    // installed.
    if (code == 404 || code == 410) {
        m_error =
            QStringLiteral("The archive is not signed (the update server has no %1): an unsigned archive "
                           "is never installed")
                .arg(address) +
            NothingChanged;
        return false;
    }
    if (code < 200 || code > 299) {
        m_error = refusal();
        return false;
    }
    QString problem;
    // The keys are parsed again here; Run has already refused a key list that gives none.
    const QList<QByteArray> keys = SignatureCheck::publicKeys(m_keys, &problem);
    // The signature is the body of this second exchange, checked against the archive file on disk.
    switch (SignatureCheck::verifyFile(archiveFile(), m_http.body(), keys)) {
    case SignatureCheck::Result::Valid:
        return true;
    case SignatureCheck::Result::Invalid:
        m_error =
            QStringLiteral("The archive's signature is not one of the update keys: it was not signed by "
                           "the maker or was changed on the way") +
            NothingChanged;
        return false;
    case SignatureCheck::Result::CannotRead:
        // CannotRead falls through to the cannot-open message below.
        break;
    }
    m_error = FileError::cannotOpen(archiveFile()).message() + NothingChanged;
    return false;
}

bool DataFileUpdate::unzip()
{
    const QString updates = m_tree.updatesDirectory();
    if (!DataFiles::exists(archiveFile())) {
        m_error = QStringLiteral("The downloaded archive is missing.");
        return false;
    }
    ZipReader zip;
    if (!zip.open(archiveFile())) {
        m_error =
            QStringLiteral("The downloaded file is not a readable zip archive (%1)").arg(zip.errorMessage()) +
            NothingChanged;
        return false;
    }
    ZipReader::Observer observer;
    // Each member's bar has one step per 32 KiB; a 100 KiB member (102400 bytes) gives a range of
    // 1..3.
    observer.memberStarted = [this](const QString &, qint64 size) {
        resetBar(1, 10, 1);
        resetBar(1, int(std::clamp<qint64>(size / 32768, 1, UnknownSize)), 1);
        if (size < 32768)
            stepBar();
    };
    observer.progressStep = [this] { stepBar(); };
    observer.skipped = [this](const QString &member, const QString &reason) {
        status(QStringLiteral("Skipping %1 (%2)").arg(member, reason));
    };
    // After each batch, the bar returns to a range of 1..10.
    observer.batchEnded = [this] { resetBar(1, 10, 1); };
    // Members are unpacked into a hidden folder of their own beside the archive.
    QTemporaryDir staging(updates + StagingPrefix + QStringLiteral("XXXXXX"));
    if (!staging.isValid()) {
        m_error = FileError::cannotCreate(staging.path()).message() + NothingChanged;
        return false;
    }
    if (!zip.extractAll(staging.path(), observer)) {
        switch (zip.failure()) {
        case ZipReader::Failure::TooLarge:
            m_error = QStringLiteral("The downloaded archive is larger than an engine update can be (%1)")
                          .arg(zip.errorMessage());
            break;
        case ZipReader::Failure::CannotWrite:
            m_error = zip.errorMessage();
            break;
        // An extraction failure that names no cause is reported as damage.
        case ZipReader::Failure::None:
        case ZipReader::Failure::Damaged:
            m_error = QStringLiteral("The downloaded archive is damaged (%1)").arg(zip.errorMessage());
            break;
        }
        m_error += NothingChanged;
        return false;
    }
    // The archive is closed before its files are moved.
    zip.close();

    status(QStringLiteral("Copy Data Files..."));
    if (!CopyUpdateFiles(staging.path()))
        return false;
    status(QStringLiteral("Deleting Archive..."));
    status(QStringLiteral("Data Update Complete"));
    // Set only after every file is in place and the update directory is cleared.
    m_updateDone = true;
    return true;
}

bool DataFileUpdate::CopyUpdateFiles(const QString &staging)
{
    const QString sites = m_tree.sitesDirectory();
    const QString cat = m_tree.categoriesDirectory();
    const QStringList names = updateFiles(staging);

    // Where each file goes: "Sites.dat" first, then the other files but the
    // ".cat" ones into sites, then the ".cat" ones into cat. Names match
    // without regard to letter case: a later file for the same place wins
    // (as when copied one after the other), an existing file keeps its name.
    QList<Placement> plan;
    QHash<QString, qsizetype> planned;
    const auto place = [&](const QString &name, const QString &folder, const QString &as,
                           const QString &text) {
        // The key is the folder plus the lowercased name, so "SITES.DAT" and "sites.dat" share a
        // place; the later one only swaps the source, and the target resolved for the first stays.
        const QString key = folder + as.toLower();
        const QString source = staging + QLatin1Char('/') + name;
        if (const auto it = planned.constFind(key); it != planned.cend()) {
            plan[*it].source = source;
            return;
        }
        planned.insert(key, plan.size());
        plan.append({source, DataFiles::resolve(folder + as), text, {}, false});
    };
    // Sites.dat is found without regard to case and placed first; the loop below meets it again
    // and only sets the same source.
    const auto sitesList = std::find_if(names.begin(), names.end(), [](const QString &n) {
        return n.compare(QLatin1String("Sites.dat"), Qt::CaseInsensitive) == 0;
    });
    if (sitesList != names.end())
        place(*sitesList, sites, QStringLiteral("sites.dat"), QStringLiteral("Copying Sites.Dat..."));
    for (const QString &name : names) {
        if (!name.contains(CatMark) && !name.contains(ArchiveName))
            place(name, sites, name, QStringLiteral("Copying ") + name);
    }
    for (const QString &name : names) {
        if (name.contains(CatMark))
            place(name, cat, name, QStringLiteral("Copying ") + name);
    }

    // Every place is checked before anything moves: its folder must be there
    // and nothing but a file may stand under its name (in any letter case).
    QHash<QString, QSet<QString>> notFiles;
    for (const QString &folder : {sites, cat}) {
        QSet<QString> &set = notFiles[folder];
        const QDir dir(folder);
        for (const QFileInfo &entry :
             dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            // Folders, links to folders and other non-file entries are collected by lowercased
            // name.
            if (!entry.isFile())
                set.insert(entry.fileName().toLower());
        }
    }
    for (const Placement &p : plan) {
        const QFileInfo target(p.target);
        const QString folder = target.path() + QLatin1Char('/');
        // One bad target fails the whole update before a single file has moved.
        if (!QFileInfo(folder).isDir() || notFiles.value(folder).contains(target.fileName().toLower())) {
            m_error = FileError::cannotCreate(p.target).message() + NothingChanged;
            return false;
        }
    }

    // The unpacked files reach the disk before any of them takes the place
    // of an engine file.
    for (const Placement &p : plan)
        syncToDisk(p.source, 0);
    // The displaced engine files wait here under their plan index until the copy is done.
    QTemporaryDir aside(m_tree.updatesDirectory() + QStringLiteral(".undo-XXXXXX"));
    if (!aside.isValid()) {
        m_error = FileError::cannotCreate(aside.path()).message() + NothingChanged;
        return false;
    }
    // Undo walks back from the last entry: it moves each placed file back to staging and each
    // set-aside file back to its target. The rename is written first so that every one is tried
    // even after a failure, and the result is false if any failed.
    const auto undo = [&](qsizetype count) {
        bool whole = true;
        for (qsizetype i = count - 1; i >= 0; --i) {
            Placement &p = plan[i];
            if (p.placed)
                whole = m_rename(p.target, p.source) && whole;
            if (!p.aside.isEmpty())
                whole = m_rename(p.aside, p.target) && whole;
        }
        return whole;
    };
    for (qsizetype i = 0; i < plan.size(); ++i) {
        Placement &p = plan[i];
        status(p.status);
        const QFileInfo existing(p.target);
        bool moved = true;
        // A dangling link reports exists() as false, so it is checked separately and moved aside
        // too.
        if (existing.exists() || existing.isSymLink()) {
            const QString away = aside.filePath(QString::number(i));
            moved = m_rename(p.target, away);
            if (moved)
                p.aside = away;
        }
        // The file is placed only if the old one was set aside (or there was none) and the source
        // then moved.
        p.placed = moved && m_rename(p.source, p.target);
        if (p.placed)
            continue;
        m_error = FileError::cannotCreate(p.target).message();
        // The failing entry is included, since its old file may already sit aside though nothing
        // was placed.
        if (undo(i + 1)) {
            m_error += NothingChanged;
        } else {
            // Keeping the aside folder preserves the files that could not be put back.
            aside.setAutoRemove(false);
            m_error += QStringLiteral("; the engine data could not be restored completely: the files it held "
                                      "are kept in %1.")
                           .arg(aside.path());
        }
        DataFiles::invalidateCache();
        return false;
    }
    // The folders are synced so the renames themselves reach the disk.
    syncToDisk(sites, O_DIRECTORY);
    syncToDisk(cat, O_DIRECTORY);
    DataFiles::invalidateCache();
    status(QStringLiteral("Cleaning Update Directory..."));
    // Clearing the update directory removes the downloaded archive and its leftovers.
    ClearUpdateDir();
    return true;
}
