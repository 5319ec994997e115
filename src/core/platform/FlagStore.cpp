/*
 * Keeps flags and window states in the user-scope native QSettings store under fixed organization
 * and application names; each call opens its own QSettings object, and every setter calls sync()
 * so the value is written out before it returns.
 */
#include "FlagStore.h"

#include <QSettings>

bool SettingsFlagStore::flag(const QString &name) const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Delmora"),
                       QStringLiteral("Sendora"));
    // A flag is true only when stored as the text "1"; a missing key or any other value reads as
    // false.
    return settings.value(QStringLiteral("NewSettings/") + name).toString() == QLatin1String("1");
}

void SettingsFlagStore::setFlag(const QString &name, bool value)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Delmora"),
                       QStringLiteral("Sendora"));
    settings.setValue(QStringLiteral("NewSettings/") + name,
                      value ? QStringLiteral("1") : QStringLiteral("0"));
    settings.sync();
}

QByteArray SettingsFlagStore::windowState(const QString &window) const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Delmora"),
                       QStringLiteral("Sendora"));
    // A window with nothing kept yields an empty QByteArray.
    return settings.value(QStringLiteral("Window/") + window).toByteArray();
}

void SettingsFlagStore::setWindowState(const QString &window, const QByteArray &state)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Delmora"),
                       QStringLiteral("Sendora"));
    settings.setValue(QStringLiteral("Window/") + window, state);
    settings.sync();
}
