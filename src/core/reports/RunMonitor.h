#pragma once

#include "LineList.h"

#include <QObject>
#include <QString>

/// What the Submit page shows of a submission run besides its counters: the
/// run log, the FTP transcript of the current site, the response document of
/// the last HTTP post (a list the page keeps hidden) and the HTTP and FTP
/// status lines. The run and the transports write here; the page only shows it, and
/// the report writer reads the run log and the response from here.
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
    LineList xfer;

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
    /// `ftpstatus`: "Idle" or the step the FTP upload is at.
    const QString &ftpStatus() const { return m_ftpStatus; }
    void setFtpStatus(const QString &text);

signals:
    void httpStatusChanged(const QString &text);
    void httpBytesChanged(qint64 bytes);
    void ftpStatusChanged(const QString &text);

private:
    QString m_httpStatus = QStringLiteral("Idle");
    qint64 m_httpBytes = 0;
    QString m_ftpStatus = QStringLiteral("Idle");
};
