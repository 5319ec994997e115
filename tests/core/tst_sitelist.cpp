/*
 * Tests the site list: building its rows from the engine settings files named in the maker's list,
 * merging the saved per-application list file, deciding which sites accept the current
 * application, and the editing actions, counters and saves around it. The fixture writes engine
 * files, the maker's list and saved lists into a temporary data root. It invalidates the file
 * cache and reloads the engine lists before a build, and reads the written list file back as
 * bytes. A saved line holds site, submit type, two categories, last post date and post flag,
 * separated by U+00B1 and encoded through AnsiText. A build merges the saved lines, sets refused
 * sites to no post and saves again, and application and engine edits each lead to a build or a
 * save.
 */
#include "TempDataRoot.h"
#include "engines/EngineLibrary.h"
#include "engines/SiteEngine.h"
#include "platform/AnsiText.h"
#include "platform/DataFiles.h"
#include "platform/FileError.h"
#include "platform/FlagStore.h"
#include "store/ApplicationStore.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "submission/EngineEdits.h"
#include "submission/SiteList.h"
#include "submission/SubmissionRun.h"
#include "submission/SubmissionSession.h"
#include "platform/Clock.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

/// Counts the emissions of a signal (the core tests link no QtTest).
struct SignalCount
{
    // The connection has no receiver object, so it lasts as long as the sender and calls into this
    // counter. The counter must stay where it was built and must outlive every emission it counts.
    template <typename Sender, typename Signal> SignalCount(Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, [this] { ++n; });
    }
    int count() const { return n; }
    int n = 0;
};

/// A site list line as the file holds it, written with "|" for the separator.
QString line(const char *fields)
{
    // Tests write "|" for readability. The file's separator is U+00B1, which the raw saved bytes
    // in the accented test hold as the single byte B1.
    return q(fields).replace(QLatin1Char('|'), QChar(0x00B1));
}

// The defaults match a freshly built row: submit "New", both categories "N/A", the H, Z and E
// switches off, and an unknown last post date. f sets the FTP switch F, and p sets the post flag.
SiteListEntry entry(const char *site, const char *type, const char *f = "N", const char *p = "Y")
{
    SiteListEntry e;
    e.Site = q(site);
    e.Type = q(type);
    e.Submit = QStringLiteral("New");
    e.Category1 = e.Category2 = QStringLiteral("N/A");
    e.H = e.Z = e.E = QStringLiteral("N");
    e.F = q(f);
    e.LastPost = QStringLiteral("Unknown");
    e.P = q(p);
    return e;
}

/// A data root with engines, and the workspace and global context over it.
class SiteListTest : public ::testing::Test
{
protected:
    // StartUp must succeed before any test runs. The name "Tool" names the saved list file
    // data/Tool_SITES.dat, and the platform and status decide which sites accept the application.
    void SetUp() override
    {
        m_global = std::make_unique<AppContext>(m_workspace, m_flags, m_root.path());
        ASSERT_TRUE(m_global->StartUp());
        app().name = QStringLiteral("Tool");
        app().PLATFORM = QStringLiteral("Windows 95");
        app().STATUS = QStringLiteral("Shareware");
    }

    ApplicationProfile &app() { return m_workspace.application; }
    SiteList &list() { return m_global->session().siteList; }
    AppContext &global() { return *m_global; }

    /// An engine's settings file with the given lines of its section.
    void engine(const char *name, const char *keys = "")
    {
        // Lines in keys are given with "\n" and stored with "\r\n".
        m_root.writeBytes(QStringLiteral("sites/") + q(name) + QStringLiteral(".ini"),
                          QByteArray("[SETTINGS]\r\n") + QByteArray(keys).replace("\n", "\r\n"));
    }
    /// The maker's list, then the lists read again.
    void makerList(const QByteArray &names)
    {
        // The cache is invalidated before LoadSiteLists, so the new file is read rather than an
        // earlier copy.
        m_root.writeBytes(QStringLiteral("sites/Sites.dat"), names);
        DataFiles::invalidateCache();
        m_global->engineLibrary()->LoadSiteLists();
    }
    void savedList(const QByteArray &bytes)
    {
        m_root.writeBytes(QStringLiteral("data/Tool_SITES.dat"), bytes);
    }
    QByteArray savedBytes() const { return m_root.readBytes(QStringLiteral("data/Tool_SITES.dat")); }
    void build()
    {
        // A build reads settings and saved-list files that a test may have just rewritten, so the
        // cache is dropped first.
        DataFiles::invalidateCache();
        list().BuildSiteList(m_global->tree(), m_global->engineLibrary());
    }
    const SiteListEntry &row(int r) { return list().at(r); }

    TempDataRoot m_root;
    MemoryFlagStore m_flags;
    Workspace m_workspace;
    std::unique_ptr<AppContext> m_global;
};

} // namespace

