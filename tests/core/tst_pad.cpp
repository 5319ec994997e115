/*
 * Tests the PAD path from file to data tree: PadReader parses XML into a PadDocument,
 * PadMapping::fromPad turns it into company and application profiles with a report line per field,
 * toPad and PadWriter go the other way, and PadImporter writes the result into the data
 * directories. Fixture files give real-world and refused input. The tests check field values, each
 * report outcome and its note, round trips of every choice, size and nesting limits, and that a
 * refused import leaves the disk byte for byte as it was.
 */
#include "TempDataRoot.h"
#include "pad/PadImporter.h"
#include "pad/PadMapping.h"
#include "pad/PadReader.h"
#include "pad/PadWriter.h"
#include "platform/FileError.h"
#include "platform/FlagStore.h"
#include "platform/IniFile.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QBuffer>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

QString fixture(const char *name)
{
    // Fixtures are read from the pad folder under SENDORA_TEST_SUPPORT_DIR, which the build passes
    // in.
    return q(SENDORA_TEST_SUPPORT_DIR "/pad/") + q(name);
}

/// The report line of a profile field (by its caption), or a NoPlace line of a PAD path.
std::optional<PadReportLine> lineFor(const PadImport &import, const QString &fieldOrPath)
{
    // A line names its profile field by caption; a line with no field, one the profiles have no
    // place for, is matched by its PAD path instead. The first matching line is returned.
    for (const PadReportLine &line : import.report) {
        if (line.field == fieldOrPath || (line.field.isEmpty() && line.padField == fieldOrPath))
            return line;
    }
    return std::nullopt;
}

QString outcomeOf(const PadImport &import, const QString &fieldOrPath)
{
    const std::optional<PadReportLine> line = lineFor(import, fieldOrPath);
    // "(no line)" lets a failing check tell a missing report line apart from any real outcome
    // text.
    return line ? PadMapping::outcomeText(line->outcome) : QStringLiteral("(no line)");
}

// --- real-world files ------------------------------------------------------------

struct FileCase
{
    const char *file;
    const char *version;
    const char *language;
    // A pointer to member, so one table can name any string field of the company profile; the test
    // applies it with .*.
    QString CompanyProfile::*companyField;
    const char *companyValue;
    /// Application fields and what they must hold after the import.
    std::vector<std::pair<QString ApplicationProfile::*, const char *>> application;
    /// Captions or PAD paths and the outcome their report line must have.
    std::vector<std::pair<const char *, const char *>> outcomes;
};

