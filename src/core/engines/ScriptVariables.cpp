/*
 * Gives every script variable a name, a description and a function that reads its value from a
 * VariableContext: the company and application profiles, the current engine and its field
 * translations, the site list entry being processed, and the clock. Fixed choice texts are swapped
 * for the site's wording by index groups of FieldTranslations. Sizes follow the engine's byte
 * format. Empty 32-bit fields fall back to their 16-bit ones. Category variables depend on the
 * expand mode and are the variables in this file that set the context's error. find locates a name
 * through a probing hash table built once from the variable table.
 */
#include "ScriptVariables.h"

#include "FieldTranslations.h"
#include "SiteEngine.h"
#include "SiteEntrySource.h"
#include "TextHelpers.h"
#include "platform/AnsiText.h"
#include "platform/RegionalFormats.h"
#include "store/ApplicationProfile.h"
#include "store/CompanyProfile.h"

#include <algorithm>

namespace {

using C = VariableContext;

// The translation of a fixed choice text: the engine's wording when the
// choice is one of the group's and the wording is not empty, else the text.
QString translated(const QString &choice, const FieldTranslations &translations, int first, int count)
{
    // Only the keys from first to first + count - 1 are compared, so the same text in another
    // group is never translated. The comparison is exact and case-sensitive.
    const auto &keys = FieldTranslations::keys();
    for (int i = first; i < first + count; ++i) {
        if (choice == QLatin1String(keys[i].defaultText)) {
            const QString &wording = translations.*keys[i].field;
            // An empty wording in the settings means the site keeps the default text.
            return wording.isEmpty() ? choice : wording;
        }
    }
    return choice;
}

// Each value is the index of a group's first key in FieldTranslations::keys(), and it must match
// that table's order.
enum TranslationGroup
{
    Platform = 0,
    SubmittedBy = 4,
    Status = 8,
    Install = 14
};
constexpr int groupSize(TranslationGroup group)
{
    // Status is the one group of six (indices 8 to 13). The others hold four, so Install, at 14
    // plus 4, ends exactly at the table's eighteenth key.
    return group == Status ? 6 : 4;
}

QString translatedChoice(const C &c, const QString &choice, TranslationGroup group)
{
    return translated(choice, c.translations, group, groupSize(group));
}

// A size in the engine's byte format.
QString sizeText(const C &c, const QString &bytes)
{
    // Kilobytes and Megabytes go through the shared size helpers. Any other byte format gives the
    // stored text unchanged.
    switch (c.engine.BYTE_FORMAT) {
    case SiteEngine::Kilobytes:
        return KilobyteText(bytes);
    case SiteEngine::Megabytes:
        return MegabyteText(bytes);
    default:
        return bytes;
    }
}

const QString &orElse(const QString &text, const QString &fallback)
{
    // Returns a reference to one of the two arguments, so both must outlive the result. In this
    // table both are profile fields.
    return text.isEmpty() ? fallback : text;
}

QString unknownCategory()
{
    return QStringLiteral("%UNKNOWN%");
}

QString categoryValue(C &c, bool used, const QStringList &lines, QString SiteEntryView::*category)
{
    // Check mode ignores the category switches and the entry, and takes the value of the first
    // list line. An empty list is an error reported as "%UNKNOWN%".
    if (c.mode == ExpandMode::Check) {
        if (!lines.isEmpty())
            return CategoryLine::value(lines.first());
        c.error = true;
        c.errorText = unknownCategory();
        return unknownCategory();
    }
    // Run mode. A site that takes no category gets the literal text.
    if (!used || lines.isEmpty())
        return unknownCategory();
    // Without a site entry source the chosen text is empty, so the expansion fails below.
    const QString chosen = c.entry ? c.entry->currentEntry().*category : QString();
    if (!chosen.isEmpty()) {
        // The first line holding the shown text anywhere gives its value.
        for (const QString &line : lines) {
            // The match is a substring test. If a shown text appears inside an earlier line, that
            // earlier line's value wins.
            if (line.contains(chosen))
                return CategoryLine::value(line);
        }
        // A chosen text that no line contains is inserted as it is.
        return chosen;
    }
    c.error = true;
    c.errorText = unknownCategory();
    return unknownCategory();
}

QString fileListLine(const C &c)
{
    QString name = c.application.CHAR8 + QLatin1String(".zip");
    // The file name is padded to a 16-character column before the description. For CHAR8 "APP"
    // this gives "APP.zip" plus nine blanks. A name of 16 or more characters gets no blank, so the
    // description follows it directly.
    if (name.size() < 16)
        name = name.leftJustified(16, u' ');
    return name + c.application.SHORTDESC;
}

// Each value function takes the context as non-const so category variables can set its error
// fields. The other functions only read it.
const std::array<ScriptVariable, ScriptVariables::Count> table = {{
    {u"COMPNAME", u"Company Name", [](C &c) { return c.company.CONAME; }},
    {u"COMPURL", u"Company URL", [](C &c) { return c.company.CURL; }},
    {u"COMPMAIL", u"Company E-Mail", [](C &c) { return c.company.CCMAIL; }},
    {u"CONTNAME", u"Contact Name", [](C &c) { return c.company.CONTACT; }},
    {u"CONTTITLE", u"Contact Title", [](C &c) { return c.company.CTITLE; }},
    {u"CONTEMAIL", u"Contact E-Mail", [](C &c) { return c.company.CEMAIL; }},
    {u"CONTPHONE", u"Contact Telephone", [](C &c) { return c.company.CPHONE; }},
    {u"CONTFAX", u"Contact Fax", [](C &c) { return c.company.CFAX; }},
    {u"CONTADDR", u"Contact Address", [](C &c) { return c.company.CADDR; }},
    {u"CONTCITY", u"Contact City", [](C &c) { return c.company.CCITY; }},
    {u"CONTSTATE", u"Contact State", [](C &c) { return c.company.CSTATE; }},
    {u"CONTZIP", u"Contact Zip", [](C &c) { return c.company.CZIP; }},
    {u"CONTCOUNTRY", u"Contact Country", [](C &c) { return c.company.CCOUNTRY; }},
    {u"APPNAME", u"Application Name", [](C &c) { return c.application.name; }},
    {u"8PLUS3", u"8 character filename", [](C &c) { return c.application.CHAR8; }},
    {u"APPFILENAME", u"Application Filename", [](C &c) { return c.application.FILENAME; }},
    {u"APPVERSION", u"Application Version", [](C &c) { return c.application.VERSION; }},
    {u"APPMONTH", u"Application Release Month", [](C &c) { return c.application.MONTH; }},
    {u"APPDAY", u"Application Release Day", [](C &c) { return c.application.DAY; }},
    {u"APPYEAR", u"Application Release Year", [](C &c) { return c.application.YEAR; }},
    {u"APPPLAT", u"Application Platform",
     [](C &c) { return translatedChoice(c, c.application.PLATFORM, Platform); }},
    {u"APPSUBMITBY", u"Application Submitted By",
     [](C &c) { return translatedChoice(c, c.application.DSTATUS, SubmittedBy); }},
    {u"APPSIZE32", u"32 Bit Application File Size",
     [](C &c) { return sizeText(c, orElse(c.application.SIZE32, c.application.SIZE16)); }},
    {u"APPINSTSIZE32", u"32 Bit Application Installed Size",
     [](C &c) { return sizeText(c, orElse(c.application.INSTSIZE32, c.application.INSTSIZE16)); }},
    {u"APPSIZE16", u"16 Bit Application File Size", [](C &c) { return sizeText(c, c.application.SIZE16); }},
    {u"APPINSTSIZE16", u"16 Bit Application Installed Size",
     [](C &c) { return sizeText(c, c.application.INSTSIZE16); }},
    {u"APPLOCALPATH", u"Full Local Path To File Archive", [](C &c) { return c.application.PATH; }},
    {u"APPPRICE", u"Application Price", [](C &c) { return c.application.PRICE; }},
    {u"APPSTATUS", u"Application Distribution Status ",
     [](C &c) { return translatedChoice(c, c.application.STATUS, Status); }},
    {u"APPEVAL", u"Application Evaluation Period ", [](C &c) { return c.application.EVAL; }},
    {u"APPEXPDATE", u"Application Expiration date", [](C &c) { return c.application.XDATE; }},
    {u"APPEXPAFTER", u"Application Expires After", [](C &c) { return c.application.XDAYS; }},
    {u"APPREQ", u"Application Requirements", [](C &c) { return c.application.specialRequirements; }},
    {u"APPINSTALL", u"Application Install/Uninstall Support",
     [](C &c) { return translatedChoice(c, c.application.installer, Install); }},
    {u"APPURL", u"Application Information URL", [](C &c) { return c.application.APPURL; }},
    {u"APP32DL1", u"32 Bit Application Download URL #1",
     [](C &c) { return orElse(c.application.DL1_32, c.application.DL1_16); }},
    {u"APP32DL2", u"32 Bit Application Download URL #2",
     [](C &c) { return orElse(c.application.DL2_32, c.application.DL2_16); }},
    {u"APP32DL3", u"32 Bit Application Download URL #3",
     [](C &c) { return orElse(c.application.DL3_32, c.application.DL3_16); }},
    {u"APP32DL4", u"32 Bit Application Download URL #4",
     [](C &c) { return orElse(c.application.DL4_32, c.application.DL4_16); }},
    {u"APP16DL1", u"16 Bit Application Download URL #1", [](C &c) { return c.application.DL1_16; }},
    {u"APP16DL2", u"16 Bit Application Download URL #2", [](C &c) { return c.application.DL2_16; }},
    {u"APP16DL3", u"16 Bit Application Download URL #3", [](C &c) { return c.application.DL3_16; }},
    {u"APP16DL4", u"16 Bit Application Download URL #4", [](C &c) { return c.application.DL4_16; }},
    {u"APPSCREEN", u"Application URL to ScreenShot", [](C &c) { return c.application.SHOT; }},
    {u"APPICONGIF", u"URL to Application Icon in GIF format", [](C &c) { return c.application.GIF; }},
    {u"APPICONICO", u"URL to Application Icon in ICO format", [](C &c) { return c.application.ICO; }},
    {u"APPSHORTDESC", u"Application short Description", [](C &c) { return c.application.SHORTDESC; }},
    {u"APPLONGDESC", u"Application Long Description",
     [](C &c) { return AnsiText::toCrLf(c.application.longDescription); }},
    {u"APPNOTES", u"Application Notes to Reviewer",
     [](C &c) { return AnsiText::toCrLf(c.application.notesToReviewer); }},
    {u"SITENAME", u"Name of site submitting to.", [](C &c) { return c.engine.Name; }},
    {u"SITECAT1", u"Data for Site category #1",
     [](C &c) { return categoryValue(c, c.engine.USE_CAT1, c.engine.Categories1, &SiteEntryView::Category1); }},
    {u"SITECAT2", u"Data for Site category #2",
     [](C &c) { return categoryValue(c, c.engine.USE_CAT2, c.engine.Categories2, &SiteEntryView::Category2); }},
    {u"CURDATE", u"Current Date", [](C &c) { return RegionalFormats::shortDate(c.now().date()); }},
    {u"CURDATE_DAY", u"Current Day", [](C &c) { return QString::number(c.now().date().day()); }},
    {u"CURDATE_MONTH", u"Current Month Num", [](C &c) { return QString::number(c.now().date().month()); }},
    {u"CURDATE_YEAR", u"Current Year", [](C &c) { return QString::number(c.now().date().year()); }},
    {u"CURTIME", u"Current Time", [](C &c) { return RegionalFormats::longTime(c.now().time()); }},
    {u"CURTIME_HRS", u"Current Hours(2400)", [](C &c) { return QString::number(c.now().time().hour()); }},
    {u"CURTIME_MIN", u"Current Minute", [](C &c) { return QString::number(c.now().time().minute()); }},
    {u"BHSID", u"ID# For Beverly Hills Software", [](C &c) { return c.company.BHSID; }},
    {u"FBBSDESC", u"8X3 File Name (.Zip) with Short Description", [](C &c) { return fileListLine(c); }},
}};

} // namespace

