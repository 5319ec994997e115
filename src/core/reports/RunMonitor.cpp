#include "RunMonitor.h"

namespace {

/// Sets a shown value and tells the page, unless it is unchanged.
template <class T, class Signal>
void change(RunMonitor *monitor, T &field, const T &value, Signal signal)
{
    if (value == field)
        return;
    field = value;
    emit(monitor->*signal)(field);
}

} // namespace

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
    change(this, m_httpStatus, text, &RunMonitor::httpStatusChanged);
}

void RunMonitor::setHttpBytes(qint64 bytes)
{
    change(this, m_httpBytes, bytes, &RunMonitor::httpBytesChanged);
}

void RunMonitor::setMailLight(Light light)
{
    change(this, m_mailLight, light, &RunMonitor::mailLightChanged);
}

void RunMonitor::setMailStatus(const QString &text)
{
    change(this, m_mailStatus, text, &RunMonitor::mailStatusChanged);
}

void RunMonitor::setMailSending(bool sending)
{
    change(this, m_mailSending, sending, &RunMonitor::mailSendingChanged);
}

void RunMonitor::setMailProgress(int percent)
{
    change(this, m_mailProgress, percent, &RunMonitor::mailProgressChanged);
}

void RunMonitor::setFtpStatus(const QString &text)
{
    if (text == m_ftpStatus)
        return;
    m_ftpStatus = text;
    emit ftpStatusChanged(m_ftpStatus);
}