TEST_F(SiteListTest, BuildTakesTypeAndSwitchesFromEachSettingsFile)
{
    struct Case
    {
        const char *name;
        const char *keys;
        const char *type;
        const char *cat1;
        const char *cat2;
        const char *hfze;
    };
    // SITE_TYPE and SITE_SYSTEM choose the type text. A missing, unknown or unreadable value gives
    // "All 16-32", hex is read with "0x" or "0X", and type 1 with system 2 gives "Free 16". A
    // nonzero USE_CAT1 or USE_CAT2, even 5, marks that category "NOT SET!", and the four USE_
    // switches become the letters H, F, Z and E.
    const Case cases[] = {
        {"Absent", "", "All 16-32", "N/A", "N/A", "NNNN"},
        {"Free32", "SITE_TYPE=1\nSITE_SYSTEM=1\n", "Free 32", "N/A", "N/A", "NNNN"},
        {"All16", "SITE_TYPE=2\nSITE_SYSTEM=2\nUSE_CAT1=1\n", "All 16", "NOT SET!", "N/A", "NNNN"},
        {"Odd", "SITE_TYPE=7\nSITE_SYSTEM=0\nUSE_CAT2=5\n", "All 16-32", "N/A", "NOT SET!", "NNNN"},
        {"Hex", "SITE_TYPE=0x1\nSITE_SYSTEM=0X2\n", "Free 16", "N/A", "N/A", "NNNN"},
        {"Junk", "SITE_TYPE=abc\nSITE_SYSTEM=\n", "All 16-32", "N/A", "N/A", "NNNN"},
        {"Switches", "USE_HTTP_POST=1\nUSE_FTP_UPLOAD=1\nUSE_ZIP_FILE=0\nUSE_EMAIL=1\n", "All 16-32", "N/A",
         "N/A", "YYNY"},
    };
    // Every case gets a settings file and a line in the maker's list; NoSettingsFile is listed
    // without a file.
    QByteArray names;
    for (const Case &c : cases) {
        engine(c.name, c.keys);
        names += QByteArray(c.name) + "\r\n";
    }
    names += "NoSettingsFile\r\n";
    makerList(names);
    app().STATUS = QStringLiteral("Freeware");
    build();

    ASSERT_EQ(list().count(), int(std::size(cases)))
        << "a listed name without its settings file gets no entry";
    for (int r = 0; r < list().count(); ++r) {
        const SiteListEntry &e = row(r);
        // Rows come out alphabetical, not in case order, so each row is matched to its case by
        // name.
        const auto it = std::find_if(std::begin(cases), std::end(cases),
                                     [&](const Case &c) { return e.Site == q(c.name); });
        ASSERT_NE(it, std::end(cases)) << e.Site.toStdString();
        SCOPED_TRACE(it->name);
        EXPECT_EQ(e.Type, q(it->type));
        EXPECT_EQ(e.Category1, q(it->cat1));
        EXPECT_EQ(e.Category2, q(it->cat2));
        // The letters are joined in H, F, Z, E order. Switches has HTTP, FTP and mail on and ZIP
        // off, giving "YYNY".
        EXPECT_EQ(e.H + e.F + e.Z + e.E, q(it->hfze));
        EXPECT_EQ(e.Submit, QStringLiteral("New"));
        EXPECT_EQ(e.LastPost, QStringLiteral("Unknown"));
    }
    // Entries follow the all-sites list: alphabetical, letter case ignored.
    EXPECT_EQ(row(0).Site, QStringLiteral("Absent"));
    EXPECT_EQ(row(list().count() - 1).Site, QStringLiteral("Switches"));
}

TEST(SiteListMerge, SavedLinesFollowTheirRules)
{
    // both uses both categories and none uses neither, so the two N/A rules can be told apart.
    auto both = entry("Simtel", "All 16-32");
    both.Category1 = both.Category2 = QStringLiteral("NOT SET!");
    const auto none = entry("Plain", "All 16-32");

    struct Case
    {
        const char *name;
        SiteListEntry fresh;
        QStringList lines;
        SiteListEntry expected;
    };
    // expect copies an entry and overwrites the five fields a saved line carries.
    auto expect = [](SiteListEntry e, const char *submit, const char *c1, const char *c2, const char *last,
                     const char *p) {
        e.Submit = q(submit);
        e.Category1 = q(c1);
        e.Category2 = q(c2);
        e.LastPost = q(last);
        e.P = q(p);
        return e;
    };
    // The fields after the name are submit type, category 1, category 2, last post date and post
    // flag. A saved "N/A" never replaces a category, and a category the entry holds as "N/A" is
    // never replaced. Missing trailing fields are emptied, the last matching line wins, names
    // match in exact letter case, and lines for unknown sites are skipped. In the sixth case the
    // second line's N/A keeps A and B from the first, and the Plain line has no entry to change.
    const Case cases[] = {
        {"saved N/A does not overwrite a used category",
         both,
         {line("Simtel|Update|Utilities|N/A|5/3/99|N")},
         expect(both, "Update", "Utilities", "NOT SET!", "5/3/99", "N")},
        {"the entry's N/A is never overwritten",
         none,
         {line("Plain|New|Games|Tools|Unknown|Y")},
         expect(none, "New", "N/A", "N/A", "Unknown", "Y")},
        {"a line of the site name only empties the rest",
         both,
         {line("Simtel")},
         expect(both, "", "", "", "", "")},
        {"a short line empties what it lacks",
         both,
         {line("Simtel|Update|Games")},
         expect(both, "Update", "Games", "", "", "")},
        {"the later line wins",
         both,
         {line("Simtel|Update|A|B|1/1/01|N"), line("Simtel|New|C|D|2/2/02|Y")},
         expect(both, "New", "C", "D", "2/2/02", "Y")},
        {"a later N/A keeps the category an earlier line set",
         both,
         {line("Simtel|Update|A|B|1/1/01|N"), line("Simtel|New|N/A|N/A|2/2/02|Y"),
          line("Plain|New|C|D|3/3/03|N")},
         expect(both, "New", "A", "B", "2/2/02", "Y")},
        {"names compare exactly", both, {line("simtel|Update|A|B|1/1/01|N")}, both},
        {"a line of an unknown site is ignored", both, {line("Gone|Update|A|B|1/1/01|N")}, both},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<SiteListEntry> entries{c.fresh};
        SiteList::mergeSavedLines(entries, c.lines);
        EXPECT_EQ(entries.first(), c.expected);
    }

    // A name in both list files has two entries; a line sets both.
    QList<SiteListEntry> twice{both, both};
    // Every entry with the line's name is updated, not just the first.
    SiteList::mergeSavedLines(twice, {line("Simtel|Update|A|B|1/1/01|N")});
    EXPECT_EQ(twice.at(0), twice.at(1));
    EXPECT_EQ(twice.at(1).Submit, QStringLiteral("Update"));
}

