#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

/// A per-user flag that survives between runs, outside the data tree.
class FlagStore
{
public:
    virtual ~FlagStore() = default;
    virtual bool flag(const QString &name) const = 0;
    virtual void setFlag(const QString &name, bool value) = 0;
    /// The saved state of a window (its size and position), empty when none was kept.
    virtual QByteArray windowState(const QString &window) const = 0;
    virtual void setWindowState(const QString &window, const QByteArray &state) = 0;
};

/// Flags in the user's configuration (QSettings, user scope), group "NewSettings";
/// window states in its group "Window".
class SettingsFlagStore : public FlagStore
{
public:
    bool flag(const QString &name) const override;
    void setFlag(const QString &name, bool value) override;
    QByteArray windowState(const QString &window) const override;
    void setWindowState(const QString &window, const QByteArray &state) override;
};

/// Flags held in memory only, for tests and throw-away data roots.
class MemoryFlagStore : public FlagStore
{
public:
    bool flag(const QString &name) const override { return m_flags.value(name, false); }
    void setFlag(const QString &name, bool value) override { m_flags.insert(name, value); }
    QByteArray windowState(const QString &window) const override { return m_windows.value(window); }
    void setWindowState(const QString &window, const QByteArray &state) override
    {
        m_windows.insert(window, state);
    }

private:
    QHash<QString, bool> m_flags;
    QHash<QString, QByteArray> m_windows;
};
