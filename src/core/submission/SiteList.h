#pragma once

#include "SiteListEntry.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class DataTree;
class EngineLibrary;
struct ApplicationProfile;
struct SiteEngine;

/// What the entry editor below the list shows for one entry.
struct SiteEntryEditor
{
    struct CategorySelector
    {
        /// Enabled (white) when the engine uses the category and its file exists.
        bool enabled = false;
        /// The shown texts of the category file's lines, in file order.
        QStringList items;
        /// The item to select: the first equal to the entry's category, else
        /// the first item; -1 without items.
        int index = -1;
    };

    /// "a NEW first time submission" checked; otherwise the update button.
    bool submitNew = true;
    CategorySelector category1;
    CategorySelector category2;
    /// The post check box.
    bool post = false;
};

/// The three changing captions of the list's pop-up menu for one entry.
struct SitePopupCaptions
{
    QString toPost;         // SG_PopUp_ToPost
    QString asPost;         // SG_PopUp_AsPost
    QString changePostDate; // SG_PopUp_ChangePostDate
};

/// The entries that will be posted, as the submission run counts them.
struct PostCounts
{
    int total = 0;
    int newSites = 0;
    int update = 0;
    int http = 0;
    int ftp = 0;
    int ftpWithZip = 0;
    int email = 0;

    /// Counts one entry that will be posted.
    void add(const SiteListEntry &entry);

    bool operator==(const PostCounts &) const = default;
};

/// The site list of the current application: one entry per listed engine that
/// has its settings file, in the order of the all-sites list, merged with what
/// was saved for the application. Holds the list's changed mark and its
/// building state.
///
/// Every operation that decides something lives here; the Sites tab only asks
/// the user's questions and calls these. An operation that changes post flags
/// emits postFlagsChanged, which the run's tally follows. Operations taking a
/// row do nothing for a row that is not in the list (no entry selected).
///
/// The compatibility rules read the application given at creation at the
/// moment they run, so unsaved edits of its platform and status count.
class SiteList : public QObject
{
    Q_OBJECT

public:
    explicit SiteList(const ApplicationProfile &application, QObject *parent = nullptr);

    const QList<SiteListEntry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool isRow(int row) const { return row >= 0 && row < m_entries.size(); }
    const SiteListEntry &at(int row) const { return m_entries.at(row); }

    /// Replaces one entry (the run writes its results this way); emits entryChanged.
    void setEntry(int row, const SiteListEntry &entry);
    /// Replaces the whole list without reading any file (tests, tools); emits rebuilt.
    void setEntries(const QList<SiteListEntry> &entries);

    /// Changes since the list was last built or saved that closing should offer to save.
    bool changed() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    /// True while BuildSiteList runs: a change of the selected row must not refresh the editor.
    bool building() const { return m_building; }

    // --- Building and saving.

    /// Builds the list of the current application (the workspace's) afresh
    /// from the all-sites list and the engines' settings files, merges the
    /// application's saved list file, sets the post flag of every entry the
    /// site does not accept to "N" and saves the list. Unsaved changes are
    /// discarded. Emits rebuilt while still in the building state, then
    /// postFlagsChanged. A save that fails throws FileError after the list has
    /// been built and shown.
    void BuildSiteList(const DataTree &tree, const EngineLibrary *engines);
    /// Writes the list file of the named application, replacing it, and clears
    /// the changed mark. Writes nothing for an empty list or an empty name; a
    /// file that holds the list already is only made durable where it lies
    /// (DataFiles::writeUnlessSame). Throws FileError "Cannot create file %s".
    void SaveSiteList(const DataTree &tree, const QString &applicationName);
    /// The save after each site of a run: the same file, its rename made
    /// durable by the run's last save (DataFiles::writeFrequent).
    void SaveSiteListInRun(const DataTree &tree, const QString &applicationName);
    /// The lines of the list file for `entries`, one line each.
    static QStringList savedLines(const QList<SiteListEntry> &entries);

    /// Merges the lines of a saved list file into `entries`: Submit, Last Post
    /// and P from the line; a category only where neither the entry's nor the
    /// line's is "N/A". Lines of unknown sites are ignored, a later line wins,
    /// a missing field reads as the empty text.
    static void mergeSavedLines(QList<SiteListEntry> &entries, const QStringList &lines);

