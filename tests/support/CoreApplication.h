#pragma once

#include <QCoreApplication>

#include <memory>

/// The application object the network clients need (they process events
/// while they wait), made once for the GoogleTest suites that lack one.
inline void ensureCoreApplication()
{
    static std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "sendora_tests";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
}
