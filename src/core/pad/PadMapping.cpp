/*
 * Maps between a parsed PAD document and the company and application profiles, both ways, through
 * one table of rows. fromPad reads each row with its own reader or the first non-empty path,
 * applies the row's rule, makes one report line per row and stores the value in the row's profile
 * field. It then lists every other non-empty PAD value as having no place. toPad runs each row's
 * writer, or writes the field to its first path, into a path-to-value hash, adds header and
 * required fields, and appends the validate problems for paths not already noted. The table order
 * is the report order, and the import field lists come from the same table.
 */
#include "PadMapping.h"

#include "platform/AnsiText.h"
#include "store/ApplicationStore.h"

#include <QRegularExpression>

#include <QSet>
#include <QUrl>
#include <algorithm>

namespace {

// Paths below XML_DIZ_INFO.
const QString CompanyInfo = QStringLiteral("Company_Info/");
const QString ContactInfo = QStringLiteral("Company_Info/Contact_Info/");
const QString SupportInfo = QStringLiteral("Company_Info/Support_Info/");
const QString ProgramInfo = QStringLiteral("Program_Info/");
const QString FileInfo = QStringLiteral("Program_Info/File_Info/");
const QString ExpireInfo = QStringLiteral("Program_Info/Expire_Info/");
const QString AppUrls = QStringLiteral("Web_Info/Application_URLs/");
const QString DownloadUrls = QStringLiteral("Web_Info/Download_URLs/");
// Each prefix ends with a slash so a leaf name is appended directly; description paths put a
// language segment and a slash between the prefix and the leaf.
const QString Descriptions = QStringLiteral("Program_Descriptions/");

/// The profile's input rule for a field.
enum class Rule
{
    // No check beyond the ones checkRule applies to every rule: Windows-1252 encodability and the
    // row's maxLength.
    Free,
    /// Addresses: no blank.
    NoBlanks,
    /// Digits only.
    Digits,
    /// The descriptions and the price: no dollar sign (dropped, and said so).
    NoDollar,
    /// One of the field's choice texts.
    Choice,
};

/// What a field's reading found in the document.
struct Found
{
    // Empty means nothing to take. checkRule clears it when the value is refused, so the profile
    // field then receives an empty string.
    QString value;
    /// The PAD element(s) the value came from.
    QString padField;
    /// Set when the value is not the PAD text itself: how it was made.
    QString adjusted;
    /// Set when the PAD value cannot be taken: why.
    QString refused;
    /// The PAD text as given, when it differs from `value`.
    QString original;
};

// Collects a writer's output. Both references point into the PadExport that toPad is building, so
// writers fill the result directly.
struct Out
{
    QHash<QString, QString> &values;
    QList<PadReportLine> &notes;

