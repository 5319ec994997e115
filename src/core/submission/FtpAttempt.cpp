/*
 * Turns one FTP client's events into lines of the run monitor's FTP transcript and steps of the
 * FTP status line. The constructor wires each client signal to a handler: trail lines get a
 * direction prefix, transfers report their start, byte count and end, and only the error numbers
 * 301, 302 and 421 raise ftpFailed().
 */
#include "FtpAttempt.h"

#include "RunMonitor.h"
#include "store/ProgramSettings.h"

namespace {

QString prefixOf(FtpClient::Direction direction)
{
    switch (direction) {
    case FtpClient::Direction::Client:
        return QStringLiteral("CLIENT: ");
    case FtpClient::Direction::Server:
        return QStringLiteral("SERVER: ");
    case FtpClient::Direction::Info:
        break;
    }
    // Info lands here, and so does any value the switch does not name.
    return QStringLiteral("INFO: ");
}

} // namespace

FtpAttempt::FtpAttempt(RunMonitor &monitor, QObject *parent) : QObject(parent), m_monitor(monitor)
{
    connect(&m_client, &FtpClient::trail, this, &FtpAttempt::clientTrail);
    connect(&m_client, &FtpClient::errorOccurred, this, &FtpAttempt::clientError);
    connect(&m_client, &FtpClient::transferStarted, this, [this] {
        AddFtpTraceLine(QStringLiteral("TRANSFER BEGIN."));
        setStatus(QStringLiteral("Starting Transfer"));
    });
    connect(&m_client, &FtpClient::transferProgress, this, [this](qint64 bytes) {
        setStatus(QStringLiteral("Bytes Transferred: ") + QString::number(bytes));
    });
    // The transcript scrolls to each new line by itself.
    connect(&m_client, &FtpClient::transferEnded, this,
            [this] { AddFtpTraceLine(QStringLiteral("TRANSFER END.")); });
}

void FtpAttempt::ApplySettings(const ProgramSettings &settings)
{
    m_client.setPassive(settings.FTPPassiveMode);
    m_client.setTls(settings.FTPTLS);
    m_client.setTimeOut(settings.FTPTimeOut);
}

void FtpAttempt::AddFtpTraceLine(const QString &text)
{
    m_monitor.AddFtpTraceLine(text);
}

void FtpAttempt::clientTrail(FtpClient::Direction direction, const QString &message)
{
    // A disconnection message aborts the client first, and its line is still written afterwards.
    if (message == FtpClient::disconnectedText())
        m_client.abort();
    AddFtpTraceLine(prefixOf(direction) + message);
}

void FtpAttempt::clientError(int number, const QString &description)
{
    // The number runs into the description with no separator: 421 and "Timeout" give "ERR Event:
    // 421Timeout".
    AddFtpTraceLine(QStringLiteral("ERR Event: ") + QString::number(number) + description);
    setStatus(QStringLiteral("FTP Error"));
    // Any other number only writes the line and sets the status, so the attempt goes on.
    if (number == 301 || number == 302 || number == 421)
        emit ftpFailed();
}
