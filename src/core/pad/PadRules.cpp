// The field rules of PAD 4.0 files, as the format gives them for each field: a
// regular expression the value must match whole, and the rule in words.

#include "PadMapping.h"

#include <QRegularExpression>

namespace PadMapping {

// Builds the list once, on the first call, and returns a reference to that same list on every
// call; each entry points at string literals, so the list can be used for the whole run.
// validate() relies on this order and reads a rule's text by the same index.
const QList<FieldRule> &fieldRules()
{
    // The rules of PAD 4.0 for the fields written here.
#define TEXT(n, m) "[^<\\t]{" #n "," #m "}"
#define URL "(http|https)://.{2,120}"
#define DOWNLOAD                                                                                             \
    "(http|https|ftp)://"                                                                                    \
    ".{2,120}\\.(air|apk|app|bin|com|exe|dmg|hqx|gz|gzip|jar|msi|rar|sea|sh|sis|sit|sitx|tar|taz|"           \
    "tgx|tgz|uu|z|zip)"
#define MAIL ".{2,30}@.{2,63}\\..{2,20}"
// Up to two plus signs, then 7 to 40 of the listed characters, each of which may be followed by
// blanks. "+49 (30) 1234567" passes with 13 such characters. The group is optional, so an empty
// value passes too.
#define PHONE "\\+{0,2}(([0-9#*()\\-/_] *){7,40})?"
// TEXT pastes its bounds into the literal through "#", so NAME becomes "[^<\\t]{2,30}": any 2 to
// 30 characters other than "<" and tab, line breaks included.
#define NAME TEXT(2, 30)
    // Adjacent literals join at compile time, so an entry like "(" URL ")?" makes the whole
    // address optional. The patterns carry no anchors; validate() adds them.
    static const QList<FieldRule> rules = {
        {"MASTER_PAD_VERSION_INFO/MASTER_PAD_VERSION", "\\d\\.\\d+", "version numbers"},
        {"MASTER_PAD_VERSION_INFO/MASTER_PAD_EDITOR", TEXT(0, 100), "text of 0-100 characters"},
        {"MASTER_PAD_VERSION_INFO/MASTER_PAD_INFO", TEXT(0, 1000), "text of 0-1000 characters"},
        {"Company_Info/Company_Name", TEXT(2, 40), "text of 2-40 characters"},
        {"Company_Info/Address_1", "[a-zA-Z0-9\\x{bc}-\\x{ff} .\\-,#/']{0,40}",
         "0-40 letters, digits, blanks and . - , # / '"},
        {"Company_Info/Address_2", "[a-zA-Z0-9\\x{bc}-\\x{ff} .\\-,#/']{0,40}",
         "0-40 letters, digits, blanks and . - , # / '"},
        {"Company_Info/City_Town", "[a-zA-Z0-9\\x{bc}-\\x{ff} .\\-,#/']{2,40}",
         "2-40 letters, digits, blanks and . - , # / '"},
        {"Company_Info/State_Province", "[a-zA-Z0-9\\x{bc}-\\x{ff} .\\-,/]{0,30}",
         "0-30 letters, digits, blanks and . - , /"},
        {"Company_Info/Zip_Postal_Code", TEXT(0, 20), "text of 0-20 characters"},
        {"Company_Info/Country", "[a-z A-Z\\x{bc}-\\x{ff}'\\-]{2,40}", "2-40 letters"},
        {"Company_Info/Company_WebSite_URL", URL, "http:// or https:// and 2-120 characters"},
        {"Company_Info/Contact_Info/Author_First_Name", NAME, "text of 2-30 characters"},
        {"Company_Info/Contact_Info/Author_Last_Name", NAME, "text of 2-30 characters"},
        {"Company_Info/Contact_Info/Author_Email", MAIL, "an e-mail address"},
        {"Company_Info/Contact_Info/Contact_First_Name", NAME, "text of 2-30 characters"},
        {"Company_Info/Contact_Info/Contact_Last_Name", NAME, "text of 2-30 characters"},
        {"Company_Info/Contact_Info/Contact_Email", MAIL, "an e-mail address"},
        {"Company_Info/Support_Info/Sales_Email", MAIL, "an e-mail address"},
        {"Company_Info/Support_Info/Support_Email", MAIL, "an e-mail address"},
        {"Company_Info/Support_Info/General_Email", MAIL, "an e-mail address"},
        {"Company_Info/Support_Info/Sales_Phone", PHONE, "7-40 digits and # * ( ) - / _"},
        {"Company_Info/Support_Info/Support_Phone", PHONE, "7-40 digits and # * ( ) - / _"},
        {"Company_Info/Support_Info/General_Phone", PHONE, "7-40 digits and # * ( ) - / _"},
        {"Company_Info/Support_Info/Fax_Phone", PHONE, "7-40 digits and # * ( ) - / _"},
        {"Program_Info/Program_Name", TEXT(1, 40), "text of 1-40 characters"},
        {"Program_Info/Program_Version", "[a-zA-Z0-9_.\\-]{1,15}", "1-15 letters, digits and . _ -"},
        {"Program_Info/Program_Release_Month", "0[1-9]|1[0-2]", "two digits, 01-12"},
        {"Program_Info/Program_Release_Day", "0[1-9]|[12][0-9]|3[01]", "two digits, 01-31"},
        {"Program_Info/Program_Release_Year", "(19|20|21)[0-9]{2}", "four digits, 1900-2199"},
        {"Program_Info/Program_Cost_Dollars", "([0-9]+(\\.[0-9]{2})?)?",
         "a number with \".\" before the cents"},
        {"Program_Info/Program_Cost_Other_Code", "([A-Z]{3})?", "a currency code"},
        {"Program_Info/Program_Cost_Other", "([0-9]+(\\.[0-9]{2})?)?",
         "a number with \".\" before the cents"},
        {"Program_Info/Program_Type", "Shareware|Freeware|Adware|Demo|Commercial|Data Only",
         "a program type"},
        {"Program_Info/Program_Release_Status", "Major Update|Minor Update|New Release|Beta|Alpha|Media Only",
         "a release status"},
        {"Program_Info/Program_Install_Support",
         "Install and Uninstall|Install Only|No Install Support|Uninstall Only", "an install support"},
        {"Program_Info/Program_OS_Support",
         "((Android|BlackBerry|Handheld/Mobile Other|iPhone|iPad|iPod|iTouch|Java|Linux|Linux Console|Linux "
         "Gnome|"
         "Linux GPL|Linux Open Source|Mac OS X|Mac Other|MS-DOS|Netware|OpenVMS|Palm|Pocket "
         "PC|Symbian|Unix|Win2000|"
         "Win7 x32|Win7 x64|Win98|WinMobile|WinOther|WinServer|WinVista|WinVista x64|WinXP|Windows 8|"
         "Windows Phone 7|Windows Phone 8|Windows RT|Other|Not Applicable)[, ]*)+",
         "operating systems of the PAD list"},
        {"Program_Info/Program_Language", "([A-Za-z\\-]+|,)+", "languages of the PAD list"},
        {"Program_Info/File_Info/File_Size_Bytes", "[0-9]{3,16}", "3-16 digits"},
        {"Program_Info/File_Info/File_Size_K", "[0-9.]{1,12}", "1-12 digits"},
        {"Program_Info/File_Info/File_Size_MB", "[0-9.]{1,8}", "1-8 digits"},
        {"Program_Info/Expire_Info/Has_Expire_Info", "[YyNn]", "Y or N"},
        {"Program_Info/Expire_Info/Expire_Count", "[0-9]{0,15}", "0-15 digits"},
        {"Program_Info/Expire_Info/Expire_Based_On", "(Days|Uses|Either/Or)?", "Days, Uses or Either/Or"},
        {"Program_Info/Expire_Info/Expire_Other_Info", TEXT(0, 100), "text of 0-100 characters"},
        {"Program_Info/Expire_Info/Expire_Month", "(0[1-9]|1[0-2])?", "two digits, 01-12"},
        {"Program_Info/Expire_Info/Expire_Day", "(0[1-9]|[12][0-9]|3[01])?", "two digits, 01-31"},
        {"Program_Info/Expire_Info/Expire_Year", "((19|20|21)[0-9]{2})?", "four digits, 1900-2199"},
        {"Program_Info/Program_Change_Info", TEXT(0, 300), "text of 0-300 characters"},
        {"Program_Info/Program_Category_Class", "[^<\\t:]+::[^<\\t]+", "a category of the PAD list"},
        {"Program_Info/Program_Specific_Category",
         "(Audio|Business|Development Tools|Education|Games|Graphics|Home/Hobby|Internet|Miscellaneous|"
         "Screen Savers|Utilities)?",
         "a category of the PAD list"},
        {"Program_Info/Program_System_Requirements", TEXT(0, 100), "text of 0-100 characters"},
        {"Program_Descriptions/English/Keywords", TEXT(0, 250), "text of 0-250 characters"},
        {"Program_Descriptions/English/Char_Desc_45", "[^<\\t\\n\\r]{0,45}", "one line of 0-45 characters"},
        {"Program_Descriptions/English/Char_Desc_80", "[^<\\t\\n\\r]{0,80}", "one line of 0-80 characters"},
        {"Program_Descriptions/English/Char_Desc_250", "[^<\\t\\n\\r]{0,250}",
         "one line of 0-250 characters"},
        {"Program_Descriptions/English/Char_Desc_450", "[^<\\t\\n\\r]{0,450}",
         "one line of 0-450 characters"},
        {"Program_Descriptions/English/Char_Desc_2000", "[^<]{0,2000}", "text of 0-2000 characters"},
        {"Web_Info/Application_URLs/Application_Info_URL", URL, "http:// or https:// and 2-120 characters"},
        {"Web_Info/Application_URLs/Application_Order_URL", "(" URL ")?",
         "http:// or https:// and 2-120 characters"},
        {"Web_Info/Application_URLs/Application_Screenshot_URL", URL "\\.(gif|jpg|png)",
         "an address of a .gif, .jpg or .png file"},
        {"Web_Info/Application_URLs/Application_Icon_URL", URL "\\.(gif|jpg|png)",
         "an address of a .gif, .jpg or .png file"},
        {"Web_Info/Application_URLs/Application_XML_File_URL", URL "\\.(xml|cgi|php|asp)",
         "an address of the .xml file"},
        {"Web_Info/Download_URLs/Primary_Download_URL", DOWNLOAD, "an address of the program's file"},
        {"Web_Info/Download_URLs/Secondary_Download_URL", "(" DOWNLOAD ")?",
         "an address of the program's file"},
        {"Web_Info/Download_URLs/Additional_Download_URL_1", "(" DOWNLOAD ")?",
         "an address of the program's file"},
        {"Web_Info/Download_URLs/Additional_Download_URL_2", "(" DOWNLOAD ")?",
         "an address of the program's file"},
        {"Permissions/Distribution_Permissions", "[^<]{0,2000}", "text of 0-2000 characters"},
        {"Permissions/EULA", "[^<]{0,20000}", "text of 0-20000 characters"},
    };
#undef TEXT
#undef URL
#undef DOWNLOAD
#undef MAIL
#undef PHONE
#undef NAME
    // The macros were undefined just above, so their short names stay inside this function.
    return rules;
}

// Checks only the paths in fieldRules() and returns the problems in that order; keys in `values`
// without a rule are never looked at.
QList<PadReportLine> validate(const QHash<QString, QString> &values)
{
    // The regular expressions are compiled once and kept for later calls. The initialisation of a
    // function-local static runs only once, even when several threads call at the same moment.
    static const QList<std::pair<QString, QRegularExpression>> compiled = [] {
        QList<std::pair<QString, QRegularExpression>> list;
        for (const FieldRule &rule : fieldRules()) {
            // anchoredPattern makes the whole value match the whole pattern, with the alternatives
            // grouped. Without it "12024" would pass the year rule through its "2024", and "13"
            // would pass the month rule through its "1" followed by nothing.
            list.append(
                {QString::fromLatin1(rule.path),
                 QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(rule.pattern)))});
        }
        return list;
    }();
    // Each problem becomes a NotTaken line with no profile caption: the PAD path goes in padField,
    // the offending text in value, and the rule's words in the note.
    QList<PadReportLine> problems;
    for (qsizetype i = 0; i < compiled.size(); ++i) {
        // A path missing from `values` reads as an empty string, so it is checked like an empty
        // field. Address_1 ({0,40}) passes, while Company_Name ({2,40}) fails with "Empty, but a
        // PAD file needs text of 2-40 characters."
        const QString value = values.value(compiled.at(i).first);
        // Because an empty value still goes through match(), fields whose pattern is wholly
        // optional, like Expire_Month, never produce a line when they are left blank.
        if (!compiled.at(i).second.match(value).hasMatch()) {
            // fieldRules().at(i) gives the rule text, since `compiled` was built from fieldRules()
            // in the same order.
            problems.append({PadReportLine::NotTaken,
                             {},
                             compiled.at(i).first,
                             value,
                             {},
                             (value.isEmpty() ? QStringLiteral("Empty, but a PAD file needs %1.")
                                              : QStringLiteral("Breaks the PAD rule: %1."))
                                 .arg(QLatin1String(fieldRules().at(i).rule))});
        }
    }
    // An empty list means every value in fieldRules() matched its rule.
    return problems;
}

} // namespace PadMapping
