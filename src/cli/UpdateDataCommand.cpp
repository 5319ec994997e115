/*
 * Runs the update-data command. It starts a core session on the data root and reads the service
 * addresses and settings, then asks for confirmation unless --yes is given. It sets up a
 * DataFileUpdate with the address, keys, timeout, size limit and proxy, and runs it until it
 * finishes. Status lines go to standard output as they arrive, with the repeated "Received"
 * figures folded into one line. The outcome sets the exit status: Installed gives ExitOk, while
 * Cancelled and Failed end through c.fail with the update's error message.
 */
#include "Command.h"
#include "CoreSession.h"

#include "RunUntil.h"
#include "platform/CredentialStore.h"
#include "platform/FileError.h"
#include "platform/VisibleText.h"
#include "services/DataFileUpdate.h"
#include "services/ServiceAddresses.h"
#include "store/DataTree.h"
#include "store/SettingsStore.h"

#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

// The option that skips the question; the registration below also uses it as the option's name.
const QString Yes = QStringLiteral("--yes");

// Asks on standard error and reads one line from standard input. Only "y" or "yes", trimmed and in
// any letter case, counts as consent, so an empty answer declines.
bool confirmed(CommandContext &c, const QString &dataRoot, const QString &address)
{
    // Without a terminal there is nobody to answer.
    if (!isatty(fileno(stdin)))
        return false;
    c.err << "Replace the engine data of " << dataRoot << " with the files of " << address << "? [y/N] "
          << Qt::flush;
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

int updateData(CommandContext &c)
{
    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    ServiceAddresses addresses;
    KeychainCredentialStore credentials;
    SettingsStore settingsStore(core.tree().settingsFile(), credentials);
    // A FileError while reading the settings file ends the command through c.fail, before anything
    // is asked or downloaded.
    try {
        addresses = ServiceAddresses::read(core.tree().settingsFile());
        settingsStore.LoadSettings(core.workspace.settings);
    } catch (const FileError &e) {
        return c.fail(e.message());
    }
    // The question names the UPDATEURL read from the settings, which is the same address handed to
    // the update below.
    if (!c.arguments.isSet(Yes) && !confirmed(c, c.dataRoot, addresses.UPDATEURL))
        return c.fail(QStringLiteral("not confirmed; nothing was changed (--yes updates without asking)"));

    DataFileUpdate update(core.tree());
    update.setAddress(addresses.UPDATEURL);
    update.setUpdateKeys(addresses.UPDATEKEY);
    const ProgramSettings &settings = core.workspace.settings;
    update.httpClient().setTimeOut(settings.HTTPTimeOut);
    update.setMaxBytes(settings.UPDATEMAXBYTES);
    // useProxyOf fills portProblem when it has a message. That message and any password notice are
    // only reported on standard error; neither stops the update.
    QString portProblem;
    const PasswordNotice notice = update.useProxyOf(core.workspace.settings, settingsStore, &portProblem);
    if (!portProblem.isEmpty())
        c.err << portProblem << Qt::endl;
    if (notice)
        c.err << notice.message() << Qt::endl;

    // The download's "Received" figures share one line: rewritten in place on
    // a terminal, only the last one otherwise.
    const bool terminal = isatty(fileno(stdout)) != 0;
    QString received;
    // The handler keeps the latest "Received" text in received, and any other status first closes
    // that pending line. On a terminal an empty text plus a newline ends the line that was
    // rewritten with carriage returns; elsewhere the kept figure is printed once. For example,
    // three "Received" statuses followed by "Unpacking" print only the third figure and then
    // "Unpacking" when output is not a terminal.
    QObject::connect(&update, &DataFileUpdate::statusChanged, &update, [&](const QString &shown) {
        // A status may name an archive's member.
        const QString text = VisibleText::of(shown);
        if (text.startsWith(QLatin1String("Received "))) {
            received = text;
            if (terminal)
                c.out << '\r' << text << Qt::flush;
            return;
        }
        if (!received.isEmpty()) {
            c.out << (terminal ? QString() : received) << '\n';
            received.clear();
        }
        c.out << text << Qt::endl;
    });
    // runUntil calls update.Run() and waits for the finished signal, which yields the outcome it
    // carries.
    switch (runUntil(update, &DataFileUpdate::finished, [&] { update.Run(); })) {
    case DataFileUpdate::Outcome::Installed:
        return ExitOk;
    case DataFileUpdate::Outcome::Cancelled:
    case DataFileUpdate::Outcome::Failed:
        break;
    }
    // After a failure a "Received" line may still be pending, so it is closed the same way as in
    // the handler before the error is reported.
    if (!received.isEmpty())
        c.out << (terminal ? QString() : received) << Qt::endl;
    return c.fail(update.errorMessage());
}

// Registers update-data with its usage, its help text and the single --yes option, with updateData
// as the handler.
const Command::Registration registration{{
    QStringLiteral("update-data"),
    QStringLiteral("Download the maker's engines and install them over the engine data"),
    {QStringLiteral("[--yes]")},
    QStringLiteral(
        "Runs the data file update without the window: downloads the engine archive (UPDATEURL of the "
        "settings, or the address the program was built with) and its signature (the same address with "
        "\".sig\" after it) through the proxy of the settings and its login, checks the signature against "
        "the update keys (UPDATEKEY), unpacks the archive into sites/updates and puts its files in place: "
        "Sites.dat first, names holding \".cat\" into cat, the rest into sites. Prints each step. Exits with "
        "1 when the download, the signature or the archive fails, or a file cannot be put in place; the "
        "engine data is left as it was then. Asks before it starts unless --yes is given."),
    {
        {Yes, {}, QStringLiteral("Update without asking.")},
    },
    updateData,
}};

} // namespace
