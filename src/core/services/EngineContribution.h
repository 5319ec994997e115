#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct CompanyProfile;
class DataTree;

/// What a contributed engine mail carries. The engine's files are found by
/// its site name in the sites and `cat` directories and attached in a fixed
/// order, each only when it exists. The settings file goes as a copy whose
/// login password is emptied (and any value equal to the Simtel password): a
/// user's upload password never leaves the machine in a contribution.
class EngineContribution
{
public:
    explicit EngineContribution(const DataTree &tree);

    /// The engine's files in the order they are attached, those that exist.
    QStringList engineFiles(const QString &site) const;
    /// The attachments: file name and bytes, the settings file without passwords.
    /// Throws FileError when a file exists but cannot be read.
    QList<QPair<QString, QByteArray>> attachments(const QString &site, const QString &simtelPassword) const;
    /// An engine settings file's bytes with every LOGIN_PASSWORD value emptied,
    /// and every value equal to `alsoHidden` (when not empty).
    static QByteArray withoutPasswords(const QByteArray &settings, const QString &alsoHidden);

    /// The company's contact can send: a name and an address with "@".
    static bool contactComplete(const CompanyProfile &company);
    /// "New Site Submission for: " + site.
    static QString subject(const QString &site);

    /// The contribution mail to the maker.
    struct Mail
    {
        QString fromAddress;
        QString fromName;
        QString recipient;
        QString recipientName;
        QString subject;
        QString body;
        QList<QPair<QString, QByteArray>> attachments;
    };
    /// The mail for `site` from the company's contact to `mailbox`: subject,
    /// sender name and address each cut to 255 characters. Throws FileError
    /// when an engine file exists but cannot be read.
    Mail mail(const QString &site, const CompanyProfile &company, const QString &mailbox,
              const QString &simtelPassword) const;
    /// "Sendora Engine Submissions"
    static QString recipientName() { return QStringLiteral("Sendora Engine Submissions"); }

private:
    const DataTree &m_tree;
};