    // Records an Adjusted report line with no caption, for a PAD value that is written other than
    // the way the profile holds it. The written value goes in the value slot, and the padValue
    // slot stays empty.
    void note(const QString &padField, const QString &value, const QString &text)
    {
        notes.append({PadReportLine::Adjusted, {}, padField, value, {}, text});
    }
};

using Reader = Found (*)(const PadDocument &);
using Writer = void (*)(const CompanyProfile &, const ApplicationProfile &, Out &);

/// One row of the mapping: a profile field, the PAD elements it is read from
/// (the first one given wins) and written to, and the profile's rule.
struct Mapping
{
    // The report's name for the field; fromPad copies it into PadReportLine::field.
    const char *caption = nullptr;
    // Every row sets exactly one of companyField and applicationField. fromPad stores into
    // applicationField whenever companyField is null.
    QString CompanyProfile::*companyField = nullptr;
    QString ApplicationProfile::*applicationField = nullptr;
    // Used for coverage in fromPad, for readDefault, and for the default write to the first path.
    // Every row with no paths (Submitted By, 8 Character Name, the descriptions) has both a reader
    // and a writer.
    QList<const char *> paths = {};
    Rule rule = Rule::Free;
    // Zero means no length limit. checkRule compares it with the value after dollar signs have
    // been dropped.
    int maxLength = 0;
    // Returns the allowed texts. checkRule consults it only for Rule::Choice and only when it is
    // set.
    const QStringList &(*choices)() = nullptr;
    /// Reads the field otherwise than taking the first path's text.
    Reader read = nullptr;
    /// Writes the field otherwise than to the first path.
    Writer write = nullptr;
};

// Trims each path's value and returns the first non-empty one, storing its path in `from`. When
// every path is empty, `from` is left as it was and an empty string is returned.
QString first(const PadDocument &document, const QStringList &paths, QString *from = nullptr)
{
    for (const QString &path : paths) {
        const QString value = document.value(path).trimmed();
        if (!value.isEmpty()) {
            if (from)
                *from = path;
            return value;
        }
    }
    return {};
}

/// The language whose descriptions are taken: English when the file has it,
/// else the first language block that holds a description.
QString descriptionLanguage(const PadDocument &document)
{
    // The five description lengths; a language counts as present when any one of them has text.
    static const QStringList fields = {QStringLiteral("Char_Desc_45"), QStringLiteral("Char_Desc_80"),
                                       QStringLiteral("Char_Desc_250"), QStringLiteral("Char_Desc_450"),
                                       QStringLiteral("Char_Desc_2000")};
    auto hasText = [&](const QString &language) {
        for (const QString &field : fields) {
            if (!document.value(Descriptions + language + QLatin1Char('/') + field).trimmed().isEmpty())
                return true;
        }
        return false;
    };
    // English wins only when it holds some description text. Otherwise the languages are tried in
    // document order, and the result is empty when no language has text.
    if (document.languages.contains(QStringLiteral("English")) && hasText(QStringLiteral("English")))
        return QStringLiteral("English");
    for (const QString &language : document.languages) {
        if (hasText(language))
            return language;
    }
    return {};
}

// Works the language out again on each call. With no language found the path has an empty segment,
// so document.value gives nothing for it.
QString descriptionPath(const PadDocument &document, const char *field)
{
    return Descriptions + descriptionLanguage(document) + QLatin1Char('/') + QLatin1String(field);
}

/// "First Last" into its two names: the last blank divides them.
std::pair<QString, QString> splitName(const QString &name)
{
    // With "A B C" the last blank gives {"A B", "C"}; a name with no blank gives the whole name as
    // the first name and an empty last name.
    const QString trimmed = name.trimmed();
    const qsizetype blank = trimmed.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return {trimmed, {}};
    return {trimmed.left(blank).trimmed(), trimmed.mid(blank + 1)};
}

QString twoDigits(const QString &number)
{
    // Pads only one-character texts: "7" becomes "07", while "" and "12" stay unchanged.
    return number.size() == 1 ? QLatin1Char('0') + number : number;
}

/// The name of the file an address leads to ("tool.zip" from ".../tool.zip?x=1").
QString fileNameOf(const QString &address)
{
    // Only the URL path is used, so the query and fragment are ignored. An address with no slash
    // in its path gives the whole path.
    const QString path = QUrl(address).path();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Tries the versioned, long and generic file names in that order, then falls back to the primary
// download address. The parameter `from` must not be null, because the fallback writes it
// unconditionally.
QString fileNameFromPad(const PadDocument &document, QString *from)
{
    const QString given =
        first(document,
              {FileInfo + QStringLiteral("Filename_Versioned"), FileInfo + QStringLiteral("Filename_Long"),
               FileInfo + QStringLiteral("Filename_Generic")},
              from);
    if (!given.isEmpty())
        return given;
    // The download path is named as the source even when that address is empty, so the report
    // still points at a field.
    const QString download = document.value(DownloadUrls + QStringLiteral("Primary_Download_URL")).trimmed();
    *from = DownloadUrls + QStringLiteral("Primary_Download_URL");
    return fileNameOf(download);
}

// --- operating systems -----------------------------------------------------

enum OsFamily
{
    // Bit flags, so the families of several tokens can be OR-ed together and tested together.
    NoWindows = 0,
    Windows16 = 1,
    Windows9x = 2,
    WindowsNt = 4,
};

// The checks run in order. Windows 3 names are matched first; then the 9x names; then any token
// containing mobile, phone or "ce" is excluded before the general "win" prefix can claim it for
// the NT family.
int osFamily(const QString &token)
{
    const QString t = token.trimmed().toLower();
    if (t.startsWith(QLatin1String("win3")) || t == QLatin1String("windows 3.1") ||
        t == QLatin1String("windows 3.x"))
        return Windows16;
    if (t == QLatin1String("win95") || t == QLatin1String("win98") || t == QLatin1String("winme") ||
        t == QLatin1String("windows 95") || t == QLatin1String("windows 98") ||
        t == QLatin1String("windows me"))
        return Windows9x;
    // Phones and hand-helds run none of the profile's platforms.
    if (t.contains(QLatin1String("mobile")) || t.contains(QLatin1String("phone")) ||
        t.contains(QLatin1String("ce")))
        return NoWindows;
    if (t.startsWith(QLatin1String("win")))
        return WindowsNt; // WinNT 4.x, Win2000, WinXP, WinVista, Win7 x64, Windows 8, WinServer, WinOther,
                          // ...
    return NoWindows;
}

// Splits the comma list and ORs the families of its tokens. For example, "Win98,WinXP" gives
// Windows9x|WindowsNt, which becomes "Windows 95 and NT". Windows 3.1 is chosen only when no
// 32-bit family is present.
Found readPlatform(const PadDocument &document)
{
    Found found;
    found.padField = ProgramInfo + QStringLiteral("Program_OS_Support");
    found.original = document.value(found.padField).trimmed();
    if (found.original.isEmpty())
        return found;
    int families = 0;
    for (const QString &token : found.original.split(QLatin1Char(','), Qt::SkipEmptyParts))
        families |= osFamily(token);
    if (families & Windows9x && families & WindowsNt)
        found.value = QStringLiteral("Windows 95 and NT");
    else if (families & WindowsNt)
        found.value = QStringLiteral("Windows NT");
    else if (families & Windows9x)
        found.value = QStringLiteral("Windows 95");
    else if (families & Windows16)
        found.value = QStringLiteral("Windows 3.1");
    // A non-empty list that maps to no family is refused with that list as the original; any list
    // that does map is marked adjusted.
    if (found.value.isEmpty())
        found.refused = QStringLiteral("none of the systems is a Windows of the platform choices");
    else
        found.adjusted = QStringLiteral("chosen from the systems listed");
    return found;
}

// Writes a fixed token list for each of the three 32-bit choices. Any other platform, including
// "Windows 3.1" and an empty one, is written as WinOther with a note.
void writePlatform(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    static const QString nineX = QStringLiteral("Win98");
    static const QString nt = QStringLiteral("Win2000,WinXP,WinVista,Win7 x32,Win7 x64,Windows 8,WinOther");
    const QString path = ProgramInfo + QStringLiteral("Program_OS_Support");
    QString value;
    if (app.PLATFORM == QLatin1String("Windows 95"))
        value = nineX;
    else if (app.PLATFORM == QLatin1String("Windows NT"))
        value = nt;
    else if (app.PLATFORM == QLatin1String("Windows 95 and NT"))
        value = nineX + QLatin1Char(',') + nt;
    else {
        value = QStringLiteral("WinOther");
        out.note(path, value,
                 app.PLATFORM.isEmpty()
                     ? QStringLiteral("The application names no platform; written as WinOther.")
                     : QStringLiteral("PAD 4.0 has no identifier for \"%1\"; written as WinOther.")
                           .arg(app.PLATFORM));
    }
    out.values.insert(path, value);
}

// --- status, install support --------------------------------------------------

Found readStatus(const PadDocument &document)
{
    // The release status decides first: Beta or Alpha, in any letter case, become "Beta" and
    // report the release path as the source. Only after that is the program type matched.
    Found found;
    const QString typePath = ProgramInfo + QStringLiteral("Program_Type");
    const QString releasePath = ProgramInfo + QStringLiteral("Program_Release_Status");
    const QString type = document.value(typePath).trimmed();
    const QString release = document.value(releasePath).trimmed();
    const bool expires = document.value(ExpireInfo + QStringLiteral("Has_Expire_Info")).trimmed().toUpper() ==
                         QLatin1String("Y");
    found.padField = typePath;
    found.original = type;
    if (release.compare(QLatin1String("Beta"), Qt::CaseInsensitive) == 0 ||
        release.compare(QLatin1String("Alpha"), Qt::CaseInsensitive) == 0) {
        found.value = QStringLiteral("Beta");
        found.padField = releasePath;
        found.original = release;
        found.adjusted = QStringLiteral("from the release status");
        return found;
    }
    if (type.isEmpty())
        return found;
    if (type.compare(QLatin1String("Shareware"), Qt::CaseInsensitive) == 0)
        found.value = QStringLiteral("Shareware");
    else if (type.compare(QLatin1String("Freeware"), Qt::CaseInsensitive) == 0)
        found.value = QStringLiteral("Freeware");
    else if (type.compare(QLatin1String("Demo"), Qt::CaseInsensitive) == 0) {
        // A demo is split by Has_Expire_Info: exactly "Y" after trimming and upper-casing makes a
        // time-limited demo, and anything else makes a feature-limited one.
        found.value = expires ? QStringLiteral("Time Limit Demo") : QStringLiteral("Feature Limit Demo");
        found.adjusted =
            expires ? QStringLiteral("a demo that expires") : QStringLiteral("a demo that does not expire");
    } else {
        found.refused = QStringLiteral("no status choice matches this program type");
    }
    return found;
}

// Shareware and Freeware pass through and both demos become Demo. Every other status falls back to
// a type chosen by price. The release status is always written as either Beta or New Release.
void writeStatus(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    const QString typePath = ProgramInfo + QStringLiteral("Program_Type");
    const QString status = app.STATUS;
    bool priced = false;
    const double price = app.PRICE.toDouble(&priced);
    QString type;
    if (status == QLatin1String("Shareware") || status == QLatin1String("Freeware"))
        type = status;
    else if (status == QLatin1String("Feature Limit Demo") || status == QLatin1String("Time Limit Demo"))
        type = QStringLiteral("Demo");
    else {
        // PRICE "19.95" parses above zero and gives Shareware, while "", "0" or non-numeric text
        // gives Freeware. Beta gets no note because the release status already carries it.
        type = priced && price > 0 ? QStringLiteral("Shareware") : QStringLiteral("Freeware");
        if (status != QLatin1String("Beta"))
            out.note(
                typePath, type,
                status.isEmpty()
                    ? QStringLiteral("The application has no status; the type follows the price.")
                    : QStringLiteral("PAD 4.0 has no program type \"%1\"; written as %2.").arg(status, type));
    }
    out.values.insert(typePath, type);
    out.values.insert(ProgramInfo + QStringLiteral("Program_Release_Status"),
                      status == QLatin1String("Beta") ? QStringLiteral("Beta")
                                                      : QStringLiteral("New Release"));
}

// The install choices of the profile and of PAD files, pair by pair.
const QList<std::pair<QString, QString>> &installPairs()
{
    // In each pair the first text is the profile's choice and the second is the PAD file's word
    // for the same choice.
    static const QList<std::pair<QString, QString>> pairs = {
        {QStringLiteral("No Install Feature"), QStringLiteral("No Install Support")},
        {QStringLiteral("Install Feature Only"), QStringLiteral("Install Only")},
        {QStringLiteral("Uninstall Feature Only"), QStringLiteral("Uninstall Only")},
        {QStringLiteral("Install/Uninstall"), QStringLiteral("Install and Uninstall")},
    };
    return pairs;
}

// Matches the PAD text against the second text of each pair, ignoring letter case, and takes the
// profile text. Unknown non-empty text is refused.
Found readInstaller(const PadDocument &document)
{
    Found found;
    found.padField = ProgramInfo + QStringLiteral("Program_Install_Support");
    found.original = document.value(found.padField).trimmed();
    if (found.original.isEmpty())
        return found;
    for (const auto &[profile, pad] : installPairs()) {
        if (found.original.compare(pad, Qt::CaseInsensitive) == 0) {
            found.value = profile;
            found.adjusted = QStringLiteral("the profile's words for the same choice");
            return found;
        }
    }
    found.refused = QStringLiteral("no install choice matches it");
    return found;
}

// Matches the profile text exactly. Any other value, empty included, is written as Install and
// Uninstall with the same note.
void writeInstaller(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    const QString path = ProgramInfo + QStringLiteral("Program_Install_Support");
    for (const auto &[profile, pad] : installPairs()) {
        if (app.installer == profile) {
            out.values.insert(path, pad);
            return;
        }
    }
    out.values.insert(path, QStringLiteral("Install and Uninstall"));
    out.note(path, QStringLiteral("Install and Uninstall"),
             QStringLiteral("The application has no install choice; written as Install and Uninstall."));
}

// --- dates -------------------------------------------------------------------

Found readYear(const PadDocument &document)
{
    // The value is parsed before the emptiness check, but it is only used afterwards.
    Found found;
    found.padField = ProgramInfo + QStringLiteral("Program_Release_Year");
    found.original = document.value(found.padField).trimmed();
    const QString &year = found.original;
    bool number = false;
    const int y = year.toInt(&number);
    if (year.isEmpty())
        return found;
    // "2003" becomes "03", "1979" is refused, and "03" or "3" pass through unchanged for
    // checkRule's digits and length checks.
    if (year.size() == 4 && number && y >= 1980 && y <= 2079) {
        found.value = year.right(2);
        found.adjusted = QStringLiteral("the profile holds the last two digits");
    } else if (year.size() <= 2) {
        found.value = year; // checked as digits below
    } else {
        found.refused = QStringLiteral("the profile holds years 1980 to 2079 by their last two digits");
    }
    return found;
}

// Reverses readYear with a pivot at 80: "03" gives "2003", "85" gives "1985" and "7" gives "2007".
// Non-numeric, negative or longer text is written unchanged.
void writeYear(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    bool number = false;
    const int y = app.YEAR.toInt(&number);
    QString year;
    if (number && app.YEAR.size() <= 2 && y >= 0)
        year = (y < 80 ? QStringLiteral("20") : QStringLiteral("19")) + twoDigits(QString::number(y));
    else
        year = app.YEAR;
    out.values.insert(ProgramInfo + QStringLiteral("Program_Release_Year"), year);
}

// Takes nothing when all three parts are empty, and refuses the date when only some of them are
// given. A complete date is joined day-month-year with hyphens and marked adjusted, so the report
// shows no separate PAD value.
Found readExpiryDate(const PadDocument &document)
{
    Found found;
    const QString day = document.value(ExpireInfo + QStringLiteral("Expire_Day")).trimmed();
    const QString month = document.value(ExpireInfo + QStringLiteral("Expire_Month")).trimmed();
    const QString year = document.value(ExpireInfo + QStringLiteral("Expire_Year")).trimmed();
    // The combined name uses the "Path/A, B" form that fromPad splits back into three covered
    // paths.
    found.padField = ExpireInfo + QStringLiteral("Expire_Day, Expire_Month, Expire_Year");
    if (day.isEmpty() && month.isEmpty() && year.isEmpty())
        return found;
    found.original = QStringList{day, month, year}.join(QLatin1Char('-'));
    if (day.isEmpty() || month.isEmpty() || year.isEmpty()) {
        found.refused = QStringLiteral("the date is incomplete");
        return found;
    }
    found.value = found.original;
    found.adjusted = QStringLiteral("written day-month-year");
    return found;
}

// Writes nothing for a blank date. Otherwise the date must have a one- or two-digit day and month
// and a four-digit year, separated by '-', '.' or '/', with blanks allowed around them. Day and
// month are zero-padded.
void writeExpiryDate(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    if (app.XDATE.trimmed().isEmpty())
        return;
    static const QRegularExpression date(
        QStringLiteral("^\\s*(\\d{1,2})\\s*[-./]\\s*(\\d{1,2})\\s*[-./]\\s*(\\d{4})\\s*$"));
    const QRegularExpressionMatch match = date.match(app.XDATE);
    if (!match.hasMatch()) {
        // An unreadable date becomes a NotTaken line under the row's caption, and no Expire_Day,
        // Expire_Month or Expire_Year is written.
        out.notes.append({PadReportLine::NotTaken,
                          QStringLiteral("Expiration Date"),
                          ExpireInfo + QStringLiteral("Expire_Day, Expire_Month, Expire_Year"),
                          app.XDATE,
                          {},
                          QStringLiteral("Not written: a PAD file needs the date as day-month-year with a "
                                         "four-digit year.")});
        return;
    }
    out.values.insert(ExpireInfo + QStringLiteral("Expire_Day"), twoDigits(match.captured(1)));
    out.values.insert(ExpireInfo + QStringLiteral("Expire_Month"), twoDigits(match.captured(2)));
    out.values.insert(ExpireInfo + QStringLiteral("Expire_Year"), match.captured(3));
}

// The count is taken as given, because the row's rule is Free and so no digits check applies. A
// count based on uses is refused, since the profile field holds days.
Found readExpiryDays(const PadDocument &document)
{
    Found found;
    found.padField = ExpireInfo + QStringLiteral("Expire_Count");
    found.original = document.value(found.padField).trimmed();
    found.value = found.original;
    if (!found.value.isEmpty() && document.value(ExpireInfo + QStringLiteral("Expire_Based_On"))
                                          .trimmed()
                                          .compare(QLatin1String("Uses"), Qt::CaseInsensitive) == 0) {
        found.value.clear();
        found.refused = QStringLiteral("it counts uses, not days");
    }
    return found;
}

// Expire_Count is always written, even when empty. Has_Expire_Info is Y for a time-limited demo
// and N for a feature-limited one; for any other status it is Y whenever a day count or a date is
// set.
void writeExpiry(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    out.values.insert(ExpireInfo + QStringLiteral("Expire_Count"), app.XDAYS);
    if (!app.XDAYS.isEmpty())
        out.values.insert(ExpireInfo + QStringLiteral("Expire_Based_On"), QStringLiteral("Days"));
    const bool expires =
        app.STATUS == QLatin1String("Time Limit Demo") ||
        (app.STATUS != QLatin1String("Feature Limit Demo") && !(app.XDAYS.isEmpty() && app.XDATE.isEmpty()));
    out.values.insert(ExpireInfo + QStringLiteral("Has_Expire_Info"),
                      expires ? QStringLiteral("Y") : QStringLiteral("N"));
}

// --- names, addresses --------------------------------------------------------

Found readContact(const PadDocument &document)
{
    // Tries the contact's names before the author's, joining first and last name with a blank. The
    // last name is given relative to ContactInfo, so fromPad rebuilds its full path from the first
    // name's parent.
    Found found;
    for (const char *who : {"Contact", "Author"}) {
        const QString firstPath = ContactInfo + QLatin1String(who) + QStringLiteral("_First_Name");
        const QString lastPath = ContactInfo + QLatin1String(who) + QStringLiteral("_Last_Name");
        const QString name =
            (document.value(firstPath).trimmed() + QLatin1Char(' ') + document.value(lastPath).trimmed())
                .trimmed();
        if (!name.isEmpty()) {
            found.value = name;
            found.padField = firstPath + QStringLiteral(", ") + lastPath.mid(ContactInfo.size());
            return found;
        }
    }
    // With no name at all, the contact fields are named so the Missing line points somewhere.
    found.padField = ContactInfo + QStringLiteral("Contact_First_Name, Contact_Last_Name");
    return found;
}

// The one profile contact is split at its last blank and written as both the contact and the
// author.
void writeContact(const CompanyProfile &company, const ApplicationProfile &, Out &out)
{
    const auto [firstName, lastName] = splitName(company.CONTACT);
    for (const char *who : {"Contact", "Author"}) {
        out.values.insert(ContactInfo + QLatin1String(who) + QStringLiteral("_First_Name"), firstName);
        out.values.insert(ContactInfo + QLatin1String(who) + QStringLiteral("_Last_Name"), lastName);
    }
}

void writeContactMail(const CompanyProfile &company, const ApplicationProfile &, Out &out)
{
    out.values.insert(ContactInfo + QStringLiteral("Contact_Email"), company.CEMAIL);
    out.values.insert(ContactInfo + QStringLiteral("Author_Email"), company.CEMAIL);
}

// When only the second line is set it is taken alone and not marked adjusted; when both are set
// they are joined by ", ".
Found readAddress(const PadDocument &document)
{
    Found found;
    const QString one = document.value(CompanyInfo + QStringLiteral("Address_1")).trimmed();
    const QString two = document.value(CompanyInfo + QStringLiteral("Address_2")).trimmed();
    found.padField = CompanyInfo + QStringLiteral("Address_1");
    found.value = one;
    if (!two.isEmpty()) {
        found.padField += QStringLiteral(", Address_2");
        found.value = one.isEmpty() ? two : one + QStringLiteral(", ") + two;
        if (!one.isEmpty())
            found.adjusted = QStringLiteral("the two lines joined by a comma");
    }
    return found;
}

void writeAddress(const CompanyProfile &company, const ApplicationProfile &, Out &out)
{
    // A PAD address line holds 40 characters: a longer address goes into two
    // lines at the comma where the first one ends last.
    QString one = company.CADDR.trimmed();
    QString two;
    if (one.size() > 40) {
        // Looks for ", " within the first 41 characters, so the first line keeps at most 39
        // characters. An address with no such comma, or one where the comma is the first
        // character, stays whole on the first line, however long it is.
        const qsizetype comma = one.left(41).lastIndexOf(QStringLiteral(", "));
        if (comma > 0) {
            two = one.mid(comma + 2);
            one = one.left(comma);
        }
    }
    out.values.insert(CompanyInfo + QStringLiteral("Address_1"), one);
    out.values.insert(CompanyInfo + QStringLiteral("Address_2"), two);
}

void writeCompanyMail(const CompanyProfile &company, const ApplicationProfile &, Out &out)
{
    // When the company address is empty, the contact's address is used and noted. The chosen
    // address goes into all three company e-mail fields, even when it is empty.
    QString mail = company.CCMAIL;
    if (mail.isEmpty() && !company.CEMAIL.isEmpty()) {
        mail = company.CEMAIL;
        out.note(SupportInfo + QStringLiteral("Sales_Email"), mail,
                 QStringLiteral("The company has no e-mail address; the contact's is written."));
    }
    for (const char *field : {"Sales_Email", "Support_Email", "General_Email"})
        out.values.insert(SupportInfo + QLatin1String(field), mail);
}

// --- files, sizes, icons --------------------------------------------------------

Found readFileName(const PadDocument &document)
{
    // The original is the value itself, so the report shows no separate PAD value. The
    // 16-character limit is checked afterwards by checkRule.
    Found found;
    found.value = fileNameFromPad(document, &found.padField);
    found.original = found.value;
    if (found.padField.endsWith(QLatin1String("Primary_Download_URL")) && !found.value.isEmpty())
        found.adjusted = QStringLiteral("the name of the file the download address leads to");
    return found;
}

// Uses the same file name as readFileName and keeps the part before its last dot, so "tool.zip"
// gives "tool". The stem is refused when ApplicationStore::char8nameExit refuses it or when it is
// longer than eight characters; otherwise the check's text is taken.
Found readChar8(const PadDocument &document)
{
    Found found;
    QString from;
    const QString fileName = fileNameFromPad(document, &from);
    found.padField = from;
    found.original = fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? fileName : fileName.left(dot);
    if (stem.isEmpty())
        return found;
    const ApplicationStore::Char8Check check = ApplicationStore::char8nameExit(stem);
    if (check.refused || stem.size() > 8) {
        found.refused =
            QStringLiteral("a PAD file has no 8-character name, and the file name's stem is no such "
                           "name; enter one on the General page");
        return found;
    }
    found.value = check.text;
    found.adjusted = QStringLiteral("the file name's stem in lower case");
    return found;
}

void writeSizes(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    // Prefers the 32-bit size and falls back to the 16-bit one. Bytes are written as given, and
    // the K and MB fields are derived only when the text parses as an unsigned number.
    const QString bytes = app.SIZE32.isEmpty() ? app.SIZE16 : app.SIZE32;
    out.values.insert(FileInfo + QStringLiteral("File_Size_Bytes"), bytes);
    bool number = false;
    const qulonglong size = bytes.toULongLong(&number);
    if (!number)
        return;
    // Rounds to the nearest kilobyte, so 1536 bytes gives (1536+512)/1024 = 2. MB keeps two
    // decimals, so 1048576 bytes gives "1.00".
    out.values.insert(FileInfo + QStringLiteral("File_Size_K"), QString::number((size + 512) / 1024));
    out.values.insert(FileInfo + QStringLiteral("File_Size_MB"),
                      QString::number(double(size) / (1024.0 * 1024.0), 'f', 2));
}

bool endsWithExtension(const QString &address, const char *extension)
{
    // Tests the URL path, so a query after the file name does not hide the extension; letter case
    // is ignored.
    return QUrl(address).path().endsWith(QLatin1Char('.') + QLatin1String(extension), Qt::CaseInsensitive);
}

// The address is always kept as the original, but it becomes the value only when the address has
// the given extension.
Found readIcon(const PadDocument &document, const char *extension)
{
    Found found;
    found.padField = AppUrls + QStringLiteral("Application_Icon_URL");
    found.original = document.value(found.padField).trimmed();
    if (endsWithExtension(found.original, extension))
        found.value = found.original;
    return found;
}

Found readGif(const PadDocument &document)
{
    // Both icon rows read the one PAD icon field, and each takes the address only when it has its
    // own extension.
    Found found = readIcon(document, "gif");
    // An .ico address is the ICO field's; any other kind has no field.
    if (found.value.isEmpty() && !found.original.isEmpty() && !endsWithExtension(found.original, "ico"))
        found.refused = QStringLiteral("the profile holds GIF and ICO icons only");
    return found;
}

// Clearing the original marks the row for fromPad to skip, so an address that is not .ico is not
// reported twice.
Found readIco(const PadDocument &document)
{
    Found found = readIcon(document, "ico");
    if (found.value.isEmpty())
        found.original.clear(); // reported once, with the GIF icon
    return found;
}

// A PAD file has one icon address; the GIF is written when set, otherwise the ICO.
void writeIcon(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    out.values.insert(AppUrls + QStringLiteral("Application_Icon_URL"),
                      app.GIF.isEmpty() ? app.ICO : app.GIF);
}

// --- descriptions ------------------------------------------------------------------

Found readShortDescription(const PadDocument &document)
{
    Found found;
    found.padField = descriptionPath(document, "Char_Desc_45");
    found.value = document.value(found.padField).trimmed();
    if (!found.value.isEmpty())
        return found;
    // Without a 45-character description, the 80-character one serves when it fits.
    const QString path80 = descriptionPath(document, "Char_Desc_80");
    const QString text80 = document.value(path80).trimmed();
    // The limit of 46 matches the row's maxLength, so an 80-character description that fits is
    // taken and marked adjusted.
    if (!text80.isEmpty() && text80.size() <= 46) {
        found.padField = path80;
        found.value = text80;
        found.adjusted = QStringLiteral("the 80-character description, which fits");
    }
    return found;
}

Found readLongDescription(const PadDocument &document)
{
    Found found;
    // Tries the longest description first, so the fullest text of the chosen language is taken.
    // Its line endings are converted by AnsiText::toCrLf.
    for (const char *field : {"Char_Desc_2000", "Char_Desc_450", "Char_Desc_250", "Char_Desc_80"}) {
        const QString path = descriptionPath(document, field);
        const QString text = document.value(path).trimmed();
        if (!text.isEmpty()) {
            found.padField = path;
            found.value = AnsiText::toCrLf(text);
            return found;
        }
    }
    found.padField = descriptionPath(document, "Char_Desc_2000");
    return found;
}

/// The text on one line, cut at a blank to fit `limit` characters.
QString shortened(const QString &text, int limit)
{
    // simplified() collapses all whitespace, newlines included, into single blanks. A longer text
    // is cut at the last blank before limit-3 and given "..."; with no blank the cut falls at
    // limit-3.
    QString line = text.simplified();
    if (line.size() <= limit)
        return line;
    // With "alpha beta gamma" and a limit of 10, left(7) is "alpha b", the last blank is at 5, and
    // the result is "alpha...".
    qsizetype cut = line.left(limit - 3).lastIndexOf(QLatin1Char(' '));
    if (cut <= 0)
        cut = limit - 3;
    return line.left(cut) + QStringLiteral("...");
}

void writeShortDescription(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    // Descriptions are always written under English, whatever language they were imported from.
    const QString path = Descriptions + QStringLiteral("English/");
    out.values.insert(path + QStringLiteral("Char_Desc_45"), app.SHORTDESC);
    out.values.insert(path + QStringLiteral("Char_Desc_80"), shortened(app.SHORTDESC, 80));
}

void writeLongDescription(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    const QString path = Descriptions + QStringLiteral("English/");
    QString text = app.longDescription;
    // CRLF from the profile becomes LF before the 2000-character field is written trimmed. The 250
    // and 450 fields are one-line shortened copies of the same text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.values.insert(path + QStringLiteral("Char_Desc_2000"), text.trimmed());
    out.values.insert(path + QStringLiteral("Char_Desc_250"), shortened(text, 250));
    out.values.insert(path + QStringLiteral("Char_Desc_450"), shortened(text, 450));
}

// Every import gives "Author"; the row's choice rule still checks this text against
// distStatusChoices.
Found readSubmittedBy(const PadDocument &)
{
    Found found;
    found.value = QStringLiteral("Author");
    found.adjusted = QStringLiteral("a PAD file is its publisher's own description");
    return found;
}

// Used by the rows whose value another row writes or that have no PAD field of their own:
// Submitted By, the archive file name, the 8-character name and the ICO icon.
void writeNothing(const CompanyProfile &, const ApplicationProfile &, Out &) {}

// Release day and month are zero-padded; an empty profile value is written empty.
void writeDay(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    out.values.insert(ProgramInfo + QStringLiteral("Program_Release_Day"), twoDigits(app.DAY));
}

void writeMonth(const CompanyProfile &, const ApplicationProfile &app, Out &out)
{
    out.values.insert(ProgramInfo + QStringLiteral("Program_Release_Month"), twoDigits(app.MONTH));
}

// The mapping, field by field, in the order the report lists them. A row
// without `read` takes the text of the first of its paths that has one; a row
// without `write` writes the field to its first path.
// clang-format off
const QList<Mapping> &mappings()
{
    using C = CompanyProfile;
    using A = ApplicationProfile;
    // Company rows come first, then application rows; fromPad reports them in this order. A row
    // with no `read` uses readDefault, and a row with no `write` writes to its first path.
    static const QList<Mapping> table = {
        {.caption = "Company Name", .companyField = &C::CONAME, .paths = {"Company_Info/Company_Name"}},
        {.caption = "Contact Name", .companyField = &C::CONTACT,
         .paths = {"Company_Info/Contact_Info/Contact_First_Name", "Company_Info/Contact_Info/Contact_Last_Name",
                   "Company_Info/Contact_Info/Author_First_Name", "Company_Info/Contact_Info/Author_Last_Name"},
         .read = readContact, .write = writeContact},
        {.caption = "Contact E-Mail", .companyField = &C::CEMAIL,
         .paths = {"Company_Info/Contact_Info/Contact_Email", "Company_Info/Contact_Info/Author_Email"},
         .rule = Rule::NoBlanks, .write = writeContactMail},
        {.caption = "Contact Phone", .companyField = &C::CPHONE,
         .paths = {"Company_Info/Support_Info/General_Phone", "Company_Info/Support_Info/Sales_Phone",
                   "Company_Info/Support_Info/Support_Phone"}},
        {.caption = "Contact Fax", .companyField = &C::CFAX, .paths = {"Company_Info/Support_Info/Fax_Phone"}},
        {.caption = "Contact Address", .companyField = &C::CADDR,
         .paths = {"Company_Info/Address_1", "Company_Info/Address_2"}, .read = readAddress, .write = writeAddress},
        {.caption = "Contact City", .companyField = &C::CCITY, .paths = {"Company_Info/City_Town"}},
        {.caption = "Contact State/Province", .companyField = &C::CSTATE, .paths = {"Company_Info/State_Province"}},
        {.caption = "Postal (Zip)", .companyField = &C::CZIP, .paths = {"Company_Info/Zip_Postal_Code"}},
        {.caption = "Contact Country", .companyField = &C::CCOUNTRY, .paths = {"Company_Info/Country"}},
        {.caption = "Company Home Page", .companyField = &C::CURL, .paths = {"Company_Info/Company_WebSite_URL"},
         .rule = Rule::NoBlanks},
        {.caption = "Company E-Mail", .companyField = &C::CCMAIL,
         .paths = {"Company_Info/Support_Info/Sales_Email", "Company_Info/Support_Info/General_Email",
                   "Company_Info/Support_Info/Support_Email"},
         .rule = Rule::NoBlanks, .write = writeCompanyMail},

        {.caption = "Application Name", .applicationField = &A::name, .paths = {"Program_Info/Program_Name"}},
        {.caption = "Version", .applicationField = &A::VERSION, .paths = {"Program_Info/Program_Version"}},
        {.caption = "Day", .applicationField = &A::DAY, .paths = {"Program_Info/Program_Release_Day"},
         .rule = Rule::Digits, .maxLength = 2, .write = writeDay},
        {.caption = "Release Month", .applicationField = &A::MONTH, .paths = {"Program_Info/Program_Release_Month"},
         .rule = Rule::Digits, .maxLength = 2, .write = writeMonth},
        {.caption = "Year", .applicationField = &A::YEAR, .paths = {"Program_Info/Program_Release_Year"},
         .rule = Rule::Digits, .maxLength = 2, .read = readYear, .write = writeYear},
        {.caption = "Platform(s)", .applicationField = &A::PLATFORM, .paths = {"Program_Info/Program_OS_Support"},
         .rule = Rule::Choice, .choices = &ApplicationStore::platformChoices, .read = readPlatform,
         .write = writePlatform},
        {.caption = "Submitted By", .applicationField = &A::DSTATUS, .rule = Rule::Choice,
         .choices = &ApplicationStore::distStatusChoices, .read = readSubmittedBy, .write = writeNothing},
        {.caption = "32 Bit File Size", .applicationField = &A::SIZE32,
         .paths = {"Program_Info/File_Info/File_Size_Bytes"}, .rule = Rule::Digits, .write = writeSizes},
        {.caption = "Price", .applicationField = &A::PRICE, .paths = {"Program_Info/Program_Cost_Dollars"},
         .rule = Rule::NoDollar},
        {.caption = "Status", .applicationField = &A::STATUS,
         .paths = {"Program_Info/Program_Type", "Program_Info/Program_Release_Status"}, .rule = Rule::Choice,
         .choices = &ApplicationStore::statusChoices, .read = readStatus, .write = writeStatus},
        {.caption = "Evaluation Period", .applicationField = &A::EVAL,
         .paths = {"Program_Info/Expire_Info/Expire_Other_Info"}},
        {.caption = "Expiration Date", .applicationField = &A::XDATE,
         .paths = {"Program_Info/Expire_Info/Expire_Day", "Program_Info/Expire_Info/Expire_Month",
                   "Program_Info/Expire_Info/Expire_Year"},
         .read = readExpiryDate, .write = writeExpiryDate},
        {.caption = "Expires After (Days)", .applicationField = &A::XDAYS,
         .paths = {"Program_Info/Expire_Info/Expire_Count", "Program_Info/Expire_Info/Expire_Based_On",
                   "Program_Info/Expire_Info/Has_Expire_Info"},
         .read = readExpiryDays, .write = writeExpiry},
        {.caption = "Install/Uninstall", .applicationField = &A::installer,
         .paths = {"Program_Info/Program_Install_Support"}, .rule = Rule::Choice,
         .choices = &ApplicationStore::installerChoices, .read = readInstaller, .write = writeInstaller},
        {.caption = "Application Archive Filename", .applicationField = &A::FILENAME,
         .paths = {"Program_Info/File_Info/Filename_Versioned", "Program_Info/File_Info/Filename_Long",
                   "Program_Info/File_Info/Filename_Generic"},
         .maxLength = 16, .read = readFileName, .write = writeNothing},
        {.caption = "8 Character Name", .applicationField = &A::CHAR8, .maxLength = 8, .read = readChar8,
         .write = writeNothing},
        {.caption = "Application Info URL", .applicationField = &A::APPURL,
         .paths = {"Web_Info/Application_URLs/Application_Info_URL"}, .rule = Rule::NoBlanks},
        {.caption = "32 Bit Download URL#1", .applicationField = &A::DL1_32,
         .paths = {"Web_Info/Download_URLs/Primary_Download_URL"}, .rule = Rule::NoBlanks},
        {.caption = "32 Bit Download URL#2", .applicationField = &A::DL2_32,
         .paths = {"Web_Info/Download_URLs/Secondary_Download_URL"}, .rule = Rule::NoBlanks},
        {.caption = "32 Bit Download URL#3", .applicationField = &A::DL3_32,
         .paths = {"Web_Info/Download_URLs/Additional_Download_URL_1"}, .rule = Rule::NoBlanks},
        {.caption = "32 Bit Download URL#4", .applicationField = &A::DL4_32,
         .paths = {"Web_Info/Download_URLs/Additional_Download_URL_2"}, .rule = Rule::NoBlanks},
        {.caption = "URL Location of ScreenShot", .applicationField = &A::SHOT,
         .paths = {"Web_Info/Application_URLs/Application_Screenshot_URL"}, .rule = Rule::NoBlanks},
        {.caption = "URL Location of .GIF Icon", .applicationField = &A::GIF,
         .paths = {"Web_Info/Application_URLs/Application_Icon_URL"}, .rule = Rule::NoBlanks, .read = readGif,
         .write = writeIcon},
        {.caption = "URL Location of .ICO Icon", .applicationField = &A::ICO,
         .paths = {"Web_Info/Application_URLs/Application_Icon_URL"}, .rule = Rule::NoBlanks, .read = readIco,
         .write = writeNothing},
        // The descriptions' paths depend on the language taken.
        {.caption = "Short Description", .applicationField = &A::SHORTDESC, .rule = Rule::NoDollar,
         .maxLength = 46, .read = readShortDescription, .write = writeShortDescription},
        {.caption = "Long Description", .applicationField = &A::longDescription, .rule = Rule::NoDollar,
         .read = readLongDescription, .write = writeLongDescription},
    };
    return table;
}
// clang-format on

QStringList pathsOf(const Mapping &mapping)
{
    // Converts the row's Latin-1 paths so they can be compared with the document's keys.
    QStringList paths;
    for (const char *path : mapping.paths)
        paths.append(QString::fromLatin1(path));
    return paths;
}

// Names the first path as the source when no path has text, so the Missing line still points at a
// field.
Found readDefault(const PadDocument &document, const Mapping &mapping)
{
    Found found;
    const QStringList paths = pathsOf(mapping);
    found.value = first(document, paths, &found.padField);
    if (found.padField.isEmpty() && !paths.isEmpty())
        found.padField = paths.first();
    return found;
}

/// Applies the profile's rule to a value found; sets `refused` or adjusts it.
void checkRule(const Mapping &mapping, Found &found)
{
    // Leaves an already refused or empty value alone. The encoding check runs before the rule
    // check, and the length check runs after dollar signs are dropped.
    QString &value = found.value;
    if (!found.refused.isEmpty() || value.isEmpty())
        return;
    if (!AnsiText::isEncodable(value)) {
        found.refused =
            QStringLiteral("it holds characters the program's data files cannot hold (Windows-1252)");
    } else if (mapping.rule == Rule::Digits &&
               std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c < u'0' || c > u'9'; })) {
        found.refused = QStringLiteral("the field takes digits only");
    } else if (mapping.rule == Rule::NoBlanks && value.contains(QLatin1Char(' '))) {
        found.refused = QStringLiteral("the field takes no blanks");
    } else if (mapping.rule == Rule::Choice && mapping.choices && !mapping.choices().contains(value)) {
        found.refused = QStringLiteral("it is none of the choices (%1)")
                            .arg(mapping.choices().join(QStringLiteral(", ")));
    } else if (mapping.rule == Rule::NoDollar && value.contains(QLatin1Char('$'))) {
        // For example, "$19.95" becomes "19.95" marked adjusted, with "$19.95" kept as the
        // original for the report.
        if (found.original.isEmpty())
            found.original = value;
        value.remove(QLatin1Char('$'));
        found.adjusted = QStringLiteral("dollar signs dropped: the field takes none");
    }
    // The length limit applies under every rule, whenever no earlier check has refused the value.
    if (found.refused.isEmpty() && mapping.maxLength > 0 && value.size() > mapping.maxLength)
        found.refused = QStringLiteral("the field holds at most %1 characters").arg(mapping.maxLength);
    // On refusal the text is kept as the original for the report, and the value is cleared so the
    // profile gets nothing.
    if (!found.refused.isEmpty()) {
        if (found.original.isEmpty())
            found.original = value;
        value.clear();
    }
}

