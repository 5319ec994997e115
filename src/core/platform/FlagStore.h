#pragma once

#include <QHash>
#include <QString>

/// A per-user flag that survives between runs, outside the data tree.
class FlagStore
{
public:
    virtual ~FlagStore() = default;
    virtual bool flag(const QString &name) const = 0;
    virtual void setFlag(const QString &name, bool value) = 0;
};

/// Flags in the user's configuration (QSettings, user scope), group "NewSettings".
class SettingsFlagStore : public FlagStore
{
public:
    bool flag(const QString &name) const override;
    void setFlag(const QString &name, bool value) override;
};

/// Flags held in memory only, for tests and throw-away data roots.
class MemoryFlagStore : public FlagStore
{
public:
    bool flag(const QString &name) const override { return m_flags.value(name, false); }
    void setFlag(const QString &name, bool value) override { m_flags.insert(name, value); }

private:
    QHash<QString, bool> m_flags;
};