TEST(PadRead, RealWorldFilesMapToTheProfiles)
{
    using A = ApplicationProfile;
    // Expected strings are written as UTF-8 bytes and go through q(), so they compare with the
    // reader's decoded text whatever encoding the file used on disk.
    const FileCase cases[] = {
        {"pad311-shareware-windows1252.xml",
         "3.11",
         "English",
         &CompanyProfile::CCITY,
         "Z\xc3\xbcrich",
         {{&A::name, "Disk Mole"},
          {&A::CONAME, "Kessler Werkzeuge"},
          {&A::YEAR, "08"},
          {&A::MONTH, "09"},
          {&A::PLATFORM, "Windows 95 and NT"},
          {&A::STATUS, "Shareware"},
          {&A::DSTATUS, "Author"},
          {&A::installer, "Install/Uninstall"},
          {&A::FILENAME, "dskmol24.zip"},
          {&A::CHAR8, "dskmol24"},
          {&A::XDAYS, "30"},
          {&A::PRICE, "19.95"},
          {&A::GIF, "http://www.kessler.example/diskmole/icon.gif"},
          {&A::SHORTDESC, "Finds what fills your disk"},
          {&A::longDescription,
           "Disk Mole finds the folders and files that fill your disk.\r\nIt shows them as a map; one click "
           "removes them."}},
         {{"Contact Address", "adjusted"},
          {"Expiration Date", "missing"},
          {"Program_Descriptions/German/Char_Desc_45", "no place"},
          {"Web_Info/Application_URLs/Application_XML_File_URL", "no place"},
          {"Program_Info/Program_Category_Class", "no place"}}},
        // A generator's 4.0 file without the optional blocks, with no English
        // description and one language the data files cannot hold.
        {"pad40-freeware-no-english.xml",
         "4.0",
         "Norwegian",
         &CompanyProfile::CONTACT,
         "Kari Nordmann",
         {{&A::name, "Tide Clock"},
          {&A::YEAR, "24"},
          {&A::PLATFORM, "Windows NT"},
          {&A::STATUS, "Freeware"},
          {&A::installer, "No Install Feature"},
          {&A::FILENAME, ""},
          {&A::CHAR8, ""},
          {&A::GIF, ""},
          {&A::SHORTDESC, "Tidevann p\xc3\xa5 skrivebordet"},
          {&A::longDescription, ""}},
         {{"Application Archive Filename", "not taken"},
          {"8 Character Name", "not taken"},
          {"URL Location of .GIF Icon", "not taken"},
          {"Contact Fax", "missing"},
          {"Program_Descriptions/Russian/Char_Desc_45", "no place"}}},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.file);
        // readFile parses the whole file and also reports the PAD version it declares.
        const PadDocument document = PadReader::readFile(fixture(c.file));
        EXPECT_EQ(document.version, q(c.version));
        const PadImport import = PadMapping::fromPad(document);
        // descriptionLanguage is the language the descriptions were taken from; the second file
        // has no English text, so another language is chosen.
        EXPECT_EQ(import.descriptionLanguage, q(c.language));
        // The case's member pointer picks the one company field this file is checked on.
        EXPECT_EQ(import.company.*c.companyField, q(c.companyValue));
        for (const auto &[field, value] : c.application)
            EXPECT_EQ(import.application.*field, q(value)) << "expected " << value;
        for (const auto &[field, outcome] : c.outcomes)
            EXPECT_EQ(outcomeOf(import, q(field)), q(outcome)) << field;
        // Whatever was not taken says why.
        for (const PadReportLine &line : import.report) {
            // Only NotTaken and NoPlace lines must carry a note; Taken, Adjusted and Missing lines
            // are not checked here.
            if (line.outcome == PadReportLine::NotTaken || line.outcome == PadReportLine::NoPlace) {
                EXPECT_FALSE(line.note.isEmpty()) << qPrintable(line.field + line.padField);
            }
        }
    }
}

// --- values that break a profile rule ----------------------------------------------

/// The smallest document a mapping case starts from, plus the case's values.
PadDocument documentWith(const std::vector<std::pair<const char *, const char *>> &values)
{
    // Every case starts from this program name and English as the only language, then adds its own
    // values, so one rule at a time is exercised.
    PadDocument document;
    document.values.insert(QStringLiteral("Program_Info/Program_Name"), QStringLiteral("Tool"));
    document.languages = {QStringLiteral("English")};
    for (const auto &[path, value] : values)
        document.values.insert(q(path), q(value));
    return document;
}

struct RuleCase
{
    const char *name;
    std::vector<std::pair<const char *, const char *>> values;
    const char *caption;
    QString ApplicationProfile::*field;
    const char *expected;
    const char *outcome;
};

