#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

/// Drives the next modal dialog of type T from inside its own event loop:
/// polls (bounded) until a T is the active modal widget, then calls `act`
/// with it. When none shows up in time, whatever modal widget is open is
/// closed so the test fails instead of hanging, and `*timedOut` is set.
template <class T>
void onNextModal(std::function<void(T *)> act, bool *timedOut = nullptr, int timeoutMs = 5000)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act, timedOut, timeoutMs] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        } else if (clock->hasExpired(timeoutMs)) {
            timer->stop();
            timer->deleteLater();
            if (timedOut)
                *timedOut = true;
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
        }
    });
    timer->start();
}
