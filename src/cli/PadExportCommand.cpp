/*
 * Implements pad-export. Once the session starts and the --app name resolves to a listed
 * application, that application is loaded into the workspace with the workspace's signals blocked.
 * Its company and application profiles are then turned into a PAD document. With --output the
 * writer saves the file itself; otherwise a file name beside the info page is derived and the
 * document's bytes go raw to standard output. The export's notes are printed on standard error
 * afterwards, and the command succeeds whatever they say.
 */
#include "Command.h"
#include "CoreSession.h"

#include "pad/PadWriter.h"
#include "store/ApplicationStore.h"

#include <QSignalBlocker>
#include <QTextStream>

#include <cstdio>

namespace {

const QString App = QStringLiteral("--app");
const QString Output = QStringLiteral("--output");

int padExport(CommandContext &c)
{
    if (!c.arguments.isSet(App))
        return c.missingOption(App);
    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    const QString app = core.listedApplication(c, App);
    if (app.isEmpty())
        return ExitFailure;
    // Loaded with its company as the window loads it; an export changes no
    // file of the tree, so the site list is left out.
    {
        // The blocking lasts only for this scope: the workspace emits no signal while the
        // application loads, and emits again once the blocker is destroyed.
        const QSignalBlocker quiet(core.workspace);
        core.applications().LoadApplication(app);
    }
    const CompanyProfile &company = core.workspace.company;
    const ApplicationProfile &application = core.workspace.application;

    PadExport result;
    if (const std::optional<QString> path = c.arguments.value(Output)) {
        result = PadWriter::exportFile(company, application, *path);
    } else {
        // The PAD file's own name, used for its address beside APPURL: a CHAR8 of "demo" gives
        // "demo.xml", and an empty CHAR8 gives "pad.xml".
        const QString name = (application.CHAR8.isEmpty() ? QStringLiteral("pad") : application.CHAR8) +
                             QStringLiteral(".xml");
        result = PadMapping::toPad(company, application, PadMapping::padUrlBeside(application.APPURL, name));
        // Whatever the text stream still buffers goes out before the raw bytes, so the two cannot
        // come out of order on standard output.
        c.out.flush();
        const QByteArray bytes = PadWriter::document(result);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    }
    // What the user should check, on standard error so the file can be piped.
    for (const PadReportLine &note : std::as_const(result.notes)) {
        // Each note reads "PROGRAM pad-export: ELEMENT: "VALUE": NOTE", with the value made one
        // line; the quoted value and its colon are dropped when the note carries no value.
        c.err << ProgramName << ' ' << c.command.name << ": " << note.padField << ": "
              << (note.value.isEmpty()
                      ? QString()
                      : QLatin1Char('"') + PadMapping::oneLine(note.value) + QStringLiteral("\": "))
              << note.note << '\n';
    }
    return ExitOk;
}

const Command::Registration registration{{
    QStringLiteral("pad-export"),
    QStringLiteral("Write a PAD 4.0 file of an application and its company"),
    {QStringLiteral("--app NAME"), QStringLiteral("[-o FILE]")},
    QStringLiteral(
        "Loads the application and its company and writes a PAD 4.0 file (UTF-8) of them to FILE, or to "
        "standard output. Fields a PAD file needs that the profiles do not hold are filled in (the "
        "language, the release status); the file's own address is taken to lie beside the application's "
        "info page. Every value filled in, and every value that breaks its PAD rule, is named on "
        "standard error as \"sendora-cli pad-export: ELEMENT: \"VALUE\": NOTE\"; the file is written "
        "all the same."),
    {{App, QStringLiteral("NAME"),
      QStringLiteral("The application, as listed (letter case ignored when no name matches exactly).")},
     {Output, QStringLiteral("FILE"), QStringLiteral("Write the PAD file to FILE (replaced whole)."),
      Option::EmptyRefused, QStringLiteral("-o")}},
    padExport,
}};

} // namespace