TEST(PadMapping, ValuesAreCheckedAgainstTheProfileRules)
{
    using A = ApplicationProfile;
    const char *const os = "Program_Info/Program_OS_Support";
    const char *const type = "Program_Info/Program_Type";
    const char *const desc45 = "Program_Descriptions/English/Char_Desc_45";
    const char *const icon = "Web_Info/Application_URLs/Application_Icon_URL";
    // Each case names the caption whose report line is checked and the field it fills. "adjusted"
    // means a value was changed to fit: 2079 becomes "79", "Only $5 a month" loses its dollar
    // sign, and "Win95, Win98 ,WinME" with stray blanks becomes "Windows 95". "not taken" leaves
    // the field empty, as with a 47-character text for the 45-character description. A too-long
    // 80-character text with no 45-character one gives "missing".
    const RuleCase cases[] = {
        {"no Windows at all", {{os, "Linux,Mac OS X"}}, "Platform(s)", &A::PLATFORM, "", "not taken"},
        {"16-bit Windows", {{os, "Win3.1x"}}, "Platform(s)", &A::PLATFORM, "Windows 3.1", "adjusted"},
        {"9x only", {{os, "Win95, Win98 ,WinME"}}, "Platform(s)", &A::PLATFORM, "Windows 95", "adjusted"},
        {"phones are not the NT family",
         {{os, "WinMobile,Windows Phone 8"}},
         "Platform(s)",
         &A::PLATFORM,
         "",
         "not taken"},
        {"day with letters", {{"Program_Info/Program_Release_Day", "1st"}}, "Day", &A::DAY, "", "not taken"},
        {"year before 1980",
         {{"Program_Info/Program_Release_Year", "1975"}},
         "Year",
         &A::YEAR,
         "",
         "not taken"},
        {"last two-digit year",
         {{"Program_Info/Program_Release_Year", "2079"}},
         "Year",
         &A::YEAR,
         "79",
         "adjusted"},
        {"blank in an address",
         {{"Web_Info/Download_URLs/Primary_Download_URL", "http://x.example/my tool.zip"}},
         "32 Bit Download URL#1",
         &A::DL1_32,
         "",
         "not taken"},
        {"dollar signs dropped",
         {{desc45, "Only $5 a month"}},
         "Short Description",
         &A::SHORTDESC,
         "Only 5 a month",
         "adjusted"},
        {"outside Windows-1252",
         {{desc45, "\xd0\xa7\xd0\xb0\xd1\x81\xd1\x8b"}},
         "Short Description",
         &A::SHORTDESC,
         "",
         "not taken"},
        {"short description of 47 characters",
         {{desc45, "12345678901234567890123456789012345678901234567"}},
         "Short Description",
         &A::SHORTDESC,
         "",
         "not taken"},
        {"80-character description that fits",
         {{"Program_Descriptions/English/Char_Desc_80", "A short one"}},
         "Short Description",
         &A::SHORTDESC,
         "A short one",
         "adjusted"},
        {"80-character description too long",
         {{"Program_Descriptions/English/Char_Desc_80", "12345678901234567890123456789012345678901234567"}},
         "Short Description",
         &A::SHORTDESC,
         "",
         "missing"},
        {"commercial has no status", {{type, "Commercial"}}, "Status", &A::STATUS, "", "not taken"},
        {"demo that expires",
         {{type, "Demo"}, {"Program_Info/Expire_Info/Has_Expire_Info", "y"}},
         "Status",
         &A::STATUS,
         "Time Limit Demo",
         "adjusted"},
        {"beta release",
         {{type, "Shareware"}, {"Program_Info/Program_Release_Status", "Beta"}},
         "Status",
         &A::STATUS,
         "Beta",
         "adjusted"},
        {"expiry counted in uses",
         {{"Program_Info/Expire_Info/Expire_Count", "10"},
          {"Program_Info/Expire_Info/Expire_Based_On", "Uses"}},
         "Expires After (Days)",
         &A::XDAYS,
         "",
         "not taken"},
        {"ICO icon",
         {{icon, "http://x.example/a.ico"}},
         "URL Location of .ICO Icon",
         &A::ICO,
         "http://x.example/a.ico",
         "taken"},
        {"PNG icon",
         {{icon, "http://x.example/a.png"}},
         "URL Location of .GIF Icon",
         &A::GIF,
         "",
         "not taken"},
        {"unknown install support",
         {{"Program_Info/Program_Install_Support", "Wizard"}},
         "Install/Uninstall",
         &A::installer,
         "",
         "not taken"},
        {"file name longer than 16",
         {{"Program_Info/File_Info/Filename_Long", "a-very-long-name-1.0.zip"}},
         "Application Archive Filename",
         &A::FILENAME,
         "",
         "not taken"},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case maps its own document from scratch, so no value carries over from an earlier
        // case.
        const PadImport import = PadMapping::fromPad(documentWith(c.values));
        EXPECT_EQ(import.application.*c.field, q(c.expected));
        EXPECT_EQ(outcomeOf(import, q(c.caption)), q(c.outcome));
    }
}

// --- export and the round trip ------------------------------------------------------

CompanyProfile fullCompany()
{
    // Every company field is filled, so the round trip compares each imported field against a real
    // value rather than an empty one.
    CompanyProfile c;
    c.CONAME = QStringLiteral("Bell & Sons");
    c.CONTACT = QStringLiteral("Ren\u00e9e van Dijk");
    c.CEMAIL = QStringLiteral("renee@bell.example");
    c.CPHONE = QStringLiteral("+31 20 555 0101");
    c.CFAX = QStringLiteral("+31 20 555 0102");
    // The export splits this address; the test below expects "Room 7b, Rear" in Address_2.
    c.CADDR = QStringLiteral("Keizersgracht 100, Second Floor, Room 7b, Rear");
    c.CCITY = QStringLiteral("Amsterdam");
    c.CSTATE = QStringLiteral("NH");
    c.CZIP = QStringLiteral("1015 AA");
    c.CCOUNTRY = QStringLiteral("Netherlands");
    c.CURL = QStringLiteral("https://bell.example/");
    c.CCMAIL = QStringLiteral("sales@bell.example");
    return c;
}