    // --- Compatibility rules.

    /// The site list rule, on the entry's Type and the application's PLATFORM and STATUS.
    bool SiteAcceptsApplication(const SiteListEntry &entry) const;
    static bool SiteAcceptsApplication(const SiteListEntry &entry, const ApplicationProfile &application);
    /// The same rule on an engine's SITE_TYPE and SITE_SYSTEM (the current engine in a run).
    bool EngineAcceptsApplication(const SiteEngine &engine) const;
    static bool EngineAcceptsApplication(const SiteEngine &engine, const ApplicationProfile &application);

    // --- The entry editor.

    /// What the editor shows for an entry (ShowSiteEntry); reads the site's
    /// category files. An error on the way leaves what was filled so far.
    SiteEntryEditor entryEditor(const EngineLibrary *engines, int row) const;

    /// The text of the post refusal.
    static QString postRefusedText();
    enum class PostChange
    {
        Set,
        Cleared,
        Refused
    };
    /// The post check box toggled to `on`: refused (flag unchanged, no changed
    /// mark) when the site does not accept the application; otherwise sets P
    /// and the changed mark. Refreshes the tally either way.
    PostChange SetPostFlag(int row, bool on);
    /// The submit option buttons: Submit becomes "New" or "Update". Sets the
    /// changed mark, so a user who changed an entry is asked before losing it.
    void SetSubmitType(int row, bool isNew);
    /// A category picked in a selector (`which` 1 or 2): sets the changed mark,
    /// and the entry's category becomes `shownText` unless that is empty.
    void ChooseCategory(int row, int which, const QString &shownText);

    // --- The all-entries buttons.

    enum class AllEntries
    {
        New,
        Post,
        Update,
        NoPost,
        FtpOnly
    };
    static QString allEntriesCaption(AllEntries action);
    /// The confirmation question of a button.
    static QString allEntriesQuestion(AllEntries action);
    /// Applies a button to every entry and sets the changed mark (nothing at
    /// all for an empty list). "Post" sets P only where the site accepts the
    /// application; "FTP Only" posts the accepted FTP sites, stops the others
    /// and leaves an FTP site that does not accept the application as it was.
    void SetAllEntries(AllEntries action);

    // --- The pop-up menu.

    static SitePopupCaptions popupCaptions(const SiteListEntry &entry);
    /// First item: the post flag to the opposite, with the refusal of
    /// SetPostFlag; sets the changed mark.
    PostChange TogglePost(int row);
    /// Second item: Submit to the other type; sets the changed mark.
    void ToggleSubmitType(int row);
    /// Third item: Last Post to "Unknown", or from "Unknown" to today's date.
    void ToggleLastPostDate(int row);
    /// "View in Site Builder": selects the entry's site as the current engine
    /// when it is still listed. True when a site was selected.
    bool ViewInSiteBuilder(EngineLibrary *engines, int row) const;
    /// The site's web page (SITES_WEB_URL of its settings file); empty when
    /// the file or the key is missing, and when the text names no web page
    /// (http, https or ftp): engine files come from outside, and a local file
    /// or another scheme would be opened by whatever program handles it.
    QString SiteWebAddress(const EngineLibrary *engines, int row) const;
    /// The message shown when a site has no web page.
    static QString noUrlText();

    /// Up and down buttons: the previous or next row, wrapping around at the
    /// ends; -1 when no row is selected or the list is empty.
    static int steppedRow(int row, int count, bool up);

    // --- The tally.

    /// The entries that will be posted: post flag "Y" and accepted by the site.
    PostCounts CountSitesToPost() const;

    /// A date in the system's short date format (Last Post).
    static QString shortDateText(const QDate &date);

signals:
    /// The whole list was replaced (built). Emitted while building() is still true.
    void rebuilt();
    /// One entry changed.
    void entryChanged(int row);
    /// Every entry may have changed (all-entries buttons).
    void entriesChanged();
    /// Post flags may have changed: the tally should be counted again.
    void postFlagsChanged();

private:
    void save(const DataTree &tree, const QString &applicationName,
              void (*write)(const QString &, const QStringList &));
    PostChange applyPostFlag(int row, bool on);

    const ApplicationProfile &m_application;
    QList<SiteListEntry> m_entries;
    bool m_changed = false;
    bool m_building = false;
};
