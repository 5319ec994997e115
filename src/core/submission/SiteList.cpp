/*
 * Keeps the site list of one application and the edits the window makes to it. BuildSiteList makes
 * a row for each engine site with a settings file and overlays the lines saved for the
 * application. It then clears Post on sites the application does not fit, and saves. The editing
 * methods change one row or every row, set m_changed and emit entryChanged, entriesChanged,
 * rebuilt or postFlagsChanged so views and tallies follow. Compatibility is read from the Type
 * text by one rule shared by entries and engines. CountSitesToPost tallies the rows a run would
 * post.
 */
#include "SiteList.h"

#include "engines/EngineLibrary.h"
#include "engines/SiteEngine.h"
#include "platform/Clock.h"
#include "platform/DataFiles.h"
#include "platform/FileError.h"
#include "platform/IniFile.h"
#include "platform/RegionalFormats.h"
#include "platform/TextFiles.h"
#include "platform/WebAddress.h"
#include "store/ApplicationProfile.h"
#include "store/DataTree.h"

#include <QHash>

#include <optional>

namespace {

QString yesNo(bool on)
{
    return on ? SiteListEntry::yes() : SiteListEntry::no();
}

QString categoryStart(bool used)
{
    // A category the site uses starts unset; one it does not use is marked not applicable, which
    // fillSelector and the merge then leave alone.
    return used ? SiteListEntry::notSet() : SiteListEntry::notApplicable();
}

/// A fresh entry from the site's settings file, reading only the keys the list shows.
SiteListEntry freshEntry(const QString &site, const IniFile &ini)
{
    const QString section = SiteEngine::settingsSection();
    SiteListEntry entry;
    entry.Site = site;
    // Missing keys default to type 2 and system 3; typeText turns the two numbers into the Type
    // column text that SiteAcceptsApplication later splits.
    entry.Type = SiteListEntry::typeText(ini.readInteger(section, QStringLiteral("SITE_TYPE"), 2),
                                         ini.readInteger(section, QStringLiteral("SITE_SYSTEM"), 3));
    // A fresh entry is New, has an unknown last post date and is marked to post; the saved lines
    // and the compatibility pass may change these.
    entry.Submit = SiteListEntry::newText();
    entry.Category1 = categoryStart(ini.readBool(section, QStringLiteral("USE_CAT1"), false));
    entry.Category2 = categoryStart(ini.readBool(section, QStringLiteral("USE_CAT2"), false));
    entry.H = yesNo(ini.readBool(section, QStringLiteral("USE_HTTP_POST"), false));
    entry.F = yesNo(ini.readBool(section, QStringLiteral("USE_FTP_UPLOAD"), false));
    entry.Z = yesNo(ini.readBool(section, QStringLiteral("USE_ZIP_FILE"), false));
    entry.E = yesNo(ini.readBool(section, QStringLiteral("USE_EMAIL"), false));
    entry.LastPost = SiteListEntry::unknownDate();
    entry.P = SiteListEntry::yes();
    return entry;
}

/// Fills one category selector from the site's category file.
void fillSelector(SiteEntryEditor::CategorySelector &selector, const QString &chosen, const QString &file)
{
    // A not-applicable category or a missing file leaves the selector untouched.
    if (chosen == SiteListEntry::notApplicable() || !DataFiles::exists(file))
        return;
    const QStringList lines = TextFiles::readList(file);
    for (const QString &line : lines)
        selector.items.append(CategoryLine::shownText(line));
    const qsizetype found = selector.items.indexOf(chosen);
    // Picks the chosen text if listed, else the first item, else -1 for no items. For example, a
    // chosen text absent from three items gives index 0.
    selector.index = found >= 0 ? int(found) : (selector.items.isEmpty() ? -1 : 0);
    // The selector is enabled even when the file held no lines.
    selector.enabled = true;
}

} // namespace

SiteList::SiteList(const ApplicationProfile &application, QObject *parent)
    : QObject(parent), m_application(application)
{
}

void SiteList::setEntry(int row, const SiteListEntry &entry)
{
    // An out-of-range row is ignored, with no signal.
    if (!isRow(row))
        return;
    m_entries[row] = entry;
    emit entryChanged(row);
}

