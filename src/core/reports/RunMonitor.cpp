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

void RunMonitor::setMailLight(Light light)
{
    if (light == m_mailLight)
        return;
    m_mailLight = light;
    emit mailLightChanged(m_mailLight);
}

void RunMonitor::setMailStatus(const QString &text)
{
    if (text == m_mailStatus)
        return;
    m_mailStatus = text;
    emit mailStatusChanged(m_mailStatus);
}

void RunMonitor::setMailSending(bool sending)
{
    if (sending == m_mailSending)
        return;
    m_mailSending = sending;
    emit mailSendingChanged(m_mailSending);
}

void RunMonitor::setMailProgress(int percent)
{
    if (percent == m_mailProgress)
        return;
    m_mailProgress = percent;
    emit mailProgressChanged(m_mailProgress);
}
