/*
 * Runs the File menu's PAD import and export as a chain of dialogs around PadImporter and
 * PadWriter. Import picks a file, has the importer prepare a plan under a wait cursor, asks before
 * replacing a listed application, offers to save changed records, applies the plan and shows the
 * report with the text from summaryOf. Export needs an application name, proposes a file name,
 * writes the file and reports the writer's notes. A cancelled question or a guarded step that
 * returns false ends the action with no further dialog.
 */
#include "PadFileActions.h"

#include "PadReportDialog.h"
#include "shell/Dialogs.h"

#include "pad/PadImporter.h"
#include "pad/PadWriter.h"
#include "shell/WindowQuestions.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "shell/CloseQuery.h"

#include <QDir>

namespace {

const QString PadFilter = QStringLiteral("PAD Files|*.XML");

// Builds the import summary in three parts: which application the plan created or replaced, what
// became of its company, and the field counts. Example: three Taken, one Adjusted, two NotTaken
// and one Missing line give "4 fields were taken, 2 could not be taken."; Missing and NoPlace
// lines count in neither number.
QString summaryOf(const PadImporter::Plan &plan)
{
    QString text =
        plan.replaces.isEmpty()
            ? QStringLiteral("The PAD file was imported as the new application %1").arg(plan.applicationName)
            : QStringLiteral("The PAD file replaced the fields of the application %1").arg(plan.replaces);
    if (plan.companyName.isEmpty())
        text += QStringLiteral(", without a company: the PAD file names none.");
    else if (plan.newCompany)
        text += QStringLiteral(", with the new company %1.").arg(plan.companyName);
    else
        text += QStringLiteral(", with the listed company %1, whose profile is kept as it was.")
                    .arg(plan.companyName);
    int taken = 0;
    int notTaken = 0;
    for (const PadReportLine &line : plan.import.report) {
        // Each comparison adds 1 when true and 0 when false.
        taken += line.outcome == PadReportLine::Taken || line.outcome == PadReportLine::Adjusted;
        notTaken += line.outcome == PadReportLine::NotTaken;
    }
    text += QStringLiteral("\n%1 fields were taken, %2 could not be taken.").arg(taken).arg(notTaken);
    return text;
}

} // namespace

namespace PadFileActions {

void importPadFile(AppContext &global, QWidget *parent)
{
    const QString path = Dialogs::ShowOpenFileDialog(parent, QStringLiteral("Import PAD File"), PadFilter,
                                                     QStringLiteral("XML"));
    if (path.isEmpty())
        return;
    PadImporter importer(global.tree(), global.workspace());
    PadImporter::Plan plan;
    // Preparing comes before any question, because the plan names the listed application that the
    // replace question asks about.
    if (!Dialogs::GuardedWithWaitCursor([&] { plan = importer.prepare(path); }))
        return;
    // A plan with an empty replaces field creates a new application, and no question is asked.
    if (!plan.replaces.isEmpty() &&
        Dialogs::ShowMessageBox(
            Dialogs::MessageKind::Confirmation,
            QStringLiteral("An application named %1 is listed already. Replace its fields "
                           "with those of the PAD file? Its local paths and notes stay.")
                .arg(plan.replaces),
            Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;

    // The imported application replaces the one shown: its changes are offered for saving first.
    if (!CloseQuery::SaveChangedRecords(global, WindowQuestions::instance()))
        return;

    // The plan is applied only after the user has had the chance to save the records it replaces.
    if (!Dialogs::GuardedWithWaitCursor([&] { importer.apply(plan); }))
        return;
    // The report is modal and lives on the stack; it is gone once the user closes it.
    PadReportDialog report(PadReportDialog::Kind::Import, summaryOf(plan), plan.import.report, parent);
    report.exec();
}

void exportPadFile(AppContext &global, QWidget *parent)
{
    const Workspace &workspace = global.workspace();
    // Without an application name there is nothing to export, and no file dialog opens.
    if (workspace.application.name.isEmpty()) {
        Dialogs::ShowMessageBox(
            Dialogs::MessageKind::Error,
            QStringLiteral("You have not entered or selected an application yet. Please do so now!"));
        return;
    }
    // The proposed file name is CHAR8 when it is set, and the application name otherwise, with
    // ".xml" added.
    const QString stem =
        workspace.application.CHAR8.isEmpty() ? workspace.application.name : workspace.application.CHAR8;
    const QString path = Dialogs::ShowSaveFileDialog(parent, QStringLiteral("Export PAD File"), PadFilter,
                                                     QStringLiteral("xml"), stem + QStringLiteral(".xml"));
    if (path.isEmpty())
        return;
    PadExport result;
    if (!Dialogs::GuardedWithWaitCursor(
            [&] { result = PadWriter::exportFile(workspace.company, workspace.application, path); }))
        return;
    const QString summary =
        QStringLiteral("The PAD file of %1 was written to %2.\nCheck the fields below before you publish it.")
            .arg(workspace.application.name, QDir::toNativeSeparators(path));
    PadReportDialog report(PadReportDialog::Kind::Export, summary, result.notes, parent);
    report.exec();
}

} // namespace PadFileActions