void SiteList::setEntries(const QList<SiteListEntry> &entries)
{
    // Replaces every row; unlike the editing methods, this leaves m_changed as it was.
    m_entries = entries;
    emit rebuilt();
    emit postFlagsChanged();
}

// --- Building and saving.

void SiteList::BuildSiteList(const DataTree &tree, const EngineLibrary *engines)
{
    // Everything unsaved is replaced, so nothing is left to ask about at close.
    m_entries.clear();
    // Clearing m_changed here makes the rebuilt list count as saved; the SaveSiteList call at the
    // end writes it.
    m_changed = false;
    m_building = true;

    // Whatever happens on the way, the window shows what was built and the
    // building state ends, so the editor follows the selection again.
    struct Finish
    {
        SiteList &list;
        // Runs on every way out of BuildSiteList, so the early return and any exception still emit
        // rebuilt, end building and emit postFlagsChanged.
        ~Finish()
        {
            emit list.rebuilt();
            list.m_building = false;
            emit list.postFlagsChanged();
        }
    } finish{*this};

    // With no engine library the list stays empty and nothing is saved.
    if (!engines)
        return;

    for (const QString &site : engines->allSites()) {
        const IniFile ini(engines->settingsFile(site));
        // A site without a settings file gets no row.
        if (!ini.exists())
            continue;
        m_entries.append(freshEntry(site, ini));
    }

    const QString listFile = tree.siteListFile(m_application.name);
    // An unnamed application reads no saved lines; save writes nothing for it either.
    if (!m_application.name.isEmpty() && DataFiles::exists(listFile))
        mergeSavedLines(m_entries, TextFiles::readList(listFile));

    for (SiteListEntry &entry : m_entries) {
        // Runs after the merge, so a saved Post of yes is overridden for a site whose Type does
        // not fit the application.
        if (!SiteAcceptsApplication(entry))
            entry.P = SiteListEntry::no();
    }

    // save skips an empty list or an unnamed application, and m_changed then stays false as set
    // above.
    SaveSiteList(tree, m_application.name);
}

void SiteList::mergeSavedLines(QList<SiteListEntry> &entries, const QStringList &lines)
{
    // What the lines leave for each site: the last line's Submit, Last Post
    // and P, and of each category the last one other than "N/A". Applying
    // that once per entry gives what applying every line in turn gives, in
    // time linear in lines plus entries even when a name stands many times.
    struct Saved
    {
        QString submit;
        std::optional<QString> category1;
        std::optional<QString> category2;
        QString lastPost;
        QString post;
    };
    const QString na = SiteListEntry::notApplicable();
    QHash<QString, Saved> savedOfSite;
    for (const QString &line : lines) {
        const QStringList fields = TextFiles::splitFields(line);
        // Missing columns read as empty strings, so a line holding only a name sets Submit, Last
        // Post and P to empty.
        const auto field = [&fields](int index) {
            return index < fields.size() ? fields.at(index) : QString();
        };
        // The record is created by the first line for a name; later lines for the same name
        // overwrite it.
        Saved &saved = savedOfSite[field(0)];
        saved.submit = field(1);
        // A saved N/A never overwrites an earlier real category. For example, two lines for one
        // site with category 1 of Games, then N/A, keep Games.
        if (field(2) != na)
            saved.category1 = field(2);
        if (field(3) != na)
            saved.category2 = field(3);
        saved.lastPost = field(4);
        saved.post = field(5);
    }

    // A name that stands twice in the all-sites list has two entries, and a
    // line for it sets both; lines of unknown sites are never looked up.
    for (SiteListEntry &entry : entries) {
        // constFind avoids inserting empty records for sites with no saved line.
        const auto it = savedOfSite.constFind(entry.Site);
        if (it == savedOfSite.constEnd())
            continue;
        entry.Submit = it->submit;
        // An entry whose engine does not use the category keeps N/A whatever the line says.
        if (entry.Category1 != na && it->category1)
            entry.Category1 = *it->category1;
        if (entry.Category2 != na && it->category2)
            entry.Category2 = *it->category2;
        entry.LastPost = it->lastPost;
        // P is taken from the line as it stands; BuildSiteList checks compatibility afterwards.
        entry.P = it->post;
    }
}

void SiteList::SaveSiteList(const DataTree &tree, const QString &applicationName)
{
    // Both save paths go through save and differ only in the write function they pass.
    save(tree, applicationName, &TextFiles::writeListUnlessSame);
}

