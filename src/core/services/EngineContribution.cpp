/*
 * Gathers what a contributed engine mail carries: the engine's files found by site name, their
 * bytes, and the sender and subject taken from the company profile. engineFiles() fixes the
 * attachment order and keeps only files that exist. attachments() reads each one in that order and
 * passes only the leading settings file through withoutPasswords(). mail() packs the result with
 * the sender, recipient and subject into a Mail. The tree is held by reference, so it must outlive
 * the object.
 */
#include "EngineContribution.h"

#include "platform/AnsiText.h"
#include "platform/DataFiles.h"
#include "platform/FileError.h"
#include "store/CompanyProfile.h"
#include "store/DataTree.h"

#include <QFileInfo>

EngineContribution::EngineContribution(const DataTree &tree) : m_tree(tree) {}

QStringList EngineContribution::engineFiles(const QString &site) const
{
    const QString sites = m_tree.sitesDirectory() + site;
    const QString cat = m_tree.categoriesDirectory() + site;
    const QStringList candidates = {
        sites + QStringLiteral(".ini"),
        cat + QStringLiteral(" Cat1.cat"),
        cat + QStringLiteral(" Cat2.cat"),
        sites + QStringLiteral(" HTTP_NEW.scp"),
        sites + QStringLiteral(" HTTP_UPDATE.scp"),
        sites + QStringLiteral(" FTP_NEW.scp"),
        sites + QStringLiteral(" EMAIL_NEW.scp"),
        sites + QStringLiteral(" EMAIL_UPDATE.scp"),
    };
    QStringList found;
    // Each candidate is checked with DataFiles::exists and its resolved path is kept in its place,
    // so the list holds only existing files in the order above, and may be empty.
    for (const QString &file : candidates) {
        if (DataFiles::exists(file))
            found.append(DataFiles::resolve(file));
    }
    return found;
}

QList<QPair<QString, QByteArray>> EngineContribution::attachments(const QString &site,
                                                                  const QString &simtelPassword) const
{
    QList<QPair<QString, QByteArray>> result;
    const QStringList files = engineFiles(site);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const std::optional<QByteArray> bytes = DataFiles::read(files.at(i));
        if (!bytes)
            throw FileError::cannotOpen(files.at(i));
        // Only an .ini file at index 0 is scrubbed; engineFiles() lists the settings file first,
        // so when it is missing the first entry is a .cat or .scp file and nothing is scrubbed.
        const bool settingsFile = files.at(i).endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive) && i == 0;
        result.append({QFileInfo(files.at(i)).fileName(),
                       settingsFile ? withoutPasswords(*bytes, simtelPassword) : *bytes});
    }
    return result;
}

// Works line by line on the raw bytes, so the file's encoding and line endings survive: a trailing
// CR is set aside and put back, and comment lines, section lines and lines without '=' stay as
// they are. A matching line keeps everything up to and including '=', so "LOGIN_PASSWORD = abc\r"
// becomes "LOGIN_PASSWORD =\r". Splitting on '\n' and joining again keeps a final newline, because
// the split yields an empty last element.
QByteArray EngineContribution::withoutPasswords(const QByteArray &settings, const QString &alsoHidden)
{
    // The extra value is compared as AnsiText bytes with the trimmed value, so only an exact
    // match, case included, is hidden; an empty one hides nothing.
    const QByteArray hidden = AnsiText::encode(alsoHidden);
    QList<QByteArray> lines = settings.split('\n');
    for (QByteArray &line : lines) {
        const bool cr = line.endsWith('\r');
        const QByteArray text = cr ? line.chopped(1) : line;
        const qsizetype equals = text.indexOf('=');
        if (equals < 0 || text.trimmed().startsWith(';') || text.trimmed().startsWith('['))
            continue;
        const QByteArray key = text.left(equals).trimmed();
        const QByteArray value = text.mid(equals + 1).trimmed();
        const bool isPassword = key.compare("LOGIN_PASSWORD", Qt::CaseInsensitive) == 0;
        if (isPassword || (!hidden.isEmpty() && value == hidden))
            line = text.left(equals + 1) + (cr ? "\r" : "");
    }
    return lines.join('\n');
}

bool EngineContribution::contactComplete(const CompanyProfile &company)
{
    // Any '@' in the address is enough, and the name only has to be non-empty.
    return !company.CONTACT.isEmpty() && company.CEMAIL.contains(QLatin1Char('@'));
}

QString EngineContribution::subject(const QString &site)
{
    return QStringLiteral("New Site Submission for: ") + site;
}

EngineContribution::Mail EngineContribution::mail(const QString &site, const CompanyProfile &company,
                                                  const QString &mailbox, const QString &simtelPassword) const
{
    Mail m;
    // Only the sender and the subject are cut to 255 characters; the body is the uncut subject
    // text. The attachments are read last, and a FileError from them leaves no Mail.
    m.fromAddress = company.CEMAIL.left(255);
    m.fromName = company.CONTACT.left(255);
    m.recipient = mailbox;
    m.recipientName = recipientName();
    m.subject = subject(site).left(255);
    m.body = subject(site);
    m.attachments = attachments(site, simtelPassword);
    return m;
}
