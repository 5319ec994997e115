#pragma once

#include <QString>
#include <QStringList>

struct SiteEngine;
class DataTree;
class SubmissionSession;

/// The Simtel upload password: held once while the program runs and mirrored
/// into the login password (`LOGIN_PASSWORD`) of the two Simtel engines,
/// "simtel.ini" and "Simtel 16bit.ini". It is read at the first display,
/// written at the start of each run, when the user accepts a password and at
/// the close (so an update that replaced the engine files loses nothing). A
/// run that posts to Simtel without a password asks for one
/// (`SimtelPasswordDialog`); until one is known the Simtel rows are taken out of
/// the run.
///
/// The password is written only into engine files that exist: a missing
/// engine is not created with nothing but a password in it.
class SimtelPassword
{
public:
    SimtelPassword(const DataTree &tree, SubmissionSession &session);

    /// The password held; empty while none is known.
    const QString &password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }

    /// The two site names whose rows and engines share the password.
    static QStringList siteNames();
    static bool isSimtelSite(const QString &site);
    /// The two engine files in the sites directory.
    QStringList engineFiles() const;

    /// At the first display: the password of "simtel.ini", else of
    /// "Simtel 16bit.ini", when either holds one.
    void ReadFromFiles();
    /// Writes the held password (also an empty one) into both files.
    /// Throws FileError when a file cannot be written.
    void WriteToFiles() const;

    /// Whether a run about to start needs the password dialog: no password
    /// and a Simtel row marked to post.
    bool dialogNeeded() const;
    /// Sets every Simtel row marked "Y" to "N"; the to-post count follows.
    /// Returns how many rows changed.
    int UnmarkSimtelRows();

    /// The Site Builder's engine change: a Simtel engine takes the password.
    void EngineChanged(SiteEngine &engine) const;

    /// The start-of-run step before the run's own checks: writes the password
    /// to both files; says whether the dialog must be shown.
    bool RunStarting();

    /// The request mail to Simtel's upload-information mailbox.
    struct RequestMail
    {
        /// The sender: the reply-to address, with the full name.
        QString fromAddress;
        QString fromName;
        QString recipient;
        QString subject;
        /// Lines divided by CR LF.
        QString body;
        /// "Reply-To: ..." and "X-Mailer: ..."
        QStringList headerLines;
    };
    /// The mail for these dialog fields; `mailer` is the main window's title.
    static RequestMail requestMail(const QString &fullName, const QString &replyTo,
                                   const QString &application, const QString &description,
                                   const QString &mailbox, const QString &mailer);

private:
    const DataTree &m_tree;
    SubmissionSession &m_session;
    QString m_password;
};
