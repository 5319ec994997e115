#pragma once

#include "RunMonitor.h"
#include "platform/HttpClient.h"
#include "store/SettingsStore.h"

#include <QObject>
#include <QString>
#include <QStringList>

class SubmissionLog;
class EngineLibrary;
struct ProgramSettings;

/// The form post of one site: sends the current engine's HTTP script,
/// expanded with the application's data, to its form address as one GET or
/// POST, and writes what happens to the site's report page and the run log.
/// The answer is not judged beyond its status: 400 and above fail the site,
/// every other complete answer is a success; either way the answer's document
/// is kept for the site's page.
///
/// The run creates one for every site that posts by HTTP, configures its
/// client, starts the post and frees it after finished(); Skip and Cancel
/// call client().cancel() meanwhile. What the post needs of the engine is
/// taken when it starts: the answer is judged without the engine library.
/// The Submit page follows the signals (its HTTP status line and byte count,
/// and the hidden list of the answer's lines that the report writer reads).
class FormPoster : public QObject
{
    Q_OBJECT

public:
    FormPoster(EngineLibrary &engines, SubmissionLog &log, QObject *parent = nullptr);

    /// The client of this post; its events reach the report page and the run log.
    HttpClient &client() { return m_client; }

    /// Applies the settings to the client: the time-out, and the proxy
    /// PROXY + ":" + PORT with the proxy user name unless PROXY is shorter than
    /// 4 characters (then no proxy and no credentials). The settings store
    /// provides the proxy password, asking the key ring only when a proxy user
    /// name is used and the password is not known yet in this session; what
    /// it could not do is returned for the user.
    PasswordNotice ConfigureHttpClient(ProgramSettings &settings, SettingsStore &store);
    /// The same for any client of the program (the account lookup's too).
    static PasswordNotice ConfigureClient(HttpClient &client, ProgramSettings &settings,
                                          SettingsStore &store);

    /// Starts posting the current engine's form for a new submission or an
    /// update; finished() follows from the event loop, true when the request
    /// was sent and an answer with a status below 400 read.
    void PostHttp(bool isNew);
    bool busy() const { return m_busy; }

    /// A dry run: PostHttp writes the request it would send (request line,
    /// headers, body) to the site's page instead of sending it, and succeeds.
    void setDryRun(bool on) { m_dryRun = on; }

    /// The lines of the last answer's document (the hidden list "xfer"):
    /// cleared when a post starts, filled when its answer has been read.
    const QStringList &xfer() const { return m_xfer; }

    // Texts of the posting.
    static QString statusIdleText() { return RunMonitor::idleText(); }

signals:
    /// The Submit page's HTTP status line ("HTTP Posting: Tucows").
    void httpStatusChanged(const QString &text);
    /// "HTTP Bytes:": the bytes sent and received so far by the post.
    void httpBytesChanged(qint64 bytes);
    /// The HTTP, FTP and mail status lines all return to "Idle".
    void statusesIdle();
    /// The hidden list of the answer's lines was cleared or filled.
    void xferChanged(const QStringList &lines);
    /// The post started by PostHttp ended.
    void finished(bool ok);

private:
    HttpClient m_client;

    void setXfer(const QStringList &lines);
    /// The client's error event: one line for the page and the run log.
    void clientError(const QString &message);
    void answered(bool ok);
    /// The post's end from the event loop.
    void finishLater(bool ok);
    bool postingError();
    bool writeDryRun(bool isPost);

    EngineLibrary &m_engines;
    SubmissionLog &m_log;
    QStringList m_xfer;
    bool m_dryRun = false;
    bool m_busy = false;
    /// The engine's name, taken when the post starts.
    QString m_site;
};
