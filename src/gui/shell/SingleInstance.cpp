#include "SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QWidget>

#include <unistd.h>

namespace {

constexpr int LockWaitMs = 10000;
constexpr int ProbeMs = 1000;
const QByteArray WakeMessage = "wake\n";

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(WakeMessage.trimmed()))
                    emit wakeRequested();
            });
        }
    });
}

QString SingleInstance::socketPath()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("sendora.socket"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("sendora-%1.socket").arg(getuid()));
}

bool SingleInstance::claim()
{
    const QString path = socketPath();
    // Two starts at once take turns here; a lock left by a crashed start is
    // recognised as stale (its process is gone) and taken over.
    QLockFile lock(path + QStringLiteral(".lock"));
    const bool locked = lock.tryLock(LockWaitMs);

    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(ProbeMs)) {
        probe.write(WakeMessage);
        probe.waitForBytesWritten(ProbeMs);
        probe.disconnectFromServer();
        return false;
    }
    // Nobody answers: whatever socket file is there was left by a crash.
    QLocalServer::removeServer(path);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // Without the socket the program still runs; it only cannot be woken.
    m_server.listen(path);
    if (locked)
        lock.unlock();
    return true;
}

void SingleInstance::bringToFront(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}