TEST(SiteListRules, SiteAndEngineAcceptTheSameApplications)
{
    struct Case
    {
        const char *type;
        int siteType;
        int siteSystem;
        const char *platform;
        const char *status;
        bool accepted;
    };
    // The typeText check pins the codes: SITE_TYPE 1 is "Free" and 2 is "All", while SITE_SYSTEM 1
    // is "32", 2 is "16" and 3 is "16-32". A 32-bit site refuses "Windows 3.1", and a 16-bit site
    // takes that platform but refuses "Windows 95" and an empty one. A 16-32 site takes every
    // platform and status tried. A Free site takes "Freeware" and "Public Domain" exactly as
    // written, so "freeware" is refused.
    const Case cases[] = {
        {"All 32", 2, 1, "Windows 3.1", "Shareware", false},
        {"All 32", 2, 1, "Windows 95", "Shareware", true},
        {"All 16", 2, 2, "Windows 3.1", "Shareware", true},
        {"All 16", 2, 2, "Windows 95", "Shareware", false},
        {"All 16", 2, 2, "", "Shareware", false},
        {"All 16-32", 2, 3, "Windows 3.1", "Beta", true},
        {"All 16-32", 2, 3, "", "", true},
        {"Free 16-32", 1, 3, "Windows NT", "Shareware", false},
        {"Free 16-32", 1, 3, "Windows NT", "Freeware", true},
        {"Free 16-32", 1, 3, "Windows NT", "Public Domain", true},
        {"Free 16-32", 1, 3, "Windows NT", "freeware", false},
        {"Free 32", 1, 1, "Windows 3.1", "Freeware", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.platform + " / " + c.status);
        ApplicationProfile application;
        application.PLATFORM = q(c.platform);
        application.STATUS = q(c.status);
        // The two checks must agree: one reads the row's type text, the other the engine's codes.
        EXPECT_EQ(SiteList::SiteAcceptsApplication(entry("S", c.type), application), c.accepted);
        SiteEngine engine;
        engine.SITE_TYPE = c.siteType;
        engine.SITE_SYSTEM = c.siteSystem;
        EXPECT_EQ(SiteList::EngineAcceptsApplication(engine, application), c.accepted);
        EXPECT_EQ(SiteListEntry::typeText(c.siteType, c.siteSystem), q(c.type));
    }
}

TEST_F(SiteListTest, BuildSetsIncompatibleEntriesToNoAndSavesTheList)
{
    engine("Old16", "SITE_SYSTEM=2\n");
    engine("New32", "SITE_SYSTEM=1\n");
    // FreeOnly has no SITE_SYSTEM and so is 16-32, which a Windows 3.1 public domain application
    // passes. New32 is 32-bit and refuses that platform.
    engine("FreeOnly", "SITE_TYPE=1\n");
    makerList("Old16\r\nNew32\r\nFreeOnly\r\n");
    // Both saved lines are marked "Y". FreeOnly has no line and takes the defaults.
    savedList(line("Old16|Update|N/A|N/A|1/2/03|Y\r\nNew32|New|N/A|N/A|Unknown|Y\r\n").toLatin1());
    app().PLATFORM = QStringLiteral("Windows 3.1");
    app().STATUS = QStringLiteral("Public Domain");
    build();

    ASSERT_EQ(list().count(), 3);
    EXPECT_EQ(row(0).Site, QStringLiteral("FreeOnly"));
    EXPECT_EQ(row(0).P, QStringLiteral("Y"));
    EXPECT_EQ(row(1).Site, QStringLiteral("New32"));
    EXPECT_EQ(row(1).P, QStringLiteral("N")) << "a 32-bit site cannot take a Windows 3.1 application";
    EXPECT_EQ(row(2).P, QStringLiteral("Y"));
    // The build saves at once, writing lines in row order. New32 is now "N", and Old16 keeps its
    // saved submit type and date. Because the save has just happened, the changed mark is clear.
    EXPECT_EQ(savedBytes(), AnsiText::encode(line("FreeOnly|New|N/A|N/A|Unknown|Y\r\n"
                                                  "New32|New|N/A|N/A|Unknown|N\r\n"
                                                  "Old16|Update|N/A|N/A|1/2/03|Y\r\n")));
    EXPECT_FALSE(list().changed());

    // Turning the post flag on again is refused and changes nothing.
    EXPECT_EQ(list().SetPostFlag(1, true), SiteList::PostChange::Refused);
    EXPECT_EQ(row(1).P, QStringLiteral("N"));
    EXPECT_FALSE(list().changed());
    // Clearing the flag of an accepted row is allowed and sets the changed mark.
    EXPECT_EQ(list().SetPostFlag(0, false), SiteList::PostChange::Cleared);
    EXPECT_EQ(row(0).P, QStringLiteral("N"));
    EXPECT_TRUE(list().changed());
}

