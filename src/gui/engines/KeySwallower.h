#pragma once

#include <QObject>

/// Swallows the Enter key (the HTTP scripts are sent as one line per field)
/// or all typing (the site selector takes none).
class KeySwallower : public QObject
{
public:
    enum Keys
    {
        EnterOnly,
        Typing
    };
    KeySwallower(Keys keys, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Keys m_keys;
};
