#pragma once

#include "PadReader.h"
#include "store/ApplicationProfile.h"
#include "store/CompanyProfile.h"

#include <QHash>
#include <QList>
#include <QString>

/// One line of what an import did with a field, or what an export had to
/// decide: the user reads these in the mapping report.
struct PadReportLine
{
    enum Outcome
    {
        /// Taken as the PAD file gives it.
        Taken,
        /// Taken with a change the note explains (dollar signs dropped, a year
        /// shortened, a value derived from another field).
        Adjusted,
        /// The PAD value breaks the profile's rule; the field stays empty.
        NotTaken,
        /// The PAD file gives nothing for the field.
        Missing,
        /// The PAD file holds a value the profiles have no place for.
        NoPlace,
    };
    Outcome outcome = Taken;
    /// The profile field's caption ("Company Name"), empty for NoPlace.
    QString field;
    /// The PAD element(s) concerned ("Program_Info/Program_Name").
    QString padField;
    /// What the profile field got (Taken, Adjusted), or what an export wrote.
    QString value;
    /// What the PAD file holds, when that is not `value` itself.
    QString padValue;
    QString note;
};

/// A PAD file turned into profiles, with a line for every field.
struct PadImport
{
    CompanyProfile company;
    /// `name` is the program's name from the PAD file.
    ApplicationProfile application;
    QList<PadReportLine> report;
    /// The language whose descriptions were taken (empty when there are none).
    QString descriptionLanguage;
};

/// What an export writes: the PAD fields by path, and what the user should
/// know about the file (values filled in or changed, rules a value breaks).
struct PadExport
{
    QHash<QString, QString> values;
    QList<PadReportLine> notes;
};

/// The mapping between PAD files and the company and application profiles,
/// kept in one table, and the field rules of PAD 4.0. A value that breaks a
/// profile's input rule (digits only, the length of a field, the choice lists,
/// no blanks in addresses, the characters the data files can hold) is not
/// taken and is reported; nothing is dropped or changed without a line.
namespace PadMapping {

/// The profiles a PAD file describes, with a report line for every profile
/// field a PAD file can fill and one for every other value the file holds.
PadImport fromPad(const PadDocument &document);

/// The outcome's name as the report shows it ("taken", "not taken").
QString outcomeText(PadReportLine::Outcome outcome);
/// A value on one line, cut to `limit` characters ("..." at the end).
QString oneLine(const QString &value, int limit = 70);

/// The PAD 4.0 fields for the profiles. `padUrl` is where the PAD file will be
/// published (Application_XML_File_URL); empty leaves that field empty.
PadExport toPad(const CompanyProfile &company, const ApplicationProfile &application, const QString &padUrl);

/// The application fields an import sets (all but the name); the others (the
/// local paths, the 16-bit values, the notes) are the user's and stay.
QList<QString ApplicationProfile::*> importedApplicationFields();
/// The company fields an import sets (all but the name).
QList<QString CompanyProfile::*> importedCompanyFields();

/// One field of a PAD 4.0 file: its path below XML_DIZ_INFO, the regular
/// expression its value must match and the rule in words.
struct FieldRule
{
    const char *path;
    const char *pattern;
    const char *rule;
};
/// The fields an export writes, in the order of a PAD 4.0 file.
const QList<FieldRule> &fieldRules();

/// A NotTaken line for every value that breaks its PAD 4.0 rule.
QList<PadReportLine> validate(const QHash<QString, QString> &values);

/// The address a PAD file saved as `fileName` gets when it is published beside
/// the application's info page, or empty when there is no such page.
QString padUrlBeside(const QString &applicationUrl, const QString &fileName);

} // namespace PadMapping
