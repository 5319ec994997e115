#include "Command.h"
#include "CoreSession.h"

#include "engines/EngineBuilder.h"
#include "engines/SiteEntrySource.h"
#include "platform/AnsiText.h"
#include "store/ApplicationStore.h"
#include "submission/SiteListEntry.h"

#include <QFile>
#include <QSignalBlocker>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

const char *const Usage =
    "Usage: sendora-cli [--data-root DIR] expand --app NAME --site NAME [--check] [--new|--update]\n"
    "       [--category1 TEXT] [--category2 TEXT] (--text TEMPLATE | --file PATH)\n";

struct Options
{
    QString app;
    QString site;
    bool check = false;
    std::optional<QString> submit;
    std::optional<QString> category1;
    std::optional<QString> category2;
    std::optional<QString> text;
    std::optional<QString> file;
};

/// Reads the options; an empty result with `problem` set on a usage error.
std::optional<Options> parse(QStringList args, QString &problem)
{
    Options o;
    const auto value = [&](const QString &option, std::optional<QString> &target) {
        if (args.isEmpty()) {
            problem = option + QStringLiteral(" needs a value");
            return false;
        }
        if (target) {
            problem = option + QStringLiteral(" given twice");
            return false;
        }
        target = args.takeFirst();
        return true;
    };
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        std::optional<QString> text;
        if (option == QLatin1String("--app") || option == QLatin1String("--site")) {
            if (!value(option, text))
                return std::nullopt;
            (option == QLatin1String("--app") ? o.app : o.site) = *text;
        } else if (option == QLatin1String("--check")) {
            o.check = true;
        } else if (option == QLatin1String("--new") || option == QLatin1String("--update")) {
            const QString submit =
                option == QLatin1String("--new") ? QStringLiteral("New") : QStringLiteral("Update");
            if (o.submit && *o.submit != submit) {
                problem = QStringLiteral("--new and --update exclude each other");
                return std::nullopt;
            }
            o.submit = submit;
        } else if (option == QLatin1String("--category1")) {
            if (!value(option, o.category1))
                return std::nullopt;
        } else if (option == QLatin1String("--category2")) {
            if (!value(option, o.category2))
                return std::nullopt;
        } else if (option == QLatin1String("--text")) {
            if (!value(option, o.text))
                return std::nullopt;
        } else if (option == QLatin1String("--file")) {
            if (!value(option, o.file))
                return std::nullopt;
        } else {
            problem = QStringLiteral("unexpected argument ") + option;
            return std::nullopt;
        }
    }
    if (o.app.isEmpty() || o.site.isEmpty())
        problem = QStringLiteral("--app NAME and --site NAME are required");
    else if (o.text.has_value() == o.file.has_value())
        problem = QStringLiteral("give the template with either --text or --file");
    if (!problem.isEmpty())
        return std::nullopt;
    return o;
}

int expand(CommandContext &c)
{
    QString problem;
    const std::optional<Options> options = parse(c.arguments, problem);
    if (!options) {
        c.err << "sendora-cli expand: " << problem << '\n' << Usage;
        return ExitUsage;
    }

    // The template: a script file is read as the engine files are, in their
    // 8-bit code page, byte for byte (line ends included).
    QString text;
    if (options->text) {
        text = *options->text;
    } else {
        QFile file(*options->file);
        if (!file.open(QIODevice::ReadOnly)) {
            c.err << "Cannot open file " << *options->file << '\n';
            return ExitFailure;
        }
        text = AnsiText::decode(file.readAll());
    }

    CoreSession core(c.dataRoot);
    if (!core.start(c.err))
        return ExitFailure;
    Workspace &workspace = core.workspace;
    TGWide &global = core.global;
    const QString app = listedName(workspace.applicationList, options->app);
    if (app.isEmpty()) {
        c.err << "sendora-cli expand: no application named " << options->app << '\n';
        return ExitFailure;
    }
    TEngBuild &engines = *global.engineBuilder();
    const QString site = listedName(engines.allSites(), options->site);
    if (site.isEmpty()) {
        c.err << "sendora-cli expand: no site named " << options->site << '\n';
        return ExitFailure;
    }

    // Loaded as the window loads it, with its company; expanding changes no
    // file, so the site list the window would build on the way is left out.
    {
        const QSignalBlocker quiet(workspace);
        ApplicationStore(global).LoadApplication(app);
    }
    engines.SelectSite(site);

    // The site list entry being processed, as the options give it.
    const SiteEntryView entry{site, options->submit.value_or(SiteListEntry::newText()),
                              options->category1.value_or(QString()), options->category2.value_or(QString())};
    const FixedSiteEntry source(entry);
    engines.setSiteEntrySource(&source);

    const QString result = engines.ExpandScript(text, options->check ? ExpandMode::Check : ExpandMode::Run);
    engines.setSiteEntrySource(nullptr);
    if (engines.ScriptError()) {
        c.err << "Script Error! -> [" << engines.ScriptErrorText() << "]\n";
        return ExitFailure;
    }
    // Exactly the expanded text, in UTF-8, with no line end added.
    c.out.flush();
    const QByteArray bytes = result.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return ExitOk;
}

const Command::Registration registration{
    {QStringLiteral("expand"),
     QStringLiteral("expand --app NAME --site NAME [--check] [--new|--update] [--category1 TEXT] "
                    "[--category2 TEXT] (--text TEMPLATE | --file PATH)  Expand a template for a site"),
     expand}};

} // namespace
