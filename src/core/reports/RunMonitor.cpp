/*
 * Keeps what the Submit page shows of a run. The appenders add lines to the shown lists, and each
 * status setter stores its value and signals only on a real change.
 */
#include "RunMonitor.h"

RunMonitor::RunMonitor(QObject *parent) : QObject(parent) {}

void RunMonitor::AddRunLogLine(const QString &text)
{
    log.append(text);
}

void RunMonitor::AddFtpTraceLine(const QString &text)
{
    ftplist.append(text);
}

void RunMonitor::setHttpStatus(const QString &text)
{
    // Setting the current value again returns here, so listeners never see a repeated status.
    if (text == m_httpStatus)
        return;
    m_httpStatus = text;
    emit httpStatusChanged(m_httpStatus);
}

void RunMonitor::setHttpBytes(qint64 bytes)
{
    if (bytes == m_httpBytes)
        return;
    m_httpBytes = bytes;
    emit httpBytesChanged(m_httpBytes);
}

void RunMonitor::setFtpStatus(const QString &text)
{
    if (text == m_ftpStatus)
        return;
    m_ftpStatus = text;
    emit ftpStatusChanged(m_ftpStatus);
}