void SiteList::SaveSiteListInRun(const DataTree &tree, const QString &applicationName)
{
    save(tree, applicationName, &TextFiles::writeListFrequent);
}

QStringList SiteList::savedLines(const QList<SiteListEntry> &entries)
{
    QStringList lines;
    lines.reserve(entries.size());
    for (const SiteListEntry &entry : entries)
        lines.append(TextFiles::joinFields(entry.savedFields()));
    return lines;
}

void SiteList::save(const DataTree &tree, const QString &applicationName,
                    void (*write)(const QString &, const QStringList &))
{
    // When the list is empty or the application has no name, nothing is written and m_changed is
    // left as it was.
    if (m_entries.isEmpty() || applicationName.isEmpty())
        return;
    write(tree.siteListFile(applicationName), savedLines(m_entries));
    // m_changed is cleared only after write returns; an exception from write leaves it set.
    m_changed = false;
}

// --- Compatibility rules.

bool SiteList::SiteAcceptsApplication(const SiteListEntry &entry) const
{
    return SiteAcceptsApplication(entry, m_application);
}

bool SiteList::SiteAcceptsApplication(const SiteListEntry &entry, const ApplicationProfile &application)
{
    // Type is split at its first blank: the part before is the kind, and up to ten characters
    // after it are the system. For example, "Free 32" gives kind Free and system 32. With no
    // blank, kind is empty and the system is taken from the start of the text.
    const qsizetype blank = entry.Type.indexOf(QLatin1Char(' '));
    const QString kind = blank < 0 ? QString() : entry.Type.left(blank);
    const QString system = entry.Type.mid(blank + 1, 10);
    const QString windows31 = QStringLiteral("Windows 3.1");

    // A 32 system refuses a Windows 3.1 application, and a 16 system refuses any other platform;
    // any other system passes this check.
    if (system == QLatin1String("32") && application.PLATFORM == windows31)
        return false;
    if (system == QLatin1String("16") && application.PLATFORM != windows31)
        return false;
    // A Free kind accepts only a Freeware or Public Domain status.
    if (kind == QLatin1String("Free") && application.STATUS != QLatin1String("Freeware") &&
        application.STATUS != QLatin1String("Public Domain"))
        return false;
    return true;
}

bool SiteList::EngineAcceptsApplication(const SiteEngine &engine) const
{
    return EngineAcceptsApplication(engine, m_application);
}

bool SiteList::EngineAcceptsApplication(const SiteEngine &engine, const ApplicationProfile &application)
{
    // The engine's switches mean what the Type column shows for them.
    SiteListEntry entry;
    // The temporary entry carries only Type, the one field the rule reads.
    entry.Type = SiteListEntry::typeText(engine.SITE_TYPE, engine.SITE_SYSTEM);
    return SiteAcceptsApplication(entry, application);
}

// --- The entry editor.

SiteEntryEditor SiteList::entryEditor(const EngineLibrary *engines, int row) const
{
    SiteEntryEditor editor;
    // An invalid row gives a default editor.
    if (!isRow(row))
        return editor;
    const SiteListEntry &entry = m_entries.at(row);
    editor.submitNew = entry.Submit == SiteListEntry::newText();
    editor.post = entry.P == SiteListEntry::yes();
    const EngineLibrary *builder = engines;
    if (!builder)
        return editor;
    // Category 1 is filled before category 2, so a read failure on the first leaves the second
    // untouched as well.
    try {
        fillSelector(editor.category1, entry.Category1, builder->categoryFile(entry.Site, 1));
        fillSelector(editor.category2, entry.Category2, builder->categoryFile(entry.Site, 2));
    } catch (const FileError &) {
        // A category file that cannot be read leaves its selector as far as it got.
    }
    return editor;
}

QString SiteList::postRefusedText()
{
    return QStringLiteral(
        "Cannot change post to yes. The application's \"Platform\" or \"Status\" is not compatible "
        "with the engine's settings!");
}

SiteList::PostChange SiteList::applyPostFlag(int row, bool on)
{
    // The row must be valid; both callers check isRow before calling.
    SiteListEntry &entry = m_entries[row];
    // A refused change emits nothing and leaves P as it was; turning Post off is never refused.
    if (on && !SiteAcceptsApplication(entry))
        return PostChange::Refused;
    entry.P = yesNo(on);
    emit entryChanged(row);
    return on ? PostChange::Set : PostChange::Cleared;
}