ApplicationProfile fullApplication()
{
    // Values are chosen to meet the PAD rules; "&" and "é" check XML escaping and UTF-8 output,
    // and the blank line in the long description checks that line breaks survive.
    ApplicationProfile a;
    a.name = QStringLiteral("Chime Tool");
    a.CONAME = QStringLiteral("Bell & Sons");
    a.FILENAME = QStringLiteral("chime12.zip");
    a.CHAR8 = QStringLiteral("chime12");
    a.VERSION = QStringLiteral("1.2");
    a.DAY = QStringLiteral("07");
    a.MONTH = QStringLiteral("11");
    // A two-digit year; the export writes it as release year 1999.
    a.YEAR = QStringLiteral("99");
    a.PLATFORM = QStringLiteral("Windows 95 and NT");
    a.DSTATUS = QStringLiteral("Author");
    a.SIZE32 = QStringLiteral("524288");
    a.PRICE = QStringLiteral("12.50");
    // A time-limit status with an expiry date and day count; the export sets Has_Expire_Info to
    // "Y" from it.
    a.STATUS = QStringLiteral("Time Limit Demo");
    a.EVAL = QStringLiteral("All features for the trial");
    a.XDATE = QStringLiteral("31-12-2030");
    a.XDAYS = QStringLiteral("21");
    a.installer = QStringLiteral("Install Feature Only");
    a.APPURL = QStringLiteral("https://bell.example/chime/index.html");
    a.DL1_32 = QStringLiteral("https://bell.example/files/chime12.zip");
    a.DL2_32 = QStringLiteral("ftp://ftp.bell.example/chime12.zip");
    a.SHOT = QStringLiteral("https://bell.example/chime/shot.png");
    a.GIF = QStringLiteral("https://bell.example/chime/icon.gif");
    a.SHORTDESC = QStringLiteral("Rings a chime each hour & minute");
    a.longDescription = QStringLiteral("Chime Tool rings.\r\n\r\nIt rings on the hour, caf\u00e9 style.");
    return a;
}

PadImport roundTrip(const CompanyProfile &company, const ApplicationProfile &application)
{
    // The full chain runs: profiles to PAD values to XML bytes to a parsed document back to
    // profiles, so a field lost or reshaped at any step shows in the comparison.
    const PadExport exported =
        PadMapping::toPad(company, application, QStringLiteral("https://x.example/p.xml"));
    return PadMapping::fromPad(PadReader::parse(PadWriter::document(exported), QStringLiteral("export")));
}

void expectSameImportedFields(const PadImport &import, const CompanyProfile &company,
                              const ApplicationProfile &application)
{
    // Names are compared on their own, then each field the mapping lists as imported; fields
    // outside those lists are not expected to come back.
    EXPECT_EQ(import.company.CONAME, company.CONAME);
    for (QString CompanyProfile::*field : PadMapping::importedCompanyFields())
        EXPECT_EQ(import.company.*field, company.*field);
    EXPECT_EQ(import.application.name, application.name);
    for (QString ApplicationProfile::*field : PadMapping::importedApplicationFields())
        EXPECT_EQ(import.application.*field, application.*field);
}

TEST(PadExport, ReadingTheExportGivesTheSameProfiles)
{
    const CompanyProfile company = fullCompany();
    ApplicationProfile application = fullApplication();
    expectSameImportedFields(roundTrip(company, application), company, application);

    // Every choice that PAD files can say comes back as it went.
    struct Choice
    {
        QString ApplicationProfile::*field;
        QStringList values;
    };
    // Each value is set alone on a copy of the full profile and must come back unchanged; the
    // installer values come from ApplicationStore, so every offered choice is covered.
    const Choice choices[] = {
        {&ApplicationProfile::PLATFORM,
         {QStringLiteral("Windows 95"), QStringLiteral("Windows NT"), QStringLiteral("Windows 95 and NT")}},
        {&ApplicationProfile::STATUS,
         {QStringLiteral("Feature Limit Demo"), QStringLiteral("Time Limit Demo"), QStringLiteral("Freeware"),
          QStringLiteral("Shareware"), QStringLiteral("Beta")}},
        {&ApplicationProfile::installer, ApplicationStore::installerChoices()},
    };
    for (const Choice &choice : choices) {
        for (const QString &value : choice.values) {
            SCOPED_TRACE(qPrintable(value));
            ApplicationProfile changed = application;
            changed.*choice.field = value;
            EXPECT_EQ(roundTrip(company, changed).application.*choice.field, value);
        }
    }
}

