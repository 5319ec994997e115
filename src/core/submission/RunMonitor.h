#pragma once

#include "platform/LineList.h"

#include <QObject>
#include <QString>

/// What the Submit page shows of a submission run besides its counters: the
/// run log, the FTP transcript of the current site, the response document of
/// the last HTTP post (a list the page keeps hidden), the site being
/// processed, the three status lines and the three transport lights. The run
/// and the transports write here; the page only shows it, and the report
/// writer reads the run log and the response from here.
class FormPoster;
class FtpAttempt;
class SubmissionMailer;

class RunMonitor : public QObject
{
    Q_OBJECT

public:
    explicit RunMonitor(QObject *parent = nullptr);

    /// The run log (`log`): kept until the next run starts.
    LineList log;
    /// The FTP transcript of the current site (`ftplist`).
    LineList ftplist;
    /// The response document of the current HTTP post, one entry per line (`xfer`).
    LineList xfer{LineList::Content::Document};

    /// Lets the monitor follow a form post: its status line, its byte count
    /// and the answer's document that the site's report page shows.
    void follow(FormPoster &form);
    /// Lets the monitor follow an upload attempt: its FTP status line.
    void follow(FtpAttempt &form);
    /// Lets the monitor follow a submission e-mail: its status line and the
    /// progress bar shown while the message goes out.
    void follow(SubmissionMailer &form);

    /// Appends a line to the run log; the page scrolls to it.
    void AddRunLogLine(const QString &text);
    /// Appends a line to the FTP transcript; the page scrolls to it.
    void AddFtpTraceLine(const QString &text);

    /// `httpstatus`: "Idle" or the step the HTTP post is at.
    const QString &httpStatus() const { return m_httpStatus; }
    void setHttpStatus(const QString &text);
    /// `httpbytes`: the bytes the current HTTP transfer has moved so far.
    qint64 httpBytes() const { return m_httpBytes; }
    void setHttpBytes(qint64 bytes);

    /// `ftpstatus` and `mailstatus`: "Idle" or the step of that transport.
    const QString &ftpStatus() const { return m_ftpStatus; }
    void setFtpStatus(const QString &text);
    const QString &mailStatus() const { return m_mailStatus; }
    void setMailStatus(const QString &text);
    /// The mail progress bar: shown only while a message goes out, at its percent.
    bool mailSending() const { return m_mailSending; }
    void setMailSending(bool sending);
    int mailProgress() const { return m_mailProgress; }
    void setMailProgress(int percent);
    /// The three status lines back to "Idle".
    void setStatusesIdle();
    /// A status line while its transport waits: "Idle".
    static QString idleText() { return QStringLiteral("Idle"); }

    /// `currentsite`: the site being processed, empty when idle.
    const QString &currentSite() const { return m_currentSite; }
    void setCurrentSite(const QString &site);

    /// The lights `httpled`, `ftpled` and `mailled`: a transport's light blinks
    /// while it works and stays lit after its phase, until the next site.
    enum class Transport
    {
        Http,
        Ftp,
        Mail
    };
    enum class Light
    {
        Off,
        Lit,
        Blinking
    };
    Light light(Transport which) const { return m_lights[int(which)]; }
    void setLight(Transport which, Light state);
    /// `which` lit and blinking; the other lights stop blinking but stay lit.
    void lightOnly(Transport which);
    /// All three lights out.
    void lightsOff();

signals:
    void httpStatusChanged(const QString &text);
    void httpBytesChanged(qint64 bytes);
    void ftpStatusChanged(const QString &text);
    void mailStatusChanged(const QString &text);
    void mailSendingChanged(bool sending);
    void mailProgressChanged(int percent);
    void currentSiteChanged(const QString &site);
    void lightChanged(RunMonitor::Transport which, RunMonitor::Light state);

private:
    QString m_httpStatus = idleText();
    qint64 m_httpBytes = 0;
    QString m_ftpStatus = idleText();
    QString m_mailStatus = idleText();
    bool m_mailSending = false;
    int m_mailProgress = 0;
    QString m_currentSite;
    Light m_lights[3] = {Light::Off, Light::Off, Light::Off};
};