SiteList::PostChange SiteList::SetPostFlag(int row, bool on)
{
    if (!isRow(row))
        return PostChange::Refused;
    const PostChange result = applyPostFlag(row, on);
    // A refusal does not mark the list changed, yet postFlagsChanged is still emitted.
    if (result != PostChange::Refused)
        m_changed = true;
    emit postFlagsChanged();
    return result;
}

void SiteList::SetSubmitType(int row, bool isNew)
{
    if (!isRow(row))
        return;
    m_entries[row].Submit = isNew ? SiteListEntry::newText() : SiteListEntry::updateText();
    m_changed = true;
    emit entryChanged(row);
}

void SiteList::ChooseCategory(int row, int which, const QString &shownText)
{
    m_changed = true;
    if (!isRow(row) || shownText.isEmpty())
        return;
    SiteListEntry &entry = m_entries[row];
    (which == 2 ? entry.Category2 : entry.Category1) = shownText;
    emit entryChanged(row);
}

// --- The all-entries buttons.

QString SiteList::allEntriesCaption(AllEntries action)
{
    switch (action) {
    case AllEntries::New:
        return QStringLiteral("All \"New\"");
    case AllEntries::Post:
        return QStringLiteral("All \"Post\"");
    case AllEntries::Update:
        return QStringLiteral("All \"Update\"");
    case AllEntries::NoPost:
        return QStringLiteral("All \"No Post\"");
    case AllEntries::FtpOnly:
        break;
    }
    // FtpOnly leaves the switch and gets the caption after it.
    return QStringLiteral("FTP Only");
}

QString SiteList::allEntriesQuestion(AllEntries action)
{
    const QString sure = QStringLiteral("Sure you want to ");
    switch (action) {
    case AllEntries::New:
        return sure + QStringLiteral("change all to \"New\"?");
    case AllEntries::Post:
        return sure + QStringLiteral("change all to \"Post\"?");
    case AllEntries::Update:
        return sure + QStringLiteral("change all to \"Update\"?");
    case AllEntries::NoPost:
        return sure + QStringLiteral("change all to \"No Post\"?");
    case AllEntries::FtpOnly:
        break;
    }
    // FtpOnly leaves the switch and gets the question after it.
    return QStringLiteral("Are you sure you want to set all to No Post except FTP sites?");
}

void SiteList::SetAllEntries(AllEntries action)
{
    // An empty list changes nothing, emits nothing and leaves m_changed as it was.
    if (m_entries.isEmpty())
        return;
    for (SiteListEntry &entry : m_entries) {
        switch (action) {
        case AllEntries::New:
            entry.Submit = SiteListEntry::newText();
            break;
        case AllEntries::Update:
            entry.Submit = SiteListEntry::updateText();
            break;
        case AllEntries::Post:
            // Post sets yes only on compatible sites; incompatible ones keep their flag.
            if (SiteAcceptsApplication(entry))
                entry.P = SiteListEntry::yes();
            break;
        case AllEntries::NoPost:
            entry.P = SiteListEntry::no();
            break;
        case AllEntries::FtpOnly:
            // An F of yes sets Post when the site is compatible, an F of no clears it, and any
            // other F text leaves P alone.
            if (entry.F == SiteListEntry::yes()) {
                if (SiteAcceptsApplication(entry))
                    entry.P = SiteListEntry::yes();
            } else if (entry.F == SiteListEntry::no()) {
                entry.P = SiteListEntry::no();
            }
            break;
        }
    }
    m_changed = true;
    emit entriesChanged();
    // New and Update change only Submit, so the post flags signal is not emitted for them.
    if (action != AllEntries::New && action != AllEntries::Update)
        emit postFlagsChanged();
}

// --- The pop-up menu.

