/*
 * Tests template expansion. ScriptExpander turns %NAME% variables into values taken from a company
 * profile, an application profile, a site engine and field translations, and the tests fill those
 * plain records directly. Each expansion clears the error state and reads the clock at most once
 * through Clock::Override. On failure it returns the template unchanged, with ScriptError and
 * ScriptErrorText set. Further tests cover the variable table, the text helpers for sizes, blanks
 * and wrapping, and the same expansion reached through EngineLibrary after AppContext start-up,
 * where unsaved edits must be seen.
 */
#include "TempDataRoot.h"
#include "engines/EngineLibrary.h"
#include "engines/FieldTranslations.h"
#include "engines/ScriptExpander.h"
#include "engines/ScriptVariables.h"
#include "engines/SiteEngine.h"
#include "engines/SiteEntrySource.h"
#include "engines/TextHelpers.h"
#include "platform/FlagStore.h"
#include "platform/RegionalFormats.h"
#include "store/ApplicationProfile.h"
#include "store/CompanyProfile.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Builds a QString from a UTF-8 literal, so the test tables can stay plain char arrays.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

/// The expander over plain records that each test fills as it needs.
class ExpandTest : public ::testing::Test
{
protected:
    // Without a site entry source, run-mode categories fail; the fixture sets one so that
    // setCategory1 takes effect.
    ExpandTest() : m_expander(m_company, m_application, m_engine, m_translations)
    {
        m_expander.setSiteEntrySource(&m_entry);
    }

    // run and check differ only in the mode, which matters for the category variables.
    QString run(const QString &text) { return m_expander.ExpandScript(text, ExpandMode::Run); }
    QString check(const QString &text) { return m_expander.ExpandScript(text, ExpandMode::Check); }
    // Sets an entry whose third field is the shown text of category 1; the fourth field, category
    // 2, stays empty.
    void setCategory1(const char *shown) { m_entry.setEntry({s("Site"), s("New"), s(shown), QString()}); }

    CompanyProfile m_company;
    ApplicationProfile m_application;
    SiteEngine m_engine;
    FieldTranslations m_translations;
    FixedSiteEntry m_entry;
    // The time the fixture's clock override returns. The lambda reads m_now on each call, so a
    // test moves the clock by assigning to it.
    QDateTime m_now{QDate(2007, 3, 5), QTime(16, 9, 34)};
    Clock::Override m_clock{[this] { return m_now; }};
    // Declared after every record it is built from, so member construction order hands it objects
    // that already exist. Changes the tests make to those records later are seen by the expander.
    ScriptExpander m_expander;
};

} // namespace