TEST(PadExport, AFullProfileMeetsThePadRulesAndNotesWhatWasFilledIn)
{
    const PadExport exported = PadMapping::toPad(fullCompany(), fullApplication(),
                                                 QStringLiteral("https://bell.example/chime/chime.xml"));
    // broken collects the PAD paths of NotTaken notes; noted collects the path of every note,
    // whatever its outcome.
    QStringList broken;
    QStringList noted;
    for (const PadReportLine &note : exported.notes) {
        if (note.outcome == PadReportLine::NotTaken)
            broken.append(note.padField);
        noted.append(note.padField);
    }
    // A full, valid profile must not lose any field in the export.
    EXPECT_EQ(broken, QStringList());
    // The category is the one field left to the user.
    EXPECT_TRUE(noted.contains(QStringLiteral("Program_Info/Program_Category_Class")));
    EXPECT_EQ(exported.values.value(QStringLiteral("Program_Info/Program_Release_Year")),
              QStringLiteral("1999"));
    EXPECT_EQ(exported.values.value(QStringLiteral("Company_Info/Address_2")),
              QStringLiteral("Room 7b, Rear"));
    EXPECT_EQ(exported.values.value(QStringLiteral("Program_Info/Expire_Info/Has_Expire_Info")),
              QStringLiteral("Y"));

    // The XML declares UTF-8, "&" is written as "&amp;", and the accented contact name is written
    // as UTF-8 bytes.
    const QByteArray xml = PadWriter::document(exported);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(xml.contains("<Company_Name>Bell &amp; Sons</Company_Name>"));
    EXPECT_TRUE(xml.contains("Ren\xc3\xa9"
                             "e"))
        << "UTF-8";
}

TEST(PadExport, ValuesThatBreakThePadRulesAreNamed)
{
    // Each change breaks one PAD rule: a version with letters and a blank, an address without a
    // scheme, a 46-character short description, a date that cannot be read, an icon given only as
    // ICO, and an empty PAD address.
    ApplicationProfile application = fullApplication();
    application.VERSION = QStringLiteral("v 1.2");
    application.APPURL = QStringLiteral("www.bell.example");
    application.SHORTDESC = QStringLiteral("1234567890123456789012345678901234567890123456");
    application.XDATE = QStringLiteral("end of 2030");
    application.ICO = QStringLiteral("https://bell.example/i.ico");
    application.GIF.clear();
    application.PLATFORM = QStringLiteral("Windows 3.1");
    const PadExport exported = PadMapping::toPad(fullCompany(), application, {});
    QMap<QString, PadReportLine::Outcome> notes;
    for (const PadReportLine &note : exported.notes)
        notes.insert(note.padField, note.outcome);
    const char *const broken[] = {"Program_Info/Program_Version",
                                  "Web_Info/Application_URLs/Application_Info_URL",
                                  "Program_Descriptions/English/Char_Desc_45",
                                  "Program_Info/Expire_Info/Expire_Day, Expire_Month, Expire_Year",
                                  "Web_Info/Application_URLs/Application_Icon_URL",
                                  "Web_Info/Application_URLs/Application_XML_File_URL"};
    for (const char *path : broken) {
        SCOPED_TRACE(path);
        // A missing note defaults to Taken here, so a field the export did not note at all fails
        // the check too.
        EXPECT_EQ(notes.value(q(path), PadReportLine::Taken), PadReportLine::NotTaken);
    }
    // Windows 3.1 is still written, but changed to fit the PAD values, so its note is Adjusted,
    // not NotTaken.
    EXPECT_EQ(notes.value(QStringLiteral("Program_Info/Program_OS_Support")), PadReportLine::Adjusted);
}

