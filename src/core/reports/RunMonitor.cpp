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

void RunMonitor::setLight(Light which, LightState state)
{
    LightState &current = m_lights[int(which)];
    if (current == state)
        return;
    current = state;
    emit lightChanged(which, state);
}

void RunMonitor::lightOnly(Light which)
{
    for (const Light other : {Light::Http, Light::Ftp, Light::Mail}) {
        if (other != which && light(other) == LightState::Blinking)
            setLight(other, LightState::Lit);
    }
    setLight(which, LightState::Blinking);
}

void RunMonitor::lightsOff()
{
    for (const Light which : {Light::Http, Light::Ftp, Light::Mail})
        setLight(which, LightState::Off);
}