// Builds the token as a script writes it. The name "APPNAME" gives "%APPNAME%".
QString ScriptVariable::token() const
{
    QString text;
    text.reserve(name.size() + 2);
    text += u'%';
    text += name;
    text += u'%';
    return text;
}

namespace ScriptVariables {

const std::array<ScriptVariable, Count> &all()
{
    return table;
}

// Names match exactly: letter case counts, and the name carries no percent signs.
const ScriptVariable *find(QStringView name)
{
    // A small open-addressing table over the names: a lookup hashes the name
    // once and compares one or two candidates, with no allocation.
    constexpr int Slots = 256;
    // Each character is mixed in by xor and then multiplied. The result is reduced modulo the slot
    // count to pick a starting slot.
    const auto hash = [](QStringView text) {
        quint32 h = 2166136261u;
        for (const QChar c : text)
            h = (h ^ c.unicode()) * 16777619u;
        return h;
    };
    // Built once, on first use. Each slot holds a table index or -1. Colliding names take the next
    // free slot, wrapping from 255 to 0. The qint8 slots can hold indices only up to 127, and the
    // table must stay smaller than 256 slots so that every probe reaches an empty slot and stops.
    static const std::array<qint8, Slots> buckets = [&] {
        std::array<qint8, Slots> s;
        s.fill(-1);
        for (int i = 0; i < Count; ++i) {
            quint32 at = hash(table[i].name) % Slots;
            while (s[at] >= 0)
                at = (at + 1) % Slots;
            s[at] = qint8(i);
        }
        return s;
    }();
    // A lookup follows the same probe sequence as the build. It stops at the first empty slot,
    // which proves the name is absent.
    for (quint32 at = hash(name) % Slots; buckets[at] >= 0; at = (at + 1) % Slots) {
        const ScriptVariable &candidate = table[buckets[at]];
        // The size is checked before the characters, so names of different lengths that share a
        // slot are rejected quickly.
        if (candidate.name.size() == name.size() &&
            std::equal(name.begin(), name.end(), candidate.name.begin()))
            return &candidate;
    }
    // The expander treats this null as an unknown variable and reports the name as the error text.
    return nullptr;
}

} // namespace ScriptVariables