SitePopupCaptions SiteList::popupCaptions(const SiteListEntry &entry)
{
    SitePopupCaptions captions;
    // Each caption names the opposite of the current state; for example, P of yes gives "Set Post
    // To NO".
    captions.toPost = entry.P != SiteListEntry::yes() ? QStringLiteral("Set Post To YES")
                                                      : QStringLiteral("Set Post To NO");
    captions.asPost = entry.Submit != SiteListEntry::newText() ? QStringLiteral("Set as Post NEW")
                                                               : QStringLiteral("Set as Post UPDATE");
    captions.changePostDate = entry.LastPost != SiteListEntry::unknownDate()
                                  ? QStringLiteral("Set Last Post Date To Unknown")
                                  : QStringLiteral("Set Last Post Date To NOW");
    return captions;
}

SiteList::PostChange SiteList::TogglePost(int row)
{
    if (!isRow(row))
        return PostChange::Refused;
    // Asks for the opposite of the current P; m_changed is set whatever applyPostFlag returns.
    const PostChange result = applyPostFlag(row, m_entries.at(row).P != SiteListEntry::yes());
    m_changed = true;
    emit postFlagsChanged();
    return result;
}

void SiteList::ToggleSubmitType(int row)
{
    if (!isRow(row))
        return;
    // Asks for New when Submit is anything but New, and for Update when it is New.
    SetSubmitType(row, m_entries.at(row).Submit != SiteListEntry::newText());
}

void SiteList::ToggleLastPostDate(int row)
{
    if (!isRow(row))
        return;
    SiteListEntry &entry = m_entries[row];
    // A known date goes back to unknown; an unknown date becomes today in the regional short
    // format.
    entry.LastPost = entry.LastPost != SiteListEntry::unknownDate() ? SiteListEntry::unknownDate()
                                                                    : shortDateText(Clock::today());
    m_changed = true;
    emit entryChanged(row);
}

bool SiteList::ViewInSiteBuilder(EngineLibrary *engines, int row) const
{
    EngineLibrary *builder = engines;
    // Returns false without selecting when the row is invalid, there is no library, or the library
    // does not list the site.
    if (!isRow(row) || !builder || !builder->isListed(m_entries.at(row).Site))
        return false;
    builder->SelectSite(m_entries.at(row).Site);
    return true;
}

QString SiteList::SiteWebAddress(const EngineLibrary *engines, int row) const
{
    const EngineLibrary *builder = engines;
    if (!isRow(row) || !builder)
        return {};
    const QString address =
        IniFile::readValue(builder->settingsFile(m_entries.at(row).Site), SiteEngine::settingsSection(),
                           QStringLiteral("SITES_WEB_URL"));
    const QString scheme = WebAddress::toUrl(address).scheme().toLower();
    const bool webPage =
        scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp");
    // Only http, https and ftp addresses, in any letter case, are returned; anything else, an
    // empty value included, gives an empty string.
    return webPage ? address : QString();
}

QString SiteList::noUrlText()
{
    return QStringLiteral("No URL defined for this site!");
}

int SiteList::steppedRow(int row, int count, bool up)
{
    // Steps with wraparound: with count 5, up from 0 gives 4 and down from 4 gives 0. An empty
    // list or an out-of-range row gives -1.
    if (count <= 0 || row < 0 || row >= count)
        return -1;
    if (up)
        return row == 0 ? count - 1 : row - 1;
    return row == count - 1 ? 0 : row + 1;
}

// --- The tally.

PostCounts SiteList::CountSitesToPost() const
{
    PostCounts counts;
    for (const SiteListEntry &entry : m_entries) {
        // A row counts only if P is yes and the site still fits the application, so a yes that no
        // longer fits is left out.
        if (entry.P == SiteListEntry::yes() && SiteAcceptsApplication(entry))
            counts.add(entry);
    }
    return counts;
}

void PostCounts::add(const SiteListEntry &entry)
{
    // Every counted entry adds to total and to exactly one of newSites and update; any Submit
    // other than New counts as update.
    ++total;
    if (entry.Submit == SiteListEntry::newText())
        ++newSites;
    else
        ++update;
    if (entry.H == SiteListEntry::yes())
        ++http;
    if (entry.F == SiteListEntry::yes()) {
        ++ftp;
        // Zip is counted only for FTP sites; a Z of yes without an F of yes adds nothing.
        if (entry.Z == SiteListEntry::yes())
            ++ftpWithZip;
    }
    if (entry.E == SiteListEntry::yes())
        ++email;
}

QString SiteList::shortDateText(const QDate &date)
{
    return RegionalFormats::shortDate(date);
}
