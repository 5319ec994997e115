#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>

/// Runs `start` (when given), then the event loop until `object` emits
/// `signal` or `timeout` passes. Returns the value the signal carried, nothing
/// when it did not come in time.
template <class Object, class Value>
std::optional<std::decay_t<Value>> waitForSignal(Object &object, void (Object::*signal)(Value),
                                                 const std::function<void()> &start = {},
                                                 std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    QEventLoop loop;
    std::optional<std::decay_t<Value>> value;
    const QMetaObject::Connection connection = QObject::connect(&object, signal, &loop, [&](Value v) {
        if (!value)
            value = v;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    if (start)
        start();
    if (!value)
        loop.exec();
    QObject::disconnect(connection);
    return value;
}

/// Runs the event loop until `done` is true or `limit` has passed; `done` as it is then.
inline bool waitUntil(const std::function<bool()> &done,
                      std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}
