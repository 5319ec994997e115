#pragma once

#include <QString>
#include <QStringList>

/// The report browser's decisions: which folders of the reports directory are
/// listed at its two levels (the application folders, then the run folders of
/// one application), what GO opens and what Delete removes. The dialog
/// (`ReportsListDialog`) only asks the user's questions and shows the list.
///
/// A folder counts when it is a real directory (not a symbolic link) whose
/// name does not start with "."; nothing else is listed. Every operation takes
/// a name from the current listing and refuses any other, so whatever a folder
/// name holds, nothing outside the reports directory is opened or deleted.
/// Application folders are listed by name; run folders are named by the run's
/// time stamp and listed newest first.
class ReportBrowser
{
public:
    /// `reportsDirectory` ends with "/".
    explicit ReportBrowser(QString reportsDirectory);

    /// `FormCreate`: lists the application folders at level 1.
    void start();

    int level() const { return m_level; }
    const QStringList &entries() const { return m_entries; }
    const QString &selectedApplication() const { return m_selectedApplication; }
    /// Set when a listing found nothing.
    bool nothingFound() const { return m_nothingFound; }

    struct GoResult
    {
        enum Kind
        {
            /// Nothing listed under that name: nothing happens.
            None,
            /// Level 2: open `page` (the path of the run's main page) and close the dialog.
            OpenPage,
            /// Level 1 with runs: now at level 2.
            Entered,
            /// Level 1 without runs: "No Reports Found", still at level 1.
            NoReports,
        } kind = None;
        QString page = {};
    };
    /// GO (or a double click) on the listed entry `entry`.
    GoResult go(const QString &entry);
    /// UP: back to level 1, listed afresh.
    void up();

    enum class AfterDelete
    {
        /// Nothing listed under that name: nothing happened.
        None,
        /// The list was refreshed at the same level and holds entries.
        Listed,
        /// Level 2 became empty: back at level 1 (act as UP).
        BackToLevel1,
        /// Level 1 became empty: close the dialog.
        Close,
    };
    /// Delete on the listed entry: at level 2 its run, at level 1 every run
    /// of that application and then its folder. The user has confirmed.
    AfterDelete deleteEntry(const QString &entry);

    /// The folders that count in `folder`: application folders by name
    /// (letter case ignored), run folders newest first.
    static QStringList applicationFolders(const QString &reportsDirectory);
    static QStringList runFolders(const QString &applicationFolder);
    /// Deletes every entry directly in `folder` that is not a real directory
    /// (a symbolic link goes, not what it points to); what cannot go stays.
    static void DeleteFilesIn(const QString &folder);
    /// Whether `name` is a plain name of a folder that counts in `parent`.
    static bool countsAsFolder(const QString &parent, const QString &name);

private:
    void listLevel1();
    void listLevel2();
    void setEntries(const QStringList &entries);

    QString m_reportsDirectory;
    int m_level = 1;
    QString m_selectedApplication;
    QStringList m_entries;
    bool m_nothingFound = false;
};
