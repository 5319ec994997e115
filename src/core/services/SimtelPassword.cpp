/*
 * Keeps the one Simtel upload password and mirrors it between memory, the two Simtel engine files
 * and the session's site list. ReadFromFiles() loads it, and WriteToFiles() writes it back into
 * those files that exist. RunStarting() writes it before dialogNeeded() looks for Simtel rows
 * marked to post. UnmarkSimtelRows() can take those rows out of the run and has the run
 * re-verified. requestMail() builds the mail that asks Simtel for upload instructions.
 */
#include "SimtelPassword.h"

#include "engines/SiteEngine.h"
#include "platform/DataFiles.h"
#include "platform/IniFile.h"
#include "store/DataTree.h"
#include "submission/SubmissionSession.h"

namespace {

const QString Section = QStringLiteral("SETTINGS");
const QString Key = QStringLiteral("LOGIN_PASSWORD");
const QString Yes = QStringLiteral("Y");
const QString No = QStringLiteral("N");

} // namespace

SimtelPassword::SimtelPassword(const DataTree &tree, SubmissionSession &session)
    : m_tree(tree), m_session(session)
{
}

QStringList SimtelPassword::siteNames()
{
    return {QStringLiteral("Simtel"), QStringLiteral("Simtel 16bit")};
}

bool SimtelPassword::isSimtelSite(const QString &site)
{
    return siteNames().contains(site);
}

QStringList SimtelPassword::engineFiles() const
{
    const QString sites = m_tree.sitesDirectory();
    return {sites + QStringLiteral("simtel.ini"), sites + QStringLiteral("Simtel 16bit.ini")};
}

void SimtelPassword::ReadFromFiles()
{
    // The first file with a non-empty value wins; when neither has one, the held password stays as
    // it was.
    for (const QString &file : engineFiles()) {
        const QString found = IniFile(file).readString(Section, Key);
        if (!found.isEmpty()) {
            m_password = found;
            return;
        }
    }
}

void SimtelPassword::WriteToFiles() const
{
    for (const QString &file : engineFiles()) {
        if (!DataFiles::exists(file))
            continue;
        IniFile ini(file);
        // A file already holding the same value is not rewritten. A missing key is written even
        // when the password is empty, so each existing file ends up with the key.
        if (ini.hasKey(Section, Key) && ini.readString(Section, Key) == m_password)
            continue;
        ini.writeString(Section, Key, m_password);
        ini.save();
    }
}

bool SimtelPassword::dialogNeeded() const
{
    if (!m_password.isEmpty())
        return false;
    for (const SiteListEntry &entry : m_session.siteList.entries()) {
        // Only the exact mark "Y" counts; any other value in P does not call for the dialog.
        if (isSimtelSite(entry.Site) && entry.P == Yes)
            return true;
    }
    return false;
}

int SimtelPassword::UnmarkSimtelRows()
{
    SiteList &list = m_session.siteList;
    int changed = 0;
    for (int row = 0; row < list.count(); ++row) {
        // Entries come back as copies, so the changed one is stored with setEntry(). The list is
        // flagged changed and the run re-verified only when at least one row changed.
        SiteListEntry entry = list.at(row);
        if (!isSimtelSite(entry.Site) || entry.P != Yes)
            continue;
        entry.P = No;
        list.setEntry(row, entry);
        ++changed;
    }
    if (changed > 0) {
        list.setChanged(true);
        m_session.run.VerifyRun();
    }
    return changed;
}

void SimtelPassword::EngineChanged(SiteEngine &engine) const
{
    // Matched by the engine's name against the two site names, not by its file name.
    if (isSimtelSite(engine.Name))
        engine.LOGIN_PASSWORD = m_password;
}

bool SimtelPassword::RunStarting()
{
    // The write comes first so that the engine files carry the held password before the run's own
    // checks.
    WriteToFiles();
    return dialogNeeded();
}

SimtelPassword::RequestMail SimtelPassword::requestMail(const QString &fullName, const QString &replyTo,
                                                        const QString &application,
                                                        const QString &description, const QString &mailbox,
                                                        const QString &mailer)
{
    RequestMail mail;
    mail.fromAddress = replyTo;
    mail.fromName = fullName;
    mail.recipient = mailbox;
    mail.subject = QStringLiteral("Simtel Upload Request - ") + application;
    QString text = description;
    // The description's line endings are made uniform: CR LF becomes LF, then each lone CR becomes
    // LF, and the lines are joined with CR LF, so "a\rb\r\nc" becomes "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = {
        QStringLiteral("Application Name: ") + application,
        QString(),
        text.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")),
        QString(),
        QStringLiteral("Request for upload instructions by:"),
        fullName,
        replyTo,
        QString(),
        QStringLiteral("This Sendora user has indicated that he/she is"),
        QStringLiteral("the author or the author's authorized agent."),
        QString(),
        QString(),
        QStringLiteral("=="),
        QStringLiteral("Request processed through Sendora"),
    };
    // The body has no CR LF after its last line, and the two empty strings before "==" give two
    // blank lines.
    mail.body = lines.join(QStringLiteral("\r\n"));
    mail.headerLines = {QStringLiteral("Reply-To: ") + replyTo, QStringLiteral("X-Mailer: ") + mailer};
    return mail;
}