TEST_F(ExpandTest, TemplatesAreExpandedOrComeBackUnchangedOnFailure)
{
    m_application.name = s("Tool");
    m_application.VERSION = s("2.1");
    m_company.CONTACT = s("Ann");
    struct Case
    {
        const char *text;
        const char *expected; // null: the expansion fails and the template comes back
        const char *errorText;
    };
    // Cases with a null expected value fail: the result equals the template, and errorText is the
    // name read between the percent signs. Examples are appname (names are matched with letter
    // case) and NOSUCH, even after a valid variable. A percent sign with no closing partner fails
    // with an empty error text, while a lone percent after ordinary text at the very end, as in
    // 100%, passes.
    const Case cases[] = {
        {"no variables at all", "no variables at all", ""},
        {"", "", ""},
        {"Version %APPVERSION% of %APPNAME%", "Version 2.1 of Tool", ""},
        {"%APPNAME%", "Tool", ""},
        {"%APPNAME%%APPVERSION%", "Tool2.1", ""},
        {"x=%APPNAME%\r\ny=%CONTNAME%\r\n", "x=Tool\r\ny=Ann\r\n", ""},
        {"100%", "100%", ""},
        {"%APPNAME% at 100%", "Tool at 100%", ""},
        {"%appname%", nullptr, "appname"},
        {"a %APPNAME% b %NOSUCH% c", nullptr, "NOSUCH"},
        {"% APPNAME%", nullptr, " APPNAME"},
        {"50% off", nullptr, ""},
        {"%APPNAME%%", nullptr, ""},
        {"%%", nullptr, ""},
        {"a%%b", nullptr, ""},
        {"%", nullptr, ""},
        {"%APPNAME", nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = s(c.text);
        const QString result = run(text);
        if (c.expected) {
            EXPECT_EQ(result, s(c.expected));
            EXPECT_FALSE(m_expander.ScriptError());
        } else {
            EXPECT_EQ(result, text);
            EXPECT_TRUE(m_expander.ScriptError());
        }
        // The error text is compared on success too, where it must be empty.
        EXPECT_EQ(m_expander.ScriptErrorText(), s(c.errorText));
    }
}

TEST_F(ExpandTest, ValuesAreInsertedAsTheyAreAndNeverScannedAgain)
{
    // The inserted value holds percent signs and a variable name. The output keeps them as they
    // are and no error arises, so values are not expanded a second time.
    m_application.name = s("%CONTNAME% 50% %");
    m_company.CONTACT = s("Ann");
    EXPECT_EQ(run(s("[%APPNAME%] %CONTNAME%")), s("[%CONTNAME% 50% %] Ann"));
    EXPECT_FALSE(m_expander.ScriptError());
}

TEST_F(ExpandTest, EachExpansionStartsWithAClearedErrorState)
{
    // Leaves the expander in an error state that the next, valid expansion must clear.
    run(s("%BAD%"));
    ASSERT_TRUE(m_expander.ScriptError());
    EXPECT_EQ(run(s("plain")), s("plain"));
    EXPECT_FALSE(m_expander.ScriptError());
    EXPECT_TRUE(m_expander.ScriptErrorText().isEmpty());
}

TEST_F(ExpandTest, EveryVariableReadsItsOwnField)
{
    // Every field a distinct value, so a variable wired to a wrong field shows.
    for (const auto &key : CompanyProfile::keys())
        m_company.*key.field = QStringLiteral("c_") + QString::fromLatin1(key.name);
    // Each key names a field through a pointer to member. The value is a prefix plus the key name,
    // so every result shows the field it came from.
    for (const auto &key : ApplicationProfile::appInfoKeys())
        m_application.*key.field = QStringLiteral("a_") + QString::fromLatin1(key.name);
    // The name, the descriptions and the requirements are not among the appInfo keys, so they are
    // set by hand; the notes use lone LF breaks.
    m_application.name = s("a_name");
    m_application.longDescription = s("long 1\r\nlong 2");
    m_application.notesToReviewer = s("note 1\nnote 2");
    m_application.specialRequirements = s("a_req");
    m_engine.Name = s("e_name");
    // Each list has a single line; this test expands in check mode, where the value before the
    // quote is sent.
    m_engine.Categories1 = QStringList{s("v1\">Shown 1")};
    m_engine.Categories2 = QStringList{s("v2\">Shown 2")};

    // Fifty-nine names are checked here, and with CURDATE and CURTIME below that makes 61, the
    // count the table test expects. The clock parts have no leading zeros. APPNOTES gets its LF
    // breaks turned into CRLF, while APPLONGDESC is kept as it is. The default byte format passes
    // the size texts unchanged.
    const std::pair<const char *, const char *> expected[] = {
        {"COMPNAME", "c_CONAME"},
        {"COMPURL", "c_CURL"},
        {"COMPMAIL", "c_CCMAIL"},
        {"CONTNAME", "c_CONTACT"},
        {"CONTTITLE", "c_CTITLE"},
        {"CONTEMAIL", "c_CEMAIL"},
        {"CONTPHONE", "c_CPHONE"},
        {"CONTFAX", "c_CFAX"},
        {"CONTADDR", "c_CADDR"},
        {"CONTCITY", "c_CCITY"},
        {"CONTSTATE", "c_CSTATE"},
        {"CONTZIP", "c_CZIP"},
        {"CONTCOUNTRY", "c_CCOUNTRY"},
        {"APPNAME", "a_name"},
        {"8PLUS3", "a_8CHAR"},
        {"APPFILENAME", "a_FILENAME"},
        {"APPVERSION", "a_VERSION"},
        {"APPMONTH", "a_MONTH"},
        {"APPDAY", "a_DAY"},
        {"APPYEAR", "a_YEAR"},
        {"APPPLAT", "a_PLATFORM"},
        {"APPSUBMITBY", "a_DSTATUS"},
        {"APPSIZE32", "a_SIZE32"},
        {"APPINSTSIZE32", "a_INSTSIZE32"},
        {"APPSIZE16", "a_SIZE16"},
        {"APPINSTSIZE16", "a_INSTSIZE16"},
        {"APPLOCALPATH", "a_PATH"},
        {"APPPRICE", "a_PRICE"},
        {"APPSTATUS", "a_STATUS"},
        {"APPEVAL", "a_EVAL"},
        {"APPEXPDATE", "a_XDATE"},
        {"APPEXPAFTER", "a_XDAYS"},
        {"APPREQ", "a_req"},
        {"APPINSTALL", "a_installer"},
        {"APPURL", "a_APPURL"},
        {"APP32DL1", "a_DL1_32"},
        {"APP32DL2", "a_DL2_32"},
        {"APP32DL3", "a_DL3_32"},
        {"APP32DL4", "a_DL4_32"},
        {"APP16DL1", "a_DL1_16"},
        {"APP16DL2", "a_DL2_16"},
        {"APP16DL3", "a_DL3_16"},
        {"APP16DL4", "a_DL4_16"},
        {"APPSCREEN", "a_SHOT"},
        {"APPICONGIF", "a_GIF"},
        {"APPICONICO", "a_ICO"},
        {"APPSHORTDESC", "a_SHORTDESC"},
        {"APPLONGDESC", "long 1\r\nlong 2"},
        {"APPNOTES", "note 1\r\nnote 2"},
        {"SITENAME", "e_name"},
        {"SITECAT1", "v1"},
        {"SITECAT2", "v2"},
        {"CURDATE_DAY", "5"},
        {"CURDATE_MONTH", "3"},
        {"CURDATE_YEAR", "2007"},
        {"CURTIME_HRS", "16"},
        {"CURTIME_MIN", "9"},
        {"BHSID", "c_BHSID"},
        {"FBBSDESC", "a_8CHAR.zip     a_SHORTDESC"},
    };
    for (const auto &[name, value] : expected) {
        SCOPED_TRACE(name);
        // ExpandVariable takes the bare name, without percent signs, and returns the value alone.
        EXPECT_EQ(m_expander.ExpandVariable(s(name), ExpandMode::Check), s(value));
        EXPECT_FALSE(m_expander.ScriptError());
    }
    // The whole-date and whole-time forms depend on the system locale, so they are compared with
    // RegionalFormats rather than with fixed text.
    EXPECT_EQ(check(s("%CURDATE%")), RegionalFormats::shortDate(m_now.date()));
    EXPECT_EQ(check(s("%CURTIME%")), RegionalFormats::longTime(m_now.time()));
}

TEST(ScriptVariables, TheTableHoldsSixtyOneDistinctNamesWithTheirListTexts)
{
    // Every entry must have a description and be found by its own name, and find must return the
    // table entry itself. Lookup is case-sensitive, the empty name finds nothing, and the
    // descriptions that end in a blank keep it.
    const auto &all = ScriptVariables::all();
    QSet<QString> names;
    for (const ScriptVariable &v : all) {
        EXPECT_FALSE(v.description.isEmpty()) << v.name.toString().toStdString();
        EXPECT_EQ(ScriptVariables::find(v.name), &v);
        names.insert(v.name.toString());
    }
    // Counting through a set means a duplicated name would lower the count.
    EXPECT_EQ(names.size(), 61);
    EXPECT_EQ(all.front().token(), s("%COMPNAME%"));
    EXPECT_EQ(all.back().token(), s("%FBBSDESC%"));
    EXPECT_EQ(ScriptVariables::find(u"APPSTATUS")->description, u"Application Distribution Status ");
    EXPECT_EQ(ScriptVariables::find(u"APPEVAL")->description, u"Application Evaluation Period ");
    EXPECT_EQ(ScriptVariables::find(u"CONTPHONE")->description, u"Contact Telephone");
    EXPECT_EQ(ScriptVariables::find(u"APP16DL4")->description, u"16 Bit Application Download URL #4");
    EXPECT_EQ(ScriptVariables::find(u"appname"), nullptr);
    EXPECT_EQ(ScriptVariables::find(u""), nullptr);
}

TEST_F(ExpandTest, ChoicesTakeTheSitesWording)
{
    struct Case
    {
        QString ApplicationProfile::*field;
        const char *choice;
        QString FieldTranslations::*wording;
        const char *translation;
        const char *variable;
        const char *expected;
    };
    using A = ApplicationProfile;
    using F = FieldTranslations;
    // Each case clears both records, sets one choice and one wording, and expands the variable.
    // The wording applies only when the choice matches its fixed text exactly, letter case
    // included, and the wording is not empty; otherwise the choice is sent as it is. Windows 95
    // and NT takes its own wording, not the shorter Windows 95 one.
    const Case cases[] = {
        {&A::PLATFORM, "Windows 95", &F::MUF_Windows95, "Win95", "%APPPLAT%", "Win95"},
        {&A::PLATFORM, "Windows 95", &F::MUF_Windows95, "", "%APPPLAT%", "Windows 95"},
        {&A::PLATFORM, "Linux", &F::MUF_Windows95, "Win95", "%APPPLAT%", "Linux"},
        {&A::PLATFORM, "windows 95", &F::MUF_Windows95, "Win95", "%APPPLAT%", "windows 95"},
        {&A::PLATFORM, "Windows 95 and NT", &F::MUF_Windows95NT, "W9x/NT", "%APPPLAT%", "W9x/NT"},
        {&A::DSTATUS, "Dealer", &F::MUF_Dealer, "Reseller", "%APPSUBMITBY%", "Reseller"},
        {&A::STATUS, "Beta", &F::MUF_Beta, "beta", "%APPSTATUS%", "beta"},
        {&A::STATUS, "Shareware", &F::MUF_Shareware, "SW", "%APPSTATUS%", "SW"},
        // A wording of another group does not apply.
        {&A::STATUS, "Author", &F::MUF_Author, "Writer", "%APPSTATUS%", "Author"},
        {&A::installer, "Install/Uninstall", &F::MUF_InstallUninstall, "Both", "%APPINSTALL%", "Both"},
        {&A::installer, "Uninstall Feature Only", &F::MUF_UnInstallFeatureOnly, "U", "%APPINSTALL%", "U"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + c.choice + " -> " + c.translation);
        // Assigning fresh records keeps the objects the expander refers to, so each case starts
        // from empty values.
        m_application = ApplicationProfile{};
        m_translations = FieldTranslations{};
        m_application.*c.field = s(c.choice);
        m_translations.*c.wording = s(c.translation);
        EXPECT_EQ(run(s(c.variable)), s(c.expected));
    }
}

TEST_F(ExpandTest, SizesFollowTheBytesFormat)
{
    struct Case
    {
        const char *size32;
        const char *size16;
        int format;
        const char *expected;
    };
    // SIZE32 falls back to SIZE16 when it is empty. Bytes passes the text as it is, even with a
    // blank inside or when empty. Kilobytes and Megabytes go through whole kilobytes, and text
    // that is empty, not a number or as large as 3000000000 counts as 1 kilobyte. Example: 1500000
    // / 1024 gives 1464 whole kilobytes, and 1464 / 1024 = 1.4296, shown as 1.42.
    const Case cases[] = {
        {"", "2048", SiteEngine::Bytes, "2048"},
        {"", "2048", SiteEngine::Kilobytes, "2"},
        {"", "2048", SiteEngine::Megabytes, "0.00"},
        {"1 500", "2048", SiteEngine::Bytes, "1 500"},
        {"", "", SiteEngine::Bytes, ""},
        {"", "", SiteEngine::Kilobytes, "1"},
        {"", "", SiteEngine::Megabytes, "0.00"},
        {"1024", "", SiteEngine::Kilobytes, "1"},
        {"1025", "", SiteEngine::Kilobytes, "1"},
        {"3000000000", "", SiteEngine::Kilobytes, "1"},
        {"104857600", "", SiteEngine::Megabytes, "100"},
        {"1500000", "", SiteEngine::Megabytes, "1.42"},
        {"1500000", "", SiteEngine::Kilobytes, "1464"},
        {"abc", "", SiteEngine::Kilobytes, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.size32) + "/" + c.size16 + " format " + std::to_string(c.format));
        // The installed sizes get the same values, so both variables must follow the same rule.
        m_application.SIZE32 = m_application.INSTSIZE32 = s(c.size32);
        m_application.SIZE16 = m_application.INSTSIZE16 = s(c.size16);
        m_engine.BYTE_FORMAT = c.format;
        EXPECT_EQ(run(s("%APPSIZE32%")), s(c.expected));
        EXPECT_EQ(run(s("%APPINSTSIZE32%")), s(c.expected));
        EXPECT_FALSE(m_expander.ScriptError());
    }
    // With both sizes set, each variable keeps its own value: 4096 bytes is 4 kilobytes and 2048
    // bytes is 2.
    m_application.SIZE32 = s("4096");
    m_application.SIZE16 = s("2048");
    m_engine.BYTE_FORMAT = SiteEngine::Kilobytes;
    EXPECT_EQ(run(s("%APPSIZE32% %APPSIZE16%")), s("4 2"));
}