/// The paths whose values are metadata of the file, not of the program.
bool isFileMetadata(const QString &path)
{
    // These are the header values toPad writes itself; they are never listed as having no place.
    return path.startsWith(QLatin1String("MASTER_PAD_VERSION_INFO/"));
}

} // namespace

namespace PadMapping {

QString outcomeText(PadReportLine::Outcome outcome)
{
    switch (outcome) {
    case PadReportLine::Taken:
        return QStringLiteral("taken");
    case PadReportLine::Adjusted:
        return QStringLiteral("adjusted");
    case PadReportLine::NotTaken:
        return QStringLiteral("not taken");
    case PadReportLine::Missing:
        return QStringLiteral("missing");
    case PadReportLine::NoPlace:
        return QStringLiteral("no place");
    }
    return {};
}

// Unlike shortened, the cut is hard at limit-3 characters with no search for a blank.
QString oneLine(const QString &value, int limit)
{
    QString line = value.simplified();
    if (line.size() > limit)
        line = line.left(limit - 3) + QStringLiteral("...");
    return line;
}

// Every row is read and checked, and its report line and profile value are produced, before the
// leftover PAD values are listed.
PadImport fromPad(const PadDocument &document)
{
    PadImport result;
    result.descriptionLanguage = descriptionLanguage(document);
    // Holds every path a row names or read from; only paths outside it are reported as having no
    // place.
    QSet<QString> covered;
    for (const Mapping &mapping : mappings()) {
        Found found = mapping.read ? mapping.read(document) : readDefault(document, mapping);
        checkRule(mapping, found);
        for (const QString &path : pathsOf(mapping))
            covered.insert(path);
        // "Company_Info/Contact_Info/Contact_First_Name, Contact_Last_Name" covers the first path
        // as given and the second as Company_Info/Contact_Info/Contact_Last_Name.
        for (const QString &path : found.padField.split(QStringLiteral(", "))) {
            // "Path/A, B": the later names share the first one's parent.
            covered.insert(path.contains(QLatin1Char('/'))
                               ? path
                               : found.padField.left(found.padField.lastIndexOf(QLatin1Char('/')) + 1) +
                                     path);
        }

        PadReportLine line;
        line.field = QLatin1String(mapping.caption);
        line.padField = found.padField;
        if (!found.refused.isEmpty()) {
            line.outcome = PadReportLine::NotTaken;
            line.padValue = found.original;
            line.note = found.refused;
        } else if (found.value.isEmpty()) {
            // The ICO row is skipped only when readIco cleared its original, meaning the icon
            // address is not an .ico.
            if (found.original.isEmpty() && mapping.applicationField == &ApplicationProfile::ICO)
                continue; // an icon that is not an .ico: reported with the GIF icon
            line.outcome = PadReportLine::Missing;
        } else {
            // A value that a reader or checkRule changed shows the PAD text beside it only when
            // the two differ.
            line.outcome = found.adjusted.isEmpty() ? PadReportLine::Taken : PadReportLine::Adjusted;
            line.value = found.value;
            line.note = found.adjusted;
            if (found.original != found.value)
                line.padValue = found.original;
        }
        result.report.append(line);

        // The value is stored even when empty, so a refused or missing field ends up blank in the
        // profile.
        if (mapping.companyField)
            result.company.*mapping.companyField = found.value;
        else
            result.application.*mapping.applicationField = found.value;
    }
    // The application names its company by the same name the company profile got.
    result.application.CONAME = result.company.CONAME;
    // The shorter descriptions of the language taken say what the longer ones say.
    if (!result.descriptionLanguage.isEmpty()) {
        // All five lengths of the chosen language count as covered, because the shorter ones
        // repeat the text that was taken.
        for (const char *field :
             {"Char_Desc_45", "Char_Desc_80", "Char_Desc_250", "Char_Desc_450", "Char_Desc_2000"})
            covered.insert(descriptionPath(document, field));
    }

    // Everything else the file says is listed, so nothing goes unmentioned.
    QStringList rest;
    for (auto it = document.values.cbegin(); it != document.values.cend(); ++it) {
        // Blank values, covered paths and file header values are left out.
        if (!it.value().trimmed().isEmpty() && !covered.contains(it.key()) && !isFileMetadata(it.key()))
            rest.append(it.key());
    }
    rest.sort();
    const QString otherLanguage =
        QStringLiteral("the descriptions of one language are taken (%1)").arg(result.descriptionLanguage);
    for (const QString &path : std::as_const(rest)) {
        // Descriptions in other languages get their own note, but only when some language was
        // chosen.
        const bool description =
            path.startsWith(Descriptions) && !result.descriptionLanguage.isEmpty() &&
            !path.startsWith(Descriptions + result.descriptionLanguage + QLatin1Char('/'));
        result.report.append(
            {PadReportLine::NoPlace,
             {},
             path,
             {},
             document.value(path).trimmed(),
             description ? otherLanguage : QStringLiteral("the profiles have no field for it")});
    }
    return result;
}

PadExport toPad(const CompanyProfile &company, const ApplicationProfile &application, const QString &padUrl)
{
    PadExport result;
    Out out{result.values, result.notes};
    // Header values come first; isFileMetadata keeps these paths out of fromPad's leftover list.
    out.values.insert(QStringLiteral("MASTER_PAD_VERSION_INFO/MASTER_PAD_VERSION"), QStringLiteral("4.0"));
    out.values.insert(QStringLiteral("MASTER_PAD_VERSION_INFO/MASTER_PAD_EDITOR"), QStringLiteral("Sendora"));
    out.values.insert(
        QStringLiteral("MASTER_PAD_VERSION_INFO/MASTER_PAD_INFO"),
        QStringLiteral("Portable Application Description, or PAD for short, is a data set that is "
                       "used by software authors to describe their programs to download sites."));
    for (const Mapping &mapping : mappings()) {
        if (mapping.write) {
            mapping.write(company, application, out);
            continue;
        }
        // A row with no writer writes its profile field, even when empty, to its first path.
        const QString value =
            mapping.companyField ? company.*mapping.companyField : application.*mapping.applicationField;
        out.values.insert(QString::fromLatin1(mapping.paths.first()), value);
    }

    // Fields a PAD file must have that the profiles do not hold.
    const QString language = ProgramInfo + QStringLiteral("Program_Language");
    // Program_Language is always English, with a note that the profiles hold no language.
    out.values.insert(language, QStringLiteral("English"));
    out.note(language, QStringLiteral("English"),
             QStringLiteral("The profiles hold no language; the program and its descriptions are said to be "
                            "English."));
    // The category gets a Missing note but no value, since the profiles hold none.
    out.notes.append(
        {PadReportLine::Missing,
         {},
         ProgramInfo + QStringLiteral("Program_Category_Class"),
         {},
         {},
         QStringLiteral("The profiles hold no PAD category: choose one (\"Class::Subclass\") before "
                        "publishing the file.")});
    // The file's own address is always written, even when empty; the note is added only when an
    // address is given.
    out.values.insert(AppUrls + QStringLiteral("Application_XML_File_URL"), padUrl);
    if (!padUrl.isEmpty())
        out.note(
            AppUrls + QStringLiteral("Application_XML_File_URL"), padUrl,
            QStringLiteral("Where the PAD file is to be published: beside the application's info page."));
    // writeStatus writes Freeware for this status unless a positive price makes it Shareware, so
    // the value shown is read back from the values hash.
    if (application.STATUS == QLatin1String("Public Domain"))
        out.note(ProgramInfo + QStringLiteral("Program_Type"),
                 result.values.value(ProgramInfo + QStringLiteral("Program_Type")),
                 QStringLiteral("PAD 4.0 has no type \"Public Domain\"; written as Freeware."));
    // A field already named above is not named again for its rule.
    for (const PadReportLine &problem : validate(result.values)) {
        if (std::none_of(result.notes.cbegin(), result.notes.cend(),
                         [&](const PadReportLine &note) { return note.padField == problem.padField; }))
            result.notes.append(problem);
    }
    return result;
}

// Every application field of the table except the name, in table order, including fields whose
// rows write nothing.
QList<QString ApplicationProfile::*> importedApplicationFields()
{
    QList<QString ApplicationProfile::*> fields;
    for (const Mapping &mapping : mappings()) {
        if (mapping.applicationField && mapping.applicationField != &ApplicationProfile::name)
            fields.append(mapping.applicationField);
    }
    return fields;
}

// Every company field of the table except the company name, in table order.
QList<QString CompanyProfile::*> importedCompanyFields()
{
    QList<QString CompanyProfile::*> fields;
    for (const Mapping &mapping : mappings()) {
        if (mapping.companyField && mapping.companyField != &CompanyProfile::CONAME)
            fields.append(mapping.companyField);
    }
    return fields;
}

// Returns an empty string for a blank, invalid or host-less address. Otherwise the file name is
// put in the directory of the page: a page at /dir/page.html on some host gives /dir/ plus
// fileName on that host.
QString padUrlBeside(const QString &applicationUrl, const QString &fileName)
{
    const QUrl page(applicationUrl.trimmed());
    if (applicationUrl.trimmed().isEmpty() || !page.isValid() || page.host().isEmpty())
        return {};
    QString path = page.path();
    path = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    // A page address with no path puts the file at the host's root.
    if (path.isEmpty())
        path = QStringLiteral("/");
    // The query and fragment of the page are dropped, while the scheme, host and port are kept.
    QUrl pad = page.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    pad.setPath(path + fileName);
    return pad.toString();
}

} // namespace PadMapping