TEST(PadExport, CharactersXmlCannotHoldAreLeftOutOfTheFile)
{
    // A hand-edited profile may hold control characters, a pasted text a lone
    // surrogate; the file must still read.
    ApplicationProfile application = fullApplication();
    // insert(2, QChar(1)) puts a control character between "1." and "2"; the file must read back
    // as plain "1.2".
    application.VERSION = QStringLiteral("1.2").insert(2, QChar(1));
    // The surrogate goes in at index 10, before the final "s"; with it and the vertical tab left
    // out, the text reads back as "Bell rings.".
    application.longDescription = QStringLiteral("Bell\u000b rings.").insert(10, QChar(0xD800));
    const PadDocument back = PadReader::parse(
        PadWriter::document(PadMapping::toPad(fullCompany(), application, {})), QStringLiteral("export"));
    EXPECT_EQ(back.value(QStringLiteral("Program_Info/Program_Version")), QStringLiteral("1.2"));
    EXPECT_EQ(back.value(QStringLiteral("Program_Descriptions/English/Char_Desc_2000")),
              QStringLiteral("Bell rings."));
}

TEST(PadExport, ThePadFileLiesBesideTheInfoPage)
{
    // The last path segment and the query give way to the file name; a bare host gets "/t.xml"
    // added; text that is not an address gives an empty string.
    EXPECT_EQ(PadMapping::padUrlBeside(QStringLiteral("https://a.example/tool/index.html?x=1"),
                                       QStringLiteral("t.xml")),
              QStringLiteral("https://a.example/tool/t.xml"));
    EXPECT_EQ(PadMapping::padUrlBeside(QStringLiteral("http://a.example"), QStringLiteral("t.xml")),
              QStringLiteral("http://a.example/t.xml"));
    EXPECT_EQ(PadMapping::padUrlBeside(QStringLiteral("tool page"), QStringLiteral("t.xml")), QString());
}

// --- hostile and broken input ----------------------------------------------------------

struct BadInput
{
    const char *name;
    QByteArray bytes;
    const char *message;
};

TEST(PadRead, BadInputIsRefusedWithAClearMessage)
{
    QFile laughs(fixture("billion-laughs.xml"));
    ASSERT_TRUE(laughs.open(QIODevice::ReadOnly));
    QFile external(fixture("external-entity.xml"));
    ASSERT_TRUE(external.open(QIODevice::ReadOnly));
    // 200000 unclosed <a> elements inside the root, to reach the nesting limit rather than the
    // size limit.
    const QByteArray deep = QByteArray("<XML_DIZ_INFO>") + QByteArray("<a>").repeated(200000);
    // Each case must throw FileError whose message starts with the given source name and a blank,
    // then names the reason.
    const BadInput cases[] = {
        {"empty", "", "it holds no XML"},
        {"plain text", "hello, world", "not well-formed XML"},
        {"an HTML page", "<html><body>PAD</body></html>", "its root element is <html>"},
        {"no program", "<XML_DIZ_INFO><Company_Info/></XML_DIZ_INFO>", "names no program"},
        {"cut off", "<XML_DIZ_INFO><Program_Info><Program_Name>T</Program_Name>", "not well-formed XML"},
        {"billion laughs", laughs.readAll(), "declares a document type or entities"},
        {"external entity", external.readAll(), "declares a document type or entities"},
        {"undeclared entity",
         "<XML_DIZ_INFO><Program_Info><Program_Name>&x;</Program_Name></Program_Info></XML_DIZ_INFO>",
         "not well-formed XML"},
        {"deep nesting", deep, "nest deeper than"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-none\"?><XML_DIZ_INFO/>",
         "not well-formed XML"},
    };
    for (const BadInput &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            PadReader::parse(c.bytes, QStringLiteral("/in/pad.xml"));
            ADD_FAILURE() << "accepted";
        } catch (const FileError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("/in/pad.xml "))) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(q(c.message))) << qPrintable(e.message());
        }
    }
}

/// A device of `size` bytes of element soup that counts what it hands out.
class CountingDevice : public QIODevice
{
public:
    // Unbuffered and sequential, so every byte the reader takes goes through readData and the size
    // is not known ahead.
    explicit CountingDevice(qint64 size) : m_size(size) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    qint64 handedOut = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Hands out at most m_size bytes in all; the pattern is taken by position, so reads of any
        // length continue "<a><a>..." without a break.
        const qint64 n = qMin(maxSize, m_size - handedOut);
        for (qint64 i = 0; i < n; ++i)
            data[i] = "<a>"[(handedOut + i) % 3];
        handedOut += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_size;
};

