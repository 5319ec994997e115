/*
 * Implements pad-import. The importer first prepares a plan from the PAD file and the optional
 * --app name, and applies it only when the plan does not overwrite a listed application without
 * --replace. After applying, it prints a summary line naming the application, its company when the
 * plan has one, and the source file. One tab-separated line per report entry follows.
 */
#include "Command.h"
#include "CoreSession.h"

#include "pad/PadImporter.h"

#include <QDir>
#include <QTextStream>

namespace {

const QString App = QStringLiteral("--app");
const QString Replace = QStringLiteral("--replace");

int padImport(CommandContext &c)
{
    const QString file = c.operands.first();
    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    PadImporter importer(core.tree(), core.workspace);
    // An absent --app is passed as an empty name, and the importer then picks the name.
    const PadImporter::Plan plan = importer.prepare(file, c.arguments.value(App).value_or(QString()));
    // The refusal comes before apply, so a name clash without --replace applies nothing of the
    // plan.
    if (!plan.replaces.isEmpty() && !c.arguments.isSet(Replace)) {
        return c.fail(
            QStringLiteral("an application named %1 is listed; give %2 to overwrite it, or %3 to name "
                           "the new one")
                .arg(plan.replaces, Replace, App));
    }
    importer.apply(plan);

    // Builds for example "Replaced application Tool, listed company Maker, from /pads/tool.xml";
    // the company part is left out when the plan names no company.
    c.out << QStringLiteral("%1 application %2")
                 .arg(plan.replaces.isEmpty() ? QStringLiteral("New") : QStringLiteral("Replaced"),
                      plan.applicationName);
    if (!plan.companyName.isEmpty())
        c.out << QStringLiteral(", %1 company %2")
                     .arg(plan.newCompany ? QStringLiteral("new") : QStringLiteral("listed"),
                          plan.companyName);
    c.out << QStringLiteral(", from %1\n").arg(QDir::toNativeSeparators(file));
    for (const PadReportLine &line : plan.import.report) {
        // Six columns in a fixed order: outcome, field, PAD element, value, PAD value and note.
        // Both values are collapsed to one line so that a multi-line value cannot split the row.
        c.out << QStringList{PadMapping::outcomeText(line.outcome),
                             line.field,
                             line.padField,
                             PadMapping::oneLine(line.value),
                             PadMapping::oneLine(line.padValue),
                             line.note}
                     .join(QLatin1Char('\t'))
              << '\n';
    }
    return ExitOk;
}

const Command::Registration registration{{
    QStringLiteral("pad-import"),
    QStringLiteral("Create an application (and its company) from a PAD file"),
    {QStringLiteral("FILE"), QStringLiteral("[--app NAME]"), QStringLiteral("[--replace]")},
    QStringLiteral(
        "Reads the PAD file (PAD 3 or 4, at most 1 MB, no document type or entities) and creates an "
        "application of its program name with the fields the profiles have a place for, and the company "
        "when no company of its name is listed (a listed company keeps its profile). Prints a line for "
        "the application and one per field, separated by tabs: outcome (taken, adjusted, not taken, "
        "missing, no place), field, PAD element, value taken, the PAD file's value where it differs, and "
        "note. A value that breaks the field's rule is "
        "not taken. A file that cannot be imported changes nothing."),
    {{App, QStringLiteral("NAME"),
      QStringLiteral("The application's name, in place of the PAD's program name.")},
     {Replace,
      {},
      QStringLiteral("Overwrite the listed application of that name (its local paths and notes stay).")}},
    padImport,
    {QStringLiteral("FILE")},
}};

} // namespace
