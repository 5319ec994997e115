#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QWidget;

/// One running copy of the program per user. The first start listens on a
/// local socket; a later start finds it there, asks it to come to the front
/// and ends. A lock file around the look-up and the listening makes two
/// starts at the same moment take turns, and a socket left behind by a copy
/// that crashed is cleared by the next start (nobody answers on it).
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QObject *parent = nullptr);

    /// True when this process is the running copy now; false when another
    /// copy runs (it has been told to come to the front).
    bool claim();

    /// The socket: in XDG_RUNTIME_DIR when there is one, else in the
    /// temporary directory with the user's id in the name.
    static QString socketPath();

    /// Restores the window when it is minimized, raises and activates it.
    static void bringToFront(QWidget *window);

signals:
    /// A later start asked for the running copy.
    void wakeRequested();

private:
    QLocalServer m_server;
};