TEST(PadRead, AHundredMegabyteFileIsRefusedWithoutReadingIt)
{
    const qint64 hundredMegabytes = 100LL * 1024 * 1024;
    // A sparse file: its size is known without a byte being read.
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("big.xml")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize makes the new file 100 MB long without writing data, so the reader has to refuse it
    // on size alone.
    ASSERT_TRUE(big.resize(hundredMegabytes));
    big.close();
    EXPECT_THROW(PadReader::readFile(big.fileName()), FileError);

    // A stream whose size is not known: reading stops just past the limit.
    CountingDevice stream(hundredMegabytes);
    try {
        PadReader::read(stream, QStringLiteral("stream"));
        ADD_FAILURE() << "accepted";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("larger than 1024 KB"))) << qPrintable(e.message());
    }
    // The reader may take one byte past SizeLimit to learn the stream is too long, and no more.
    EXPECT_LE(stream.handedOut, PadReader::SizeLimit + 1);
}

// --- the import into the data tree -----------------------------------------------------

class PadImportTest : public ::testing::Test
{
protected:
    // The data directories exist before any test runs; tests may write files first and then call
    // start(), so StartUp reads them.
    PadImportTest() : m_global(m_workspace, m_flags, m_root.path()) { m_global.CreateDataDirectories(); }

    void start() { m_global.StartUp(); }

    // Reads APPINFO from the application's .dat file on disk, so it checks what was written rather
    // than what is in memory.
    QString appValue(const QString &app, const char *key) const
    {
        return IniFile(m_root.file(QStringLiteral("data/") + app + QStringLiteral(".dat")))
            .readString(QStringLiteral("APPINFO"), q(key));
    }

    // Declaration order matters: m_global takes m_workspace, m_flags and the root's path in its
    // constructor, so those members are declared, and built, before it.
    TempDataRoot m_root;
    MemoryFlagStore m_flags;
    Workspace m_workspace;
    AppContext m_global;
};

TEST_F(PadImportTest, CreatesTheApplicationAndItsCompany)
{
    start();
    PadImporter importer(m_global.tree(), m_global.workspace());
    // prepare only reads and plans; apply does the writing. Here the company is not listed and no
    // application is replaced.
    const PadImporter::Plan plan = importer.prepare(fixture("pad311-shareware-windows1252.xml"));
    EXPECT_TRUE(plan.newCompany);
    EXPECT_TRUE(plan.replaces.isEmpty());
    importer.apply(plan);

    // List files keep one name per line, each ended by CR LF.
    EXPECT_EQ(m_root.readBytes(QStringLiteral("companies/companies.dat")),
              QByteArray("Kessler Werkzeuge\r\n"));
    const IniFile company(m_root.file(QStringLiteral("companies/Kessler Werkzeuge.dat")));
    EXPECT_EQ(company.readString(QStringLiteral("COMPANY"), QStringLiteral("CCITY")),
              QStringLiteral("Z\u00fcrich"));
    // The raw bytes show the profile is stored in Windows-1252, while readString above gives the
    // decoded text.
    EXPECT_TRUE(m_root.readBytes(QStringLiteral("companies/Kessler Werkzeuge.dat")).contains("Z\xfcrich"))
        << "Windows-1252 on disk";
    EXPECT_EQ(m_root.readBytes(QStringLiteral("data/Applications.dat")), QByteArray("Disk Mole\r\n"));
    EXPECT_EQ(appValue(QStringLiteral("Disk Mole"), "PLATFORM"), QStringLiteral("Windows 95 and NT"));
    // The 8-character name is kept under the key 8CHAR on disk.
    EXPECT_EQ(appValue(QStringLiteral("Disk Mole"), "8CHAR"), QStringLiteral("dskmol24"));
    EXPECT_EQ(IniFile(m_root.file(QStringLiteral("data/Disk Mole.dat")))
                  .readString(QStringLiteral("COMPANY"), QStringLiteral("CONAME")),
              QStringLiteral("Kessler Werkzeuge"));
    // The long description goes to a separate .lds file beside the .dat file.
    EXPECT_TRUE(m_root.readBytes(QStringLiteral("data/Disk Mole.lds")).startsWith("Disk Mole finds"));
    // The imported application is the current one, with its company.
    EXPECT_EQ(m_workspace.application.name, QStringLiteral("Disk Mole"));
    EXPECT_EQ(m_workspace.company.CONAME, QStringLiteral("Kessler Werkzeuge"));
    // Right after the import the current application counts as unchanged.
    EXPECT_FALSE(m_workspace.applicationChanged);
}