TEST_F(SiteListTest, ALineOfAVanishedEngineIsDroppedAtTheNextSave)
{
    engine("Keep");
    engine("Gone");
    makerList("Gone\r\nKeep\r\n");
    // The first build saves a line for each engine.
    build();
    EXPECT_EQ(savedBytes(),
              AnsiText::encode(line("Gone|New|N/A|N/A|Unknown|Y\r\nKeep|New|N/A|N/A|Unknown|Y\r\n")));

    m_global->engineLibrary()->SelectSite(QStringLiteral("Gone"));
    // After the engine is deleted, the next build has no row for it, and its saved line is not
    // carried over.
    m_global->engineLibrary()->DeleteSite();
    build();
    ASSERT_EQ(list().count(), 1);
    EXPECT_EQ(savedBytes(), AnsiText::encode(line("Keep|New|N/A|N/A|Unknown|Y\r\n")));
}

TEST_F(SiteListTest, AnAccentedCategoryRoundTripsByteForByte)
{
    // In UTF-8 the "ñ" would be C3 B1 and hold the field separator.
    engine("Latino", "USE_CAT1=1\nUSE_CAT2=1\n");
    makerList("Latino\r\n");
    // Each category item follows the two characters `">` on its line and is stored as single
    // bytes.
    m_root.writeBytes(QStringLiteral("cat/Latino Cat1.cat"), "10\">Espa\xF1ol\r\n11\">Portugu\xEAs\r\n");
    // The raw saved line uses B1 bytes as separators, with single-byte accented letters in both
    // categories.
    const QByteArray saved = "Latino\xB1Update\xB1"
                             "Espa\xF1ol\xB1"
                             "Caf\xE9\xB1Unknown\xB1Y\r\n";
    savedList(saved);
    build();

    ASSERT_EQ(list().count(), 1);
    EXPECT_EQ(row(0).Category1, q("Español"));
    EXPECT_EQ(row(0).Category2, q("Café"));
    // The build reads these bytes and writes them back unchanged, so no byte of an accented letter
    // is taken for a separator.
    EXPECT_EQ(savedBytes(), saved);

    const SiteEntryEditor editor = list().entryEditor(global().engineLibrary(), 0);
    // The items are the Cat1 lines with the text up to `">` dropped. The row's category is the
    // first item, so the index is 0.
    EXPECT_EQ(editor.category1.items, (QStringList{q("Español"), q("Português")}));
    EXPECT_EQ(editor.category1.index, 0);
    // Choosing category 1 by text and saving changes only that field's bytes.
    list().ChooseCategory(0, 1, q("Português"));
    list().SaveSiteList(global().tree(), app().name);
    EXPECT_EQ(savedBytes(), QByteArray("Latino\xB1Update\xB1Portugu\xEAs\xB1"
                                       "Caf\xE9\xB1Unknown\xB1Y\r\n"));
}

TEST_F(SiteListTest, EntryEditorShowsTheEntryAndItsCategoryFiles)
{
    engine("Cats", "USE_CAT1=1\nUSE_CAT2=1\n");
    engine("NoFile", "USE_CAT1=1\n");
    engine("Unused");
    makerList("Cats\r\nNoFile\r\nUnused\r\n");
    // Cat1 lines drop everything up to `">`, so `">x` gives "x", while Cat2 lines without it are
    // kept whole. Unused has a Cat1 file but no USE_CAT1.
    m_root.writeBytes(QStringLiteral("cat/Cats Cat1.cat"), "1\">Games\r\n2\">Utilities\r\n\">x\r\n");
    m_root.writeBytes(QStringLiteral("cat/Cats Cat2.cat"), "Alpha\r\nBeta\r\n");
    m_root.writeBytes(QStringLiteral("cat/Unused Cat1.cat"), "Alpha\r\n");
    // The saved line makes Cats an update that is not set to post, with a category 2 that its file
    // lacks.
    savedList(line("Cats|Update|Utilities|Gamma|Unknown|N\r\n").toLatin1());
    build();

    SiteEntryEditor cats = list().entryEditor(global().engineLibrary(), 0);
    // submitNew and post mirror the row's submit type and post flag.
    EXPECT_FALSE(cats.submitNew);
    EXPECT_FALSE(cats.post);
    EXPECT_TRUE(cats.category1.enabled);
    EXPECT_EQ(cats.category1.items,
              (QStringList{QStringLiteral("Games"), QStringLiteral("Utilities"), QStringLiteral("x")}));
    EXPECT_EQ(cats.category1.index, 1);
    EXPECT_TRUE(cats.category2.enabled);
    EXPECT_EQ(cats.category2.index, 0) << "a category not in the file shows the first item";
    EXPECT_EQ(row(0).Category2, QStringLiteral("Gamma")) << "showing does not change the entry";

    const SiteEntryEditor noFile = list().entryEditor(global().engineLibrary(), 1);
    EXPECT_TRUE(noFile.submitNew);
    EXPECT_TRUE(noFile.post);
    // NoFile uses category 1 but has no category file, so the box is off and empty.
    EXPECT_FALSE(noFile.category1.enabled);
    EXPECT_TRUE(noFile.category1.items.isEmpty());

    const SiteEntryEditor unused = list().entryEditor(global().engineLibrary(), 2);
    EXPECT_FALSE(unused.category1.enabled) << "an N/A category ignores an existing file";
    // An index of -1 means no item is selected.
    EXPECT_EQ(unused.category1.index, -1);

    // A category pick needs a text; the changed mark is set either way.
    list().ChooseCategory(0, 2, QString());
    EXPECT_EQ(row(0).Category2, QStringLiteral("Gamma"));
    EXPECT_TRUE(list().changed());
    list().ChooseCategory(0, 2, QStringLiteral("Beta"));
    EXPECT_EQ(row(0).Category2, QStringLiteral("Beta"));
}

