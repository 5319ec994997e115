#include "RunMonitor.h"

namespace {

/// Sets `field` and tells `changed` when the text is new.
template <typename Signal>
void setText(RunMonitor *monitor, QString &field, const QString &text, Signal changed)
{
    if (text == field)
        return;
    field = text;
    emit(monitor->*changed)(field);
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
    setText(this, m_httpStatus, text, &RunMonitor::httpStatusChanged);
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
    setText(this, m_ftpStatus, text, &RunMonitor::ftpStatusChanged);
}

void RunMonitor::setMailStatus(const QString &text)
{
    setText(this, m_mailStatus, text, &RunMonitor::mailStatusChanged);
}

void RunMonitor::setStatusesIdle()
{
    const QString idle = QStringLiteral("Idle");
    setHttpStatus(idle);
    setFtpStatus(idle);
    setMailStatus(idle);
}

void RunMonitor::setCurrentSite(const QString &site)
{
    setText(this, m_currentSite, site, &RunMonitor::currentSiteChanged);
}

void RunMonitor::setLight(Transport which, Light state)
{
    Light &current = m_lights[int(which)];
    if (current == state)
        return;
    current = state;
    emit lightChanged(which, state);
}

void RunMonitor::lightOnly(Transport which)
{
    for (const Transport other : {Transport::Http, Transport::Ftp, Transport::Mail}) {
        if (other != which && light(other) == Light::Blinking)
            setLight(other, Light::Lit);
    }
    setLight(which, Light::Blinking);
}

void RunMonitor::lightsOff()
{
    for (const Transport which : {Transport::Http, Transport::Ftp, Transport::Mail})
        setLight(which, Light::Off);
}