TEST_F(PadImportTest, AListedCompanyKeepsItsProfileAndAReplacedApplicationItsLocalPaths)
{
    // Names are listed in lower case here; the plan must match the PAD's names ignoring case and
    // keep the spelling already listed.
    m_root.writeBytes(QStringLiteral("companies/companies.dat"), "kessler werkzeuge\r\n");
    const QByteArray companyFile = "[COMPANY]\r\nCONAME=kessler werkzeuge\r\nCONTACT=Boss\r\n";
    m_root.writeBytes(QStringLiteral("companies/kessler werkzeuge.dat"), companyFile);
    m_root.writeBytes(QStringLiteral("data/Applications.dat"), "disk mole\r\n");
    m_root.writeBytes(QStringLiteral("data/disk mole.dat"),
                      "[COMPANY]\r\nCONAME=\r\n[APPINFO]\r\nVERSION=1.0\r\nPATH=/home/me/dskmol24.zip\r\n");
    start();

    PadImporter importer(m_global.tree(), m_global.workspace());
    const PadImporter::Plan plan = importer.prepare(fixture("pad311-shareware-windows1252.xml"));
    EXPECT_FALSE(plan.newCompany);
    EXPECT_EQ(plan.companyName, QStringLiteral("kessler werkzeuge"));
    EXPECT_EQ(plan.replaces, QStringLiteral("disk mole"));
    importer.apply(plan);

    // The listed company's file stays byte for byte, so its CONTACT wins over the PAD's.
    EXPECT_EQ(m_root.readBytes(QStringLiteral("companies/kessler werkzeuge.dat")), companyFile);
    EXPECT_EQ(m_root.readBytes(QStringLiteral("data/Applications.dat")), QByteArray("disk mole\r\n"));
    // VERSION comes from the PAD file, while PATH, which PAD does not carry, is kept from the old
    // profile.
    EXPECT_EQ(appValue(QStringLiteral("disk mole"), "VERSION"), QStringLiteral("2.4.1"));
    EXPECT_EQ(appValue(QStringLiteral("disk mole"), "PATH"), QStringLiteral("/home/me/dskmol24.zip"));
    EXPECT_EQ(m_workspace.company.CONTACT, QStringLiteral("Boss"));
}

TEST_F(PadImportTest, ARefusedImportChangesNothing)
{
    m_root.writeBytes(QStringLiteral("data/Applications.dat"), "Tool\r\n");
    start();
    // The snapshot is taken after StartUp, so only the importer's own writes would show as a
    // difference.
    const auto before = m_root.snapshot();
    PadImporter importer(m_global.tree(), m_global.workspace());

    struct Refusal
    {
        const char *name;
        std::function<void()> attempt;
        const char *message;
    };
    // The program name is that of the Applications list file and the company name holds a slash;
    // each refusal needs one of the two.
    const QByteArray named =
        "<XML_DIZ_INFO><Company_Info><Company_Name>A/B</Company_Name></Company_Info>"
        "<Program_Info><Program_Name>Applications</Program_Name></Program_Info></XML_DIZ_INFO>";
    // prepare's second argument is the application name to use: "Other" gets past the list-file
    // name so the company name "A/B" is reached, and "a/b" is refused for its slash.
    const Refusal refusals[] = {
        {"hostile file", [&] { importer.prepare(fixture("billion-laughs.xml")); },
         "declares a document type"},
        {"missing file", [&] { importer.prepare(m_root.file(QStringLiteral("none.xml"))); },
         "Cannot open file"},
        {"application name of a list file",
         [&] { importer.prepare(PadReader::parse(named, QStringLiteral("n"))); },
         "The application name \"Applications\" cannot be used."},
        {"company name with a slash",
         [&] { importer.prepare(PadReader::parse(named, QStringLiteral("n")), QStringLiteral("Other")); },
         "The company name \"A/B\" cannot be used."},
        {"application name with a slash",
         [&] { importer.prepare(fixture("pad40-freeware-no-english.xml"), QStringLiteral("a/b")); },
         "The application name \"a/b\" cannot be used."},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            r.attempt();
            ADD_FAILURE() << "accepted";
        } catch (const FileError &e) {
            EXPECT_TRUE(e.message().contains(q(r.message))) << qPrintable(e.message());
        }
        // After each refusal the data root must be exactly as before, so prepare writes nothing on
        // a path that throws.
        EXPECT_EQ(m_root.snapshot(), before);
    }
}

} // namespace
