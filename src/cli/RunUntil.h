#pragma once

#include <QEventLoop>
#include <QObject>

#include <functional>
#include <type_traits>

/// Runs `start`, then the event loop until `object` emits `signal` (a
/// request's end), and returns the value the signal carried.
template <class Object, class Value>
std::decay_t<Value> runUntil(Object &object, void (Object::*signal)(Value),
                             const std::function<void()> &start)
{
    QEventLoop loop;
    std::decay_t<Value> value{};
    QObject::connect(&object, signal, &loop, [&](Value v) {
        value = v;
        loop.quit();
    });
    start();
    loop.exec();
    return value;
}