TEST_F(ExpandTest, DownloadAddressesOf32BitFallBackTo16Bit)
{
    // Slot 1 has only a 16-bit address, so APP32DL1 takes it. Slot 2 has both, and each variable
    // keeps its own. Slot 3 is empty in both and gives empty text.
    m_application.DL1_16 = s("http://x/16-1");
    m_application.DL2_32 = s("http://x/32-2");
    m_application.DL2_16 = s("http://x/16-2");
    EXPECT_EQ(run(s("%APP32DL1%|%APP32DL2%|%APP16DL2%|%APP32DL3%")),
              s("http://x/16-1|http://x/32-2|http://x/16-2|"));
}

TEST_F(ExpandTest, CategoriesInCheckModeTakeTheFirstLine)
{
    m_engine.USE_CAT1 = false; // the switch does not matter when checking
    // A first line with nothing before the quote is sent whole, quote included; a line with a
    // value part sends only the value.
    m_engine.Categories1 = QStringList{s("\">Shown"), s("b")};
    EXPECT_EQ(check(s("%SITECAT1%")), s("\">Shown"));
    m_engine.Categories1 = QStringList{s("12\">Utilities"), s("b")};
    EXPECT_EQ(check(s("%SITECAT1%")), s("12"));
    // A single empty line gives an empty value and no error.
    m_engine.Categories1 = QStringList{QString()};
    EXPECT_EQ(check(s("[%SITECAT1%]")), s("[]"));
    EXPECT_FALSE(m_expander.ScriptError());

    // An empty list is a script error even in check mode: %UNKNOWN% is the error text and the
    // template comes back unchanged.
    m_engine.Categories2.clear();
    EXPECT_EQ(check(s("c=%SITECAT2%")), s("c=%SITECAT2%"));
    EXPECT_TRUE(m_expander.ScriptError());
    EXPECT_EQ(m_expander.ScriptErrorText(), s("%UNKNOWN%"));
}

