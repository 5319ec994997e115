/*
 * Holds what the Submit page shows of a run and keeps it in step with the transports. Each setter
 * stores its value and emits its change signal only when the value differs, so repeated writes of
 * one status reach the page once. The follow overloads connect a form post, an upload attempt or a
 * mailer to those setters, so each transport's signals land on this monitor's fields. The three
 * lights live in an array indexed by the Transport value.
 */
#include "RunMonitor.h"

#include "FormPoster.h"
#include "FtpAttempt.h"
#include "SubmissionMailer.h"

namespace {

/// Sets a shown value and tells the page, unless it is unchanged.
template <class T, class Signal> void change(RunMonitor *monitor, T &field, const T &value, Signal changed)
{
    // An equal value returns at once, with no assignment and no signal, so a listener sees each
    // distinct value once.
    if (value == field)
        return;
    field = value;
    // Emits through the member signal pointer, passing the stored field, which now equals value.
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
    change(this, m_httpStatus, text, &RunMonitor::httpStatusChanged);
}

void RunMonitor::setHttpBytes(qint64 bytes)
{
    change(this, m_httpBytes, bytes, &RunMonitor::httpBytesChanged);
}

void RunMonitor::setFtpStatus(const QString &text)
{
    change(this, m_ftpStatus, text, &RunMonitor::ftpStatusChanged);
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

void RunMonitor::setStatusesIdle()
{
    const QString idle = idleText();
    setHttpStatus(idle);
    setFtpStatus(idle);
    setMailStatus(idle);
}

void RunMonitor::setCurrentSite(const QString &site)
{
    change(this, m_currentSite, site, &RunMonitor::currentSiteChanged);
}

void RunMonitor::setLight(Transport which, Light state)
{
    // Indexes by the enum's integer value: Http 0, Ftp 1, Mail 2, matching the three entries of
    // m_lights.
    Light &current = m_lights[int(which)];
    if (current == state)
        return;
    current = state;
    emit lightChanged(which, state);
}

void RunMonitor::lightOnly(Transport which)
{
    // Only a blinking light drops to Lit; an Off light stays off. For example, lightOnly(Ftp)
    // while Http blinks and Mail is Off leaves Http Lit, Mail Off and Ftp Blinking.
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

void RunMonitor::follow(FormPoster &form)
{
    QObject::connect(&form, &FormPoster::httpStatusChanged, this, &RunMonitor::setHttpStatus);
    QObject::connect(&form, &FormPoster::httpBytesChanged, this, &RunMonitor::setHttpBytes);
    QObject::connect(&form, &FormPoster::statusesIdle, this,
                     [this] { setHttpStatus(FormPoster::statusIdleText()); });
    QObject::connect(&form, &FormPoster::xferChanged, this, [this](const QStringList &lines) {
        // Each new document replaces the previous one entirely rather than adding to it.
        xfer.clear();
        for (const QString &line : lines)
            xfer.append(line);
    });
}

void RunMonitor::follow(FtpAttempt &form)
{
    QObject::connect(&form, &FtpAttempt::ftpStatusChanged, this, &RunMonitor::setFtpStatus);
}

void RunMonitor::follow(SubmissionMailer &form)
{
    QObject::connect(&form, &SubmissionMailer::mailStatusChanged, this, &RunMonitor::setMailStatus);
    QObject::connect(&form, &SubmissionMailer::mailProgressChanged, this, &RunMonitor::setMailProgress);
    QObject::connect(&form, &SubmissionMailer::mailSendingChanged, this, [this](bool sending) {
        // Progress goes back to zero before the bar is shown or hidden, so each message's bar
        // starts from nothing.
        setMailProgress(0);
        setMailSending(sending);
    });
}
