/*
 * Implements the expand command. It checks its options, reads the template from --text or from a
 * file decoded by AnsiText, starts the core and resolves the application and site. It loads the
 * application with the workspace's signals blocked and selects the site's engine. A FixedSiteEntry
 * built from the options is attached to the engine library only while the template is expanded.
 * The result goes to standard output as raw UTF-8 bytes, and a script error fails with the
 * engine's error text.
 */
#include "Command.h"
#include "CoreSession.h"

#include "engines/EngineLibrary.h"
#include "engines/SiteEntrySource.h"
#include "platform/AnsiText.h"
#include "store/ApplicationStore.h"
#include "submission/SiteListEntry.h"

#include <QDir>
#include <QFile>
#include <QSignalBlocker>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

const QString App = QStringLiteral("--app");
const QString Site = QStringLiteral("--site");
const QString Check = QStringLiteral("--check");
const QString New = QStringLiteral("--new");
const QString Update = QStringLiteral("--update");
const QString Category1 = QStringLiteral("--category1");
const QString Category2 = QStringLiteral("--category2");
const QString Text = QStringLiteral("--text");
const QString File = QStringLiteral("--file");

int expand(CommandContext &c)
{
    const Arguments &a = c.arguments;
    if (!a.isSet(App))
        return c.missingOption(App);
    if (!a.isSet(Site))
        return c.missingOption(Site);
    // Conflicting options and a missing template are usage errors, caught before any file is read
    // or the core is started.
    if (a.isSet(New) && a.isSet(Update))
        return c.usageError(Update, QStringLiteral("excludes ") + New);
    if (a.isSet(Text) && a.isSet(File))
        return c.usageError(File, QStringLiteral("excludes ") + Text);
    if (!a.isSet(Text) && !a.isSet(File))
        return c.missingOption(Text + QStringLiteral(" or ") + File);

    // The template: a script file is read as the engine files are, in their
    // 8-bit code page, byte for byte (line ends included).
    QString text;
    // The checks above leave exactly one of --file and --text set, so the else branch always has a
    // --text value to dereference.
    if (const std::optional<QString> path = a.value(File)) {
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) {
            return c.fail(QStringLiteral("%1: cannot open %2: %3")
                              .arg(File, QDir::toNativeSeparators(*path), file.errorString()));
        }
        // The file is opened without QIODevice::Text, so line ends reach the decoder unchanged.
        text = AnsiText::decode(file.readAll());
    } else {
        text = *a.value(Text);
    }

    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    Workspace &workspace = core.workspace;
    const QString app = core.listedApplication(c, App);
    if (app.isEmpty())
        return ExitFailure;
    EngineLibrary &engines = *core.engineLibrary();
    const QString site = core.listedSite(c, Site);
    if (site.isEmpty())
        return ExitFailure;

    // Loaded as the window loads it, with its company; expanding changes no
    // file, so the site list the window would build on the way is left out.
    {
        // The blocker lives only in this block, so the workspace's signals are blocked during the
        // load and unblocked again before the engine is selected.
        const QSignalBlocker quiet(workspace);
        core.applications().LoadApplication(app);
    }
    engines.SelectSite(site);

    // The site list entry being processed, as the options give it.
    const QString submit = a.isSet(Update) ? SiteListEntry::updateText() : SiteListEntry::newText();
    const SiteEntryView entry{site, submit, a.value(Category1).value_or(QString()),
                              a.value(Category2).value_or(QString())};
    // source is a local object, so the library's pointer to it is cleared right after the
    // expansion.
    const FixedSiteEntry source(entry);
    engines.setSiteEntrySource(&source);

    const QString result = engines.ExpandScript(text, a.isSet(Check) ? ExpandMode::Check : ExpandMode::Run);
    // Detached before the error check, so the error return below does not leave the library
    // pointing at the local source.
    engines.setSiteEntrySource(nullptr);
    if (engines.ScriptError())
        return c.fail(QStringLiteral("Script Error! -> [%1]").arg(engines.ScriptErrorText()));
    // Exactly the expanded text, in UTF-8, with no line end added.
    c.out.flush();
    // The text bypasses c.out and is written as raw bytes with fwrite, so the stream's encoding
    // cannot alter it. c.out was flushed just before, so anything already buffered keeps its place
    // ahead of these bytes.
    const QByteArray bytes = result.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return ExitOk;
}

// Registers expand in Command::all() at start-up. --category1, --category2 and --text accept an
// empty value, marked with Option::EmptyAllowed.
const Command::Registration registration{{
    QStringLiteral("expand"),
    QStringLiteral("Expand a template for a site as a submission run does"),
    {QStringLiteral("--app NAME"), QStringLiteral("--site NAME"), QStringLiteral("[--check]"),
     QStringLiteral("[--new|--update]"), QStringLiteral("[--category1 TEXT]"),
     QStringLiteral("[--category2 TEXT]"), QStringLiteral("(--text TEMPLATE | --file PATH)")},
    QStringLiteral(
        "Loads the application and its company, selects the site's engine and expands the template as a "
        "submission run does, for the site list entry the options describe. Prints exactly the result "
        "in UTF-8 with no line end added; a failed expansion prints \"Script Error! -> [NAME]\" and "
        "exits with 1. Changes no file."),
    {
        {App, QStringLiteral("NAME"),
         QStringLiteral("The application, as listed (letter case ignored when no name matches exactly).")},
        {Site, QStringLiteral("NAME"), QStringLiteral("The site, from the all-sites list.")},
        {Check,
         {},
         QStringLiteral("Expand as the script check does: the categories are the engine's first ones.")},
        {New, {}, QStringLiteral("Submit the entry as new (the default).")},
        {Update, {}, QStringLiteral("Submit the entry as an update.")},
        {Category1, QStringLiteral("TEXT"), QStringLiteral("The entry's first category, as shown."),
         Option::EmptyAllowed},
        {Category2, QStringLiteral("TEXT"), QStringLiteral("The entry's second category, as shown."),
         Option::EmptyAllowed},
        {Text, QStringLiteral("TEMPLATE"), QStringLiteral("The template itself."), Option::EmptyAllowed},
        {File, QStringLiteral("PATH"),
         QStringLiteral("Read the template from a file, byte for byte in the engine files' code page "
                        "(Windows-1252).")},
    },
    expand,
}};

} // namespace
