/*
 * Turns the health enums into the names, captions and state words used in output, and reduces a
 * list of results to its worst state. Each switch covers every enumerator, so the empty string
 * after it is reached only for a value outside the enum.
 */
#include "HealthResult.h"

#include "platform/VisibleText.h"

QString HealthResult::probeName(HealthProbe probe)
{
    switch (probe) {
    case HealthProbe::FormNew:
        return QStringLiteral("form-new");
    case HealthProbe::FormUpdate:
        return QStringLiteral("form-update");
    case HealthProbe::FormDrift:
        return QStringLiteral("form-drift");
    case HealthProbe::Ftp:
        return QStringLiteral("ftp");
    case HealthProbe::Mail:
        return QStringLiteral("mail");
    case HealthProbe::MailUpdate:
        return QStringLiteral("mail-update");
    }
    return {};
}

QString HealthResult::probeCaption(HealthProbe probe)
{
    switch (probe) {
    case HealthProbe::FormNew:
        return QStringLiteral("Form (new)");
    case HealthProbe::FormUpdate:
        return QStringLiteral("Form (update)");
    case HealthProbe::FormDrift:
        return QStringLiteral("Form drift");
    case HealthProbe::Ftp:
        return QStringLiteral("FTP");
    case HealthProbe::Mail:
        return QStringLiteral("E-mail");
    case HealthProbe::MailUpdate:
        return QStringLiteral("E-mail (update)");
    }
    return {};
}

QString HealthResult::stateName(HealthState state)
{
    switch (state) {
    case HealthState::Ok:
        return QStringLiteral("ok");
    case HealthState::Warn:
        return QStringLiteral("warn");
    case HealthState::Fail:
        return QStringLiteral("fail");
    }
    return {};
}

// Only hands the text on to VisibleText::of, so the escaping rules live there.
QString visibleText(const QString &text)
{
    return VisibleText::of(text);
}

// Depends on the declaration order Ok < Warn < Fail: results Ok, Fail, Warn give Fail, and an
// empty list stays Ok.
HealthState worstState(const QList<HealthResult> &results)
{
    HealthState worst = HealthState::Ok;
    for (const HealthResult &r : results)
        worst = std::max(worst, r.state);
    return worst;
}