TEST(SiteListAllEntries, FtpOnlyTreatsTheThreeKindsOfEntries)
{
    ApplicationProfile application;
    application.PLATFORM = QStringLiteral("Windows 95");
    application.STATUS = QStringLiteral("Shareware");
    SiteList list(application);
    // FtpAccepted and FtpRefusedOff have FTP on but start not posting. FtpRefused has FTP and
    // posts, although a Free 32 site refuses a shareware application. NoFtp has no FTP.
    list.setEntries({entry("FtpAccepted", "All 32", "Y", "N"), entry("FtpRefused", "Free 32", "Y", "Y"),
                     entry("NoFtp", "All 32", "N", "Y"), entry("FtpRefusedOff", "Free 32", "Y", "N")});
    // FtpOnly sets an accepted FTP row to post, leaves a refused FTP row as it was, and clears
    // every row without FTP.
    list.SetAllEntries(SiteList::AllEntries::FtpOnly);
    EXPECT_EQ(list.at(0).P, QStringLiteral("Y"));
    EXPECT_EQ(list.at(1).P, QStringLiteral("Y")) << "an FTP site that refuses the application keeps its flag";
    EXPECT_EQ(list.at(2).P, QStringLiteral("N"));
    EXPECT_EQ(list.at(3).P, QStringLiteral("N"));
    EXPECT_TRUE(list.changed());
}

