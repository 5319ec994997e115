#pragma once

#include "platform/FtpClient.h"

#include <QObject>
#include <QString>

struct ProgramSettings;
class RunMonitor;

/// The FTP client of one upload attempt and its event handlers: the
/// protocol trail, the errors and the transfer events become lines of the FTP
/// transcript (`ftplist`) and steps of the FTP status line (`ftpstatus`).
///
/// The run creates a fresh one for every attempt, applies the settings to
/// the client (passive mode, TLS), hands it to FtpUpload::UploadToSite and
/// frees it when the attempt has ended; Skip and Cancel call abort()
/// meanwhile, which ends the step in progress (it fails).
class FtpAttempt : public QObject
{
    Q_OBJECT

public:
    explicit FtpAttempt(RunMonitor &monitor, QObject *parent = nullptr);

    /// The client of this attempt.
    FtpClient &client() { return m_client; }
    /// Skip and Cancel: the step in progress (a transfer, the zip) ends, failing the attempt.
    void abort() { emit aborted(); }

    /// The client's settings: passive mode (FTPPassiveMode) and TLS (FTPTLS).
    void ApplySettings(const ProgramSettings &settings);

    /// One line of the FTP transcript.
    void AddFtpTraceLine(const QString &text);
    /// Shows a step in the FTP status line.
    void setStatus(const QString &text) { emit ftpStatusChanged(text); }

signals:
    /// The Submit page's FTP status line.
    void ftpStatusChanged(const QString &text);
    /// The client reported an error that fails the operation by its number
    /// (301, 302 or 421).
    void ftpFailed();
    /// abort() was called.
    void aborted();

private:
    void clientTrail(FtpClient::Direction direction, const QString &message);
    void clientError(int number, const QString &description);

    FtpClient m_client;
    RunMonitor &m_monitor;
};