TEST_F(ExpandTest, CategoriesInRunModeTakeTheEntrysChoice)
{
    struct Case
    {
        const char *name;
        bool use;
        QStringList lines;
        const char *entryCategory;
        const char *expected; // null: fails with "%UNKNOWN%"
    };
    // With the switch off or no lines, the literal text %UNKNOWN% is inserted and no error is
    // raised; only an empty chosen category is an error. Otherwise the first line containing the
    // chosen text (case-sensitive) is used, as Games - Arcade shows: its value before the quote if
    // it has one, or else the whole line. If no line contains the text, the chosen text itself is
    // sent.
    const Case cases[] = {
        {"switch off", false, {s("a\">A")}, "A", "c=%UNKNOWN%"},
        {"no lines", true, {}, "A", "c=%UNKNOWN%"},
        {"value of the matching line", true, {s("x\">Games"), s("util\">Utilities")}, "Utilities", "c=util"},
        {"first line containing the text",
         true,
         {s("Games - Arcade"), s("Games")},
         "Games",
         "c=Games - Arcade"},
        {"no line contains it: sent as chosen", true, {s("a\">A")}, "Other", "c=Other"},
        {"letter case counts", true, {s("u\">Utilities")}, "utilities", "c=utilities"},
        {"no category chosen", true, {s("a\">A")}, "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_engine.USE_CAT1 = c.use;
        m_engine.Categories1 = c.lines;
        setCategory1(c.entryCategory);
        const QString result = run(s("c=%SITECAT1%"));
        if (c.expected) {
            EXPECT_EQ(result, s(c.expected));
            EXPECT_FALSE(m_expander.ScriptError());
        } else {
            EXPECT_EQ(result, s("c=%SITECAT1%"));
            EXPECT_TRUE(m_expander.ScriptError());
            EXPECT_EQ(m_expander.ScriptErrorText(), s("%UNKNOWN%"));
        }
    }

    // The second category reads the second switch, list and entry field.
    m_engine.USE_CAT1 = false;
    // The entry's fourth field is the chosen second category. Category 1's switch is off, so that
    // half gives %UNKNOWN% as text, while category 2 finds its line and sends w.
    m_engine.USE_CAT2 = true;
    m_engine.Categories2 = QStringList{s("w\">Win")};
    m_entry.setEntry({s("Site"), s("Update"), s("ignored"), s("Win")});
    EXPECT_EQ(run(s("%SITECAT1%/%SITECAT2%")), s("%UNKNOWN%/w"));

    // Outside a run there is no entry: no category to give.
    m_expander.setSiteEntrySource(nullptr);
    // With the source removed, run mode has no chosen category, so SITECAT2 fails even though its
    // switch and list are set.
    EXPECT_EQ(run(s("%SITECAT2%")), s("%SITECAT2%"));
    EXPECT_EQ(m_expander.ScriptErrorText(), s("%UNKNOWN%"));
}

TEST_F(ExpandTest, FileListLinePadsTheNameToSixteenCharacters)
{
    // The short name plus .zip is padded with blanks to 16 characters before the short
    // description. At 16 characters or more no blank is added, and the name is never cut. Example:
    // MYAPP.zip is 9 characters, so 7 blanks follow.
    const std::pair<const char *, const char *> cases[] = {
        {"MYAPP", "MYAPP.zip       A tool"},
        {"AB", "AB.zip          A tool"},
        {"", ".zip            A tool"},
        {"ABCDEFGHIJK", "ABCDEFGHIJK.zip A tool"},
        {"ABCDEFGHIJKL", "ABCDEFGHIJKL.zipA tool"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP.zipA tool"},
    };
    m_application.SHORTDESC = s("A tool");
    for (const auto &[name, expected] : cases) {
        SCOPED_TRACE(name);
        m_application.CHAR8 = s(name);
        EXPECT_EQ(run(s("%FBBSDESC%")), s(expected));
    }
}

TEST_F(ExpandTest, DatesAndTimesUseTheRegionalFormsAndReadTheClockOncePerExpansion)
{
    // The exact regional forms are checked only under an en_US system locale; in other locales the
    // test only checks that no time zone name is added.
    if (QLocale::system().name() == QLatin1String("en_US")) {
        EXPECT_EQ(run(s("%CURDATE%")), s("3/5/07"));
        EXPECT_EQ(run(s("%CURTIME%")), s("4:09:34 PM"));
    }
    EXPECT_FALSE(run(s("%CURTIME%")).contains(s("UTC")));
    EXPECT_EQ(run(s("%CURDATE_YEAR%-%CURDATE_MONTH%-%CURDATE_DAY% %CURTIME_HRS%:%CURTIME_MIN%")),
              s("2007-3-5 16:9"));
    // Moving m_now changes what the fixture's override reports; an hour and minute of zero show as
    // 0, not 00.
    m_now = QDateTime(QDate(2024, 12, 31), QTime(0, 0, 5));
    EXPECT_EQ(run(s("%CURDATE_DAY%.%CURDATE_MONTH% %CURTIME_HRS%:%CURTIME_MIN%")), s("31.12 0:0"));

    // One template shows one moment: the clock is read once per expansion.
    int readings = 0;
    // While this override is alive it replaces the fixture's. Each reading adds one more minute,
    // so the minute shown tells how many readings were made.
    const Clock::Override counting([&] {
        ++readings;
        return m_now.addSecs(readings * 60);
    });
    // Both minute variables and CURDATE share one reading, so both minutes show 1.
    EXPECT_EQ(run(s("%CURTIME_MIN% %CURTIME_MIN% %CURDATE%")).left(4), s("1 1 "));
    EXPECT_EQ(run(s("%CURTIME_MIN%")), s("2"));
    EXPECT_EQ(readings, 2);
    // The application name is empty in this fixture, so the result is empty; a template without a
    // date or time variable makes no reading.
    EXPECT_EQ(run(s("%APPNAME%")), QString());
    EXPECT_EQ(readings, 2) << "no clock reading without a date variable";
}

// --- Text helpers

TEST(TextHelpers, KilobytesAndMegabytesGoThroughWholeKilobytes)
{
    // Kilobytes are whole kilobytes rounded down, with a minimum of 1. Megabytes are those whole
    // kilobytes divided by 1024, cut after two decimals and shown without trailing zeros, except
    // that a result below 0.01 shows as 0.00. Example: 1540096 bytes is 1504 kilobytes, and 1504 /
    // 1024 = 1.46875, shown as 1.46. Empty, negative, non-numeric and too-large values such as
    // 3000000000 count as 1 kilobyte.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        // bytes, KilobyteText, MegabyteText
        {"1024", "1", "0.00"},       {"1025", "1", "0.00"},       {"2048", "2", "0.00"},
        {"1500000", "1464", "1.42"}, {"2097152", "2048", "2"},    {"104857600", "102400", "100"},
        {"1572864", "1536", "1.5"},  {"1540096", "1504", "1.46"}, {"2147483647", "2097151", "2047.99"},
        {"3000000000", "1", "0.00"}, {"-5000", "1", "0.00"},      {"", "1", "0.00"},
        {"12kb", "1", "0.00"},
    };
    for (const auto &[bytes, kb, mb] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(KilobyteText(s(bytes)), s(kb));
        EXPECT_EQ(MegabyteText(s(bytes)), s(mb));
    }
}

TEST(TextHelpers, BlanksAndLineBreaks)
{
    // Only spaces become %20; the tab stays.
    EXPECT_EQ(EncodeBlanks(s(" a b\t c ")), s("%20a%20b\t%20c%20"));
    // CRLF and a lone CR each become %20, while a lone LF is dropped.
    EXPECT_EQ(FlattenLineBreaks(s("a\r\nb\nc\rd")), s("a%20bc%20d"));
    // The trim helpers remove only spaces, so a tab or a line break ends the trim.
    EXPECT_EQ(TrimLeadingBlanks(s("  \ta b  ")), s("\ta b  "));
    EXPECT_EQ(TrimLeadingBlanks(s("\r\n x")), s("\r\n x"));
    EXPECT_EQ(TrimTrailingBlanks(s("  a b \t  ")), s("  a b \t"));
    // Text made only of spaces trims to empty.
    EXPECT_EQ(TrimTrailingBlanks(s("    ")), QString());
    EXPECT_EQ(TrimBlanks(s("  Tucows  ")), s("Tucows"));
    EXPECT_EQ(TrimBlanks(QString()), QString());
}

TEST(TextHelpers, WrapText)
{
    const QString word200(200, u'w');
    struct Case
    {
        QString text;
        int width;
        QString expected;
    };
    // Lines are cut at the last blank within the width, and the blank stays at the end of the
    // line. A word longer than the width is cut into pieces of the width, and the last piece
    // shares its line with what follows. Every line ends in CRLF, including the last; LF and a
    // lone CR become CRLF, and empty text stays empty. Example: 200 characters at width 72 give
    // lines of 72, 72 and 56.
    const Case cases[] = {
        {word200, 72,
         QString(72, u'w') + s("\r\n") + QString(72, u'w') + s("\r\n") + QString(56, u'w') + s("\r\n")},
        {s("aaa bbb ccc"), 9, s("aaa bbb \r\nccc\r\n")},
        {s("aaa bbb"), 7, s("aaa bbb\r\n")},
        {s("aaaaaaaaaaaa bb"), 5, s("aaaaa\r\naaaaa\r\naa bb\r\n")},
        {s("aaaa bbbbbbbb"), 5, s("aaaa \r\nbbbbb\r\nbbb\r\n")},
        {s("a\r\n\r\nb\nc\rd\r\n"), 72, s("a\r\n\r\nb\r\nc\r\nd\r\n")},
        {s("\n"), 72, s("\r\n")},
        {QString(), 72, QString()},
        {s("aa  bb cc"), 4, s("aa  \r\nbb \r\ncc\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " @" + std::to_string(c.width));
        EXPECT_EQ(WrapText(c.text, c.width), c.expected);
    }
}

TEST(TextHelpers, WrapTextLooksAtEachCharacterOfALongLineOnce)
{
    // A blank far behind a long word used to be searched for again for every
    // piece cut off the word, which made such a line take time in the square
    // of its length (minutes for a few megabytes).
    const qsizetype length = 8 * 1024 * 1024;
    // 8388608 characters of one word: divided by 72 that is 116508 full lines with 32 characters
    // left over. Together with the blank and end those make a 36-character last line, so there are
    // 116509 lines in all.
    const QString word(length, u'w');
    const QString texts[] = {word + s(" end"), s("a ") + word + s(" end")};
    QElapsedTimer timer;
    timer.start();
    for (const QString &text : texts) {
        const QString wrapped = WrapText(text, 72);
        // The word's last piece takes " end" along; "a " is a line of its own.
        const qsizetype lines = (length + 71) / 72 + (text.startsWith(u'a') ? 1 : 0);
        EXPECT_EQ(wrapped.count(s("\r\n")), lines);
        EXPECT_TRUE(wrapped.endsWith(s(" end\r\n")));
    }
    // Both texts together must wrap within 3000 milliseconds.
    EXPECT_LT(timer.elapsed(), 3000) << "milliseconds for two lines of 8 MB";
}

// --- Through the engine builder: the values current at the moment of the call

TEST(ExpandThroughEngineBuilder, ReadsTheWorkspaceTheEngineAndTheTranslationsAsEditedNow)
{
    // Only one site's settings and category file are written; AppContext::StartUp must succeed on
    // this minimal root before the engine library is used.
    TempDataRoot root;
    root.writeBytes(QStringLiteral("sites/Tucows.ini"),
                    "[SETTINGS]\r\nBYTE_FORMAT=2\r\nUSE_CAT1=1\r\nMUF_Freeware=Free\r\n");
    root.writeBytes(QStringLiteral("cat/Tucows Cat1.cat"), "util\">Utilities\r\n");
    Workspace workspace;
    MemoryFlagStore flags;
    // global ties together the workspace, an in-memory flag store and the data root; its engine
    // library expands against these same objects.
    AppContext global(workspace, flags, root.path());
    ASSERT_TRUE(global.StartUp());
    EngineLibrary &engines = *global.engineLibrary();
    // Once SelectSite has run, that site's settings apply: byte format 2 shows 4096 bytes as 4,
    // and Freeware takes the wording Free.
    engines.SelectSite(QStringLiteral("Tucows"));
    FixedSiteEntry entry({s("Tucows"), s("New"), s("Utilities"), QString()});
    // A fixed entry that chooses Utilities supplies the run-mode category, which is matched to the
    // value util.
    engines.setSiteEntrySource(&entry);

    workspace.application.name = s("Tool");
    workspace.application.STATUS = s("Freeware");
    workspace.application.SIZE32 = s("4096");
    const QString text = s("%SITENAME%: %APPNAME% %APPSTATUS% %APPSIZE32% %SITECAT1%");
    EXPECT_EQ(engines.ExpandScript(text, ExpandMode::Run), s("Tucows: Tool Free 4 util"));

    // Each of the three changes is made after the first expansion and without saving; the second
    // result shows that all three are read at the moment of the call.
    workspace.application.name = s("Tool 2"); // an unsaved edit
    global.fieldTranslations().MUF_Freeware = s("FW");
    engines.engine().BYTE_FORMAT = SiteEngine::Bytes;
    EXPECT_EQ(engines.ExpandScript(text, ExpandMode::Run), s("Tucows: Tool 2 FW 4096 util"));
    EXPECT_FALSE(engines.ScriptError());

    // The library keeps the error state and reports it through ScriptError and ScriptErrorText,
    // just as the bare expander does.
    engines.ExpandScript(s("%X%"), ExpandMode::Check);
    EXPECT_TRUE(engines.ScriptError());
    EXPECT_EQ(engines.ScriptErrorText(), s("X"));
}
