/*
 * Browses a reports directory in two levels: level 1 lists application folders alphabetically, and
 * level 2 lists the run folders of the chosen application, newest first. start() and up() return
 * to level 1, go() enters an application or gives the path of a run's main page, and deleteEntry()
 * removes a run or a whole application and tells the caller where the listing ended up. A name
 * handed back counts only when it is in the current listing and is plain, and folders are checked
 * on disk again before entering or deleting, never counting links or hidden names.
 * m_reportsDirectory is joined to names without a separator, so it has to end with one.
 */
#include "ReportBrowser.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString MainPage = QStringLiteral("MainReport.htm");

/// Whether `a` is a later run stamp than `b`. Stamps are numbers joined by
/// "-" ("2024-03-04-14-05-07-045", a second run of that millisecond "...-045-2");
/// the numbers compare as numbers, so "...-10" follows "...-9". A name that is
/// no stamp compares as text behind the stamps.
bool newerStamp(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('-'));
    const QStringList pb = b.split(QLatin1Char('-'));
    // Example: "...-045-2" against "...-045": every shared part is equal, the loop ends, and the
    // longer stamp wins, so the second run sorts first.
    for (qsizetype i = 0; i < std::min(pa.size(), pb.size()); ++i) {
        bool na = false;
        bool nb = false;
        const qlonglong va = pa.at(i).toLongLong(&na);
        const qlonglong vb = pb.at(i).toLongLong(&nb);
        if (na && nb) {
            if (va != vb)
                return va > vb;
        } else if (na != nb) {
            // When only one part is a number, the side with the number counts as newer, which puts
            // stamps ahead of other names.
            return na;
        } else if (const int c = pa.at(i).compare(pb.at(i)); c != 0) {
            return c > 0;
        }
    }
    // Equal stamps give false both ways, as std::sort requires.
    return pa.size() > pb.size();
}

bool isPlainName(const QString &name)
{
    // Guards every name that comes back from the caller before it is joined into a path.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QStringList foldersIn(const QString &parent)
{
    QStringList folders;
    // Hidden entries are left out by the listing itself; links are looked at one by one.
    const QFileInfoList infos = QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &info : infos) {
        // isDir() follows links, so a link to a folder is dropped by the isSymLink() check.
        if (!info.isSymLink() && info.isDir() && !info.fileName().startsWith(QLatin1Char('.')))
            folders.append(info.fileName());
    }
    return folders;
}

} // namespace

ReportBrowser::ReportBrowser(QString reportsDirectory) : m_reportsDirectory(std::move(reportsDirectory)) {}

void ReportBrowser::start()
{
    m_level = 1;
    m_selectedApplication.clear();
    listLevel1();
}

QStringList ReportBrowser::applicationFolders(const QString &reportsDirectory)
{
    QStringList folders = foldersIn(reportsDirectory);
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) {
        // Case-insensitive order, with ties broken case-sensitively so "abc" and "ABC" always come
        // out in the same order.
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return folders;
}

QStringList ReportBrowser::runFolders(const QString &applicationFolder)
{
    QStringList folders = foldersIn(applicationFolder);
    std::sort(folders.begin(), folders.end(), newerStamp);
    return folders;
}

bool ReportBrowser::countsAsFolder(const QString &parent, const QString &name)
{
    if (!isPlainName(name) || name.startsWith(QLatin1Char('.')))
        return false;
    const QFileInfo info(QDir(parent).filePath(name));
    // isSymLink() comes first because isDir() alone is also true for a link to a folder.
    return !info.isSymLink() && info.isDir();
}

void ReportBrowser::DeleteFilesIn(const QString &folder)
{
    const QDir dir(folder);
    // Hidden and system entries are listed too, so a run folder is emptied of all its files and
    // links.
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos) {
        // A link to a folder is removed as a link; its target is never entered.
        if (info.isDir() && !info.isSymLink())
            continue;
        QFile::remove(info.filePath());
    }
}

void ReportBrowser::setEntries(const QStringList &entries)
{
    m_entries = entries;
    // Recorded at each listing, so the flag tells whether the latest listing found anything.
    m_nothingFound = m_entries.isEmpty();
}

void ReportBrowser::listLevel1()
{
    setEntries(applicationFolders(m_reportsDirectory));
}

void ReportBrowser::listLevel2()
{
    setEntries(runFolders(m_reportsDirectory + m_selectedApplication));
}

ReportBrowser::GoResult ReportBrowser::go(const QString &entry)
{
    if (!m_entries.contains(entry) || !isPlainName(entry))
        return {};
    // At level 2 the entry is not checked on disk; the caller opens the page path and handles a
    // missing page.
    if (m_level == 2) {
        const QString page = m_reportsDirectory + m_selectedApplication + QLatin1Char('/') + entry +
                             QLatin1Char('/') + MainPage;
        return {GoResult::OpenPage, page};
    }
    // The folder vanished or was replaced by something else since the listing, which is refreshed.
    if (!countsAsFolder(m_reportsDirectory, entry)) {
        listLevel1();
        return {GoResult::NoReports};
    }
    m_selectedApplication = entry;
    listLevel2();
    // An application without runs is not entered: the browser stays at level 1.
    if (!m_entries.isEmpty()) {
        m_level = 2;
        return {GoResult::Entered};
    }
    listLevel1();
    return {GoResult::NoReports};
}

void ReportBrowser::up()
{
    m_level = 1;
    listLevel1();
}

ReportBrowser::AfterDelete ReportBrowser::deleteEntry(const QString &entry)
{
    if (!m_entries.contains(entry) || !isPlainName(entry))
        return AfterDelete::None;
    if (m_level == 2) {
        const QString application = m_reportsDirectory + m_selectedApplication;
        // Checked again now: the folder may have been replaced since it was listed.
        if (countsAsFolder(m_reportsDirectory, m_selectedApplication) && countsAsFolder(application, entry)) {
            const QString run = application + QLatin1Char('/') + entry;
            DeleteFilesIn(run);
            QDir(application).rmdir(entry);
        }
        // The runs are listed again whether or not the deletion happened; when none are left, the
        // browser returns to level 1.
        listLevel2();
        if (!m_entries.isEmpty())
            return AfterDelete::Listed;
        up();
        return AfterDelete::BackToLevel1;
    }

    if (countsAsFolder(m_reportsDirectory, entry)) {
        const QString application = m_reportsDirectory + entry;
        const QStringList runs = runFolders(application);
        // All files are deleted first, then the folders; rmdir removes only empty folders, so a
        // run holding a subfolder, or an application folder still holding files, is kept and
        // listed again.
        for (const QString &run : runs)
            DeleteFilesIn(application + QLatin1Char('/') + run);
        for (const QString &run : runs)
            QDir(application).rmdir(run);
        QDir(m_reportsDirectory).rmdir(entry);
    }
    listLevel1();
    // Close when no application folder is left to show.
    return m_entries.isEmpty() ? AfterDelete::Close : AfterDelete::Listed;
}