TEST(SiteListAllEntries, EachButtonChangesEveryEntry)
{
    ApplicationProfile application;
    application.PLATFORM = QStringLiteral("Windows 95");
    application.STATUS = QStringLiteral("Shareware");
    // A is accepted and not posting. B is a Free 32 site that refuses shareware. C is a 16-bit
    // site that refuses the platform but is set to post. B is made an update before each case.
    const QList<SiteListEntry> start{entry("A", "All 32", "N", "N"), entry("B", "Free 32", "N", "N"),
                                     entry("C", "All 16", "N", "Y")};
    struct Case
    {
        SiteList::AllEntries action;
        const char *submits;
        const char *posts;
        bool tallied;
    };
    // New and Update rewrite every submit type and leave the post flags alone. Post sets accepted
    // rows to "Y" and leaves refused ones, so B stays "N" and C stays "Y". NoPost clears all. Only
    // the two post actions emit postFlagsChanged, once for the whole list.
    const Case cases[] = {
        {SiteList::AllEntries::New, "NNN", "NNY", false},
        {SiteList::AllEntries::Update, "UUU", "NNY", false},
        {SiteList::AllEntries::Post, "NUN", "YNY", true},
        {SiteList::AllEntries::NoPost, "NUN", "NNN", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(SiteList::allEntriesCaption(c.action).toStdString());
        SiteList list(application);
        auto entries = start;
        entries[1].Submit = QStringLiteral("Update");
        list.setEntries(entries);
        SignalCount tally(&list, &SiteList::postFlagsChanged);
        list.SetAllEntries(c.action);
        QString submits, posts;
        for (const SiteListEntry &e : list.entries()) {
            // Only the first letter of the submit type is compared: "N" for New and "U" for
            // Update.
            submits += e.Submit.left(1);
            posts += e.P;
        }
        EXPECT_EQ(submits, q(c.submits));
        EXPECT_EQ(posts, q(c.posts));
        EXPECT_TRUE(list.changed());
        EXPECT_EQ(tally.count(), c.tallied ? 1 : 0);
    }
    EXPECT_EQ(SiteList::allEntriesQuestion(SiteList::AllEntries::NoPost),
              QStringLiteral("Sure you want to change all to \"No Post\"?"));
    EXPECT_EQ(SiteList::allEntriesQuestion(SiteList::AllEntries::FtpOnly),
              QStringLiteral("Are you sure you want to set all to No Post except FTP sites?"));

    SiteList empty(application);
    // With no rows the action changes nothing and leaves the mark clear.
    empty.SetAllEntries(SiteList::AllEntries::Post);
    EXPECT_FALSE(empty.changed()) << "an empty list has nothing to change";
}

TEST(SiteListPopup, CaptionsFollowTheEntryAndTheItemsToggleIt)
{
    ApplicationProfile application;
    application.PLATFORM = QStringLiteral("Windows 95");
    application.STATUS = QStringLiteral("Shareware");
    SiteList list(application);
    // For as long as day lives, "now" is a fixed noon, so the date toggle is predictable.
    const Clock::Override day([] { return QDateTime(QDate(1999, 5, 3), QTime(12, 0)); });
    auto first = entry("A", "All 32", "N", "Y");
    list.setEntries({first, entry("Refuses", "All 16", "N", "N")});

    // Each caption offers the opposite of the row's current state: posting offers "NO", a new
    // submission offers UPDATE, and an unknown last post date offers NOW.
    auto captions = SiteList::popupCaptions(list.at(0));
    EXPECT_EQ(captions.toPost, QStringLiteral("Set Post To NO"));
    EXPECT_EQ(captions.asPost, QStringLiteral("Set as Post UPDATE"));
    EXPECT_EQ(captions.changePostDate, QStringLiteral("Set Last Post Date To NOW"));

    // Clearing the post flag of an accepted row succeeds and reports Cleared.
    EXPECT_EQ(list.TogglePost(0), SiteList::PostChange::Cleared);
    list.ToggleSubmitType(0);
    list.ToggleLastPostDate(0);
    EXPECT_EQ(list.at(0).P, QStringLiteral("N"));
    EXPECT_EQ(list.at(0).Submit, QStringLiteral("Update"));
    // Today in the system's short date format ("5/3/99" for en_US).
    EXPECT_EQ(list.at(0).LastPost, QLocale::system().toString(QDate(1999, 5, 3), QLocale::ShortFormat));
    EXPECT_TRUE(list.changed());

    captions = SiteList::popupCaptions(list.at(0));
    EXPECT_EQ(captions.toPost, QStringLiteral("Set Post To YES"));
    EXPECT_EQ(captions.asPost, QStringLiteral("Set as Post NEW"));
    EXPECT_EQ(captions.changePostDate, QStringLiteral("Set Last Post Date To Unknown"));

    // Toggling a second time restores "Unknown" and "New".
    list.ToggleLastPostDate(0);
    list.ToggleSubmitType(0);
    EXPECT_EQ(list.at(0).LastPost, QStringLiteral("Unknown"));
    EXPECT_EQ(list.at(0).Submit, QStringLiteral("New"));

    // An empty or odd submit value counts as an update.
    auto odd = list.at(0);
    odd.Submit.clear();
    list.setEntry(0, odd);
    // The caption offers NEW because an empty submit type is treated as an update.
    EXPECT_EQ(SiteList::popupCaptions(list.at(0)).asPost, QStringLiteral("Set as Post NEW"));

    // Row 1 is a 16-bit site that refuses this platform, so turning its post flag on is refused.
    EXPECT_EQ(list.TogglePost(1), SiteList::PostChange::Refused);
    EXPECT_EQ(list.at(1).P, QStringLiteral("N"));
}

TEST(SiteListStepping, WrapsAroundAtBothEnds)
{
    struct Case
    {
        int row, count;
        bool up;
        int expected;
    };
    // Up moves to a lower row. Down from the last row gives 0, and up from the first gives the
    // last. A single row stays put, and a row of -1 or an empty list gives -1.
    const Case cases[] = {
        {2, 3, false, 0}, {0, 3, true, 2},  {1, 3, false, 2},   {1, 3, true, 0},
        {0, 1, true, 0},  {0, 1, false, 0}, {-1, 3, false, -1}, {0, 0, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " of " << c.count << (c.up ? " up" : " down"));
        EXPECT_EQ(SiteList::steppedRow(c.row, c.count, c.up), c.expected);
    }
}

TEST(SiteListTally, CountsAcceptedEntriesSetToPostAndFollowsTheFlags)
{
    ApplicationProfile application;
    application.PLATFORM = QStringLiteral("Windows 95");
    application.STATUS = QStringLiteral("Shareware");
    SiteList list(application);
    // The run counts from the list it is given and signals when its counters change.
    SubmissionRun run(list);

    auto http = entry("Http", "All 32");
    http.H = QStringLiteral("Y");
    auto zipped = entry("Zipped", "All 16-32", "Y");
    zipped.Z = QStringLiteral("Y");
    zipped.Submit = QStringLiteral("Update");
    auto ftp = entry("Ftp", "All 32", "Y");
    ftp.E = QStringLiteral("Y");
    auto zipNoFtp = entry("ZipNoFtp", "All 32");
    zipNoFtp.Z = QStringLiteral("Y");
    zipNoFtp.Submit.clear();
    const auto off = entry("Off", "All 32", "Y", "N");
    // Off is not set to post, and Refused is a Free 32 site that a shareware application fails, so
    // neither is counted.
    const auto refused = entry("Refused", "Free 32", "Y", "Y");

    SignalCount counters(&run, &SubmissionRun::countersChanged);
    // Replacing all entries emits countersChanged once, not once per row.
    list.setEntries({http, zipped, ftp, zipNoFtp, off, refused});
    EXPECT_EQ(counters.count(), 1);
    // Of the six rows, Http, Zipped, Ftp and ZipNoFtp are set to post and accepted, which gives 4
    // sites to post and a progress maximum of 4. No site has been processed yet.
    const PostCounts expected{4, 2, 2, 1, 2, 1, 1};
    EXPECT_EQ(run.counts(), expected);
    EXPECT_EQ(run.sitesToPost(), 4);
    EXPECT_EQ(run.progressMaximum(), 4);
    EXPECT_EQ(run.sitesProcessed(), 0);

    // Clearing a flag through the list lowers the count at once.
    list.SetPostFlag(0, false);
    EXPECT_EQ(run.sitesToPost(), 3);
    // Changing the application counts only at the next refresh.
    application.STATUS = QStringLiteral("Freeware");
    EXPECT_EQ(run.sitesToPost(), 3);
    // VerifyRun recounts with the new status, under which Refused is accepted, so the count
    // returns to 4.
    run.VerifyRun();
    EXPECT_EQ(run.sitesToPost(), 4);
}

TEST_F(SiteListTest, NothingIsWrittenWithoutEntriesOrName)
{
    engine("Site");
    // No engine lists read yet: the build finds nothing and writes nothing.
    build();
    EXPECT_TRUE(list().isEmpty());
    EXPECT_FALSE(QFile::exists(m_root.file(QStringLiteral("data/Tool_SITES.dat"))));

    makerList("Site\r\n");
    // With the name empty, the build makes the row but writes no *_SITES.dat file at all.
    app().name.clear();
    build();
    EXPECT_EQ(list().count(), 1);
    EXPECT_TRUE(
        QDir(m_root.file(QStringLiteral("data"))).entryList({QStringLiteral("*_SITES.dat")}).isEmpty());

    // A new application keeps the entries until it is loaded; the first save writes them under its name.
    list().SaveSiteList(global().tree(), QStringLiteral("Fresh"));
    EXPECT_EQ(m_root.readBytes(QStringLiteral("data/Fresh_SITES.dat")),
              AnsiText::encode(line("Site|New|N/A|N/A|Unknown|Y\r\n")));
}

TEST_F(SiteListTest, AFailedSaveStillEndsTheBuild)
{
    engine("Site");
    makerList("Site\r\n");
    // A directory where the list file should be: the file cannot be created.
    QDir().mkpath(m_root.file(QStringLiteral("data/Tool_SITES.dat")));
    SignalCount rebuilt(&list(), &SiteList::rebuilt);
    list().SetAllEntries(SiteList::AllEntries::New);
    // The FileError from the save leaves build. The checks after the catch show that the list
    // still emitted rebuilt once, left the building state and kept the row it built.
    try {
        build();
        FAIL() << "the save should have failed";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file ")))
            << e.message().toStdString();
    }
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_FALSE(list().building());
    EXPECT_EQ(list().count(), 1);
}

TEST_F(SiteListTest, WebAddressAndSiteBuilderLookUpTheEngine)
{
    // The value has blanks on both sides, and the address comes back trimmed.
    engine("Web", "SITES_WEB_URL=  http://www.example.com/  \n");
    engine("NoWeb");
    makerList("NoWeb\r\nWeb\r\n");
    build();
    EXPECT_EQ(list().SiteWebAddress(global().engineLibrary(), 1), QStringLiteral("http://www.example.com/"));
    EXPECT_EQ(list().SiteWebAddress(global().engineLibrary(), 0), QString());
    // Only web pages are opened: an engine file could name a local program or file.
    struct Case
    {
        const char *url;
        bool opened;
    };
    // A bare host name and http, https and ftp addresses in any letter case are returned. File
    // addresses, local paths, a drive path written with "|", and script and mail addresses give an
    // empty result.
    const Case cases[] = {{"www.example.com", true},        {"HTTPS://example.com/x", true},
                          {"ftp://ftp.example.com/", true}, {"file:///etc/passwd", false},
                          {"/usr/bin/xterm", false},        {"C|/Windows/notepad.exe", false},
                          {"javascript:alert(1)", false},   {"mailto:a@example.com", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        // The Web settings file is rewritten each round. Row 1 stays Web because the list is not
        // built again.
        engine("Web", (QByteArray("SITES_WEB_URL=") + c.url + "\n").constData());
        EXPECT_EQ(list().SiteWebAddress(global().engineLibrary(), 1), c.opened ? q(c.url) : QString());
    }
    QFile::remove(m_root.file(QStringLiteral("sites/Web.ini")));
    DataFiles::invalidateCache();
    EXPECT_EQ(list().SiteWebAddress(global().engineLibrary(), 1), QString()) << "a missing settings file has no address";

    // ViewInSiteBuilder selects the row's engine in the library when the maker's list names it.
    EXPECT_TRUE(list().ViewInSiteBuilder(global().engineLibrary(), 1));
    EXPECT_EQ(m_global->engineLibrary()->engine().Name, QStringLiteral("Web"));
    makerList("NoWeb\r\n");
    EXPECT_FALSE(list().ViewInSiteBuilder(global().engineLibrary(), 1)) << "a site no longer listed is not selected";
    // A refused view leaves the earlier selection in place.
    EXPECT_EQ(m_global->engineLibrary()->engine().Name, QStringLiteral("Web"));
}

TEST_F(SiteListTest, SubmitButtonsAndPostBoxSetTheChangedMarkAndSaveClearsIt)
{
    engine("Site");
    makerList("Site\r\n");
    build();
    EXPECT_FALSE(list().changed());
    // false chooses Update, and the changed mark stays set until a save.
    list().SetSubmitType(0, false);
    EXPECT_EQ(row(0).Submit, QStringLiteral("Update"));
    EXPECT_TRUE(list().changed());
    list().SaveSiteList(global().tree(), app().name);
    EXPECT_FALSE(list().changed());
    EXPECT_EQ(savedBytes(), AnsiText::encode(line("Site|Update|N/A|N/A|Unknown|Y\r\n")));
    // The flag is already "Y", yet setting it again still sets the changed mark.
    list().SetPostFlag(0, true);
    EXPECT_TRUE(list().changed());
    build();
    EXPECT_FALSE(list().changed()) << "a build replaces what was not saved";
}

TEST_F(SiteListTest, TheListFollowsApplicationLoadsSavesAndDeletions)
{
    // Site is a 32-bit engine.
    engine("Site", "SITE_SYSTEM=1\n");
    makerList("Site\r\n");
    // Old's profile has the Windows 3.1 platform, which the 32-bit site refuses.
    m_root.writeBytes(QStringLiteral("data/Old.dat"), "[APPINFO]\r\nPLATFORM=Windows 3.1\r\n");
    m_workspace.applicationList = {QStringLiteral("Tool"), QStringLiteral("Old")};
    ApplicationStore store = global().applications();

    // Loading builds the list with the loaded profile's platform and saves it.
    store.LoadApplication(QStringLiteral("Old"));
    ASSERT_EQ(list().count(), 1);
    // The row is "N" because Old's platform is refused, and the list is saved under Old's name.
    EXPECT_EQ(row(0).P, QStringLiteral("N"));
    EXPECT_EQ(m_root.readBytes(QStringLiteral("data/Old_SITES.dat")),
              AnsiText::encode(line("Site|New|N/A|N/A|Unknown|N\r\n")));

    // A new application keeps the rows shown before and does not build.
    list().SetSubmitType(0, false);
    store.NewApplication(QStringLiteral("Fresh"));
    EXPECT_EQ(row(0).Submit, QStringLiteral("Update"));
    EXPECT_FALSE(QFile::exists(m_root.file(QStringLiteral("data/Fresh_SITES.dat"))));
    // The first save writes Fresh_SITES.dat from the rows kept from before.
    list().SaveSiteList(global().tree(), app().name);
    EXPECT_TRUE(QFile::exists(m_root.file(QStringLiteral("data/Fresh_SITES.dat"))));

    // Deleting removes its list file and loads the first application, which builds its list.
    store.DeleteApplication();
    EXPECT_FALSE(QFile::exists(m_root.file(QStringLiteral("data/Fresh_SITES.dat"))));
    EXPECT_EQ(app().name, QStringLiteral("Tool"));
    // Tool's profile passes the site, so its rebuilt row is set to post and its list file is
    // written.
    EXPECT_EQ(row(0).P, QStringLiteral("Y"));
    EXPECT_TRUE(QFile::exists(m_root.file(QStringLiteral("data/Tool_SITES.dat"))));

    // A list file that cannot be written reaches the caller of the load as the file layer's error.
    QFile::remove(m_root.file(QStringLiteral("data/Old_SITES.dat")));
    QDir().mkpath(m_root.file(QStringLiteral("data/Old_SITES.dat")));
    // A directory in place of Old's list file makes the save inside the load throw. The list keeps
    // its row and leaves the building state.
    EXPECT_THROW(store.LoadApplication(QStringLiteral("Old")), FileError);
    EXPECT_EQ(list().count(), 1);
    EXPECT_FALSE(list().building());
    // Loading Tool again gives the save checks below a list file that can be written.
    store.LoadApplication(QStringLiteral("Tool"));

    // Saving an application builds its list only when the list has no row.
    list().setEntries({});
    // With no rows, saving the application builds the list.
    store.SaveApplication();
    EXPECT_EQ(list().count(), 1);
    list().SetSubmitType(0, false);
    store.SaveApplication();
    EXPECT_EQ(row(0).Submit, QStringLiteral("Update")) << "a list with rows is not built again";
}

TEST_F(SiteListTest, AddedSavedAndDeletedEnginesRebuildTheList)
{
    engine("Existing");
    makerList("Existing\r\n");
    build();
    // The existing row is set not to post and saved, so later checks can tell a kept saved flag
    // from a new default.
    list().SetPostFlag(0, false);
    list().SaveSiteList(global().tree(), app().name);

    // A new engine gets a row at once, set to post; the saved row keeps its flag.
    ASSERT_TRUE(global().engineEdits().addSite(QStringLiteral(" Added ")));
    ASSERT_EQ(list().count(), 2);
    EXPECT_EQ(row(0).Site, QStringLiteral("Added"));
    EXPECT_EQ(row(0).P, QStringLiteral("Y"));
    EXPECT_EQ(row(1).P, QStringLiteral("N"));
    EXPECT_EQ(savedBytes(),
              AnsiText::encode(line("Added|New|N/A|N/A|Unknown|Y\r\nExisting|New|N/A|N/A|Unknown|N\r\n")));
    // A name of blanks only is refused.
    EXPECT_FALSE(global().engineEdits().addSite(QStringLiteral("   ")));

    // Saving an engine shows its new switches; unsaved list changes are replaced.
    EngineLibrary &builder = *m_global->engineLibrary();
    builder.engine().USE_CAT1 = true;
    builder.engine().USE_FTP_UPLOAD = true;
    // The engine is marked unsaved so that saveSite writes it. The change to row 1 is made but not
    // saved.
    builder.setEngineSaved(false);
    list().SetSubmitType(1, false);
    global().engineEdits().saveSite();
    // saveSite stores the engine and rebuilds the list. Row 0 shows category 1 in use and FTP on,
    // and row 1 returns to its saved submit type.
    EXPECT_TRUE(builder.EngineSaved());
    EXPECT_EQ(row(0).Category1, QStringLiteral("NOT SET!"));
    EXPECT_EQ(row(0).F, QStringLiteral("Y"));
    EXPECT_EQ(row(1).Submit, QStringLiteral("New"));

    // Deleting drops its row and its line.
    global().engineEdits().deleteSite();
    ASSERT_EQ(list().count(), 1);
    EXPECT_EQ(row(0).Site, QStringLiteral("Existing"));
    // The saved file is rewritten with only Existing, which keeps its saved "N".
    EXPECT_EQ(savedBytes(), AnsiText::encode(line("Existing|New|N/A|N/A|Unknown|N\r\n")));
}
