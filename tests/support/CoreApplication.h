#pragma once

#include <QCoreApplication>

#include <memory>

/// The application object the network clients need (their requests report
/// back through the event loop, and their workers' news comes by queued
/// calls), for the GoogleTest suites: made in SetUpTestSuite when there is
/// none, and gone again in TearDownTestSuite, before the process's own
/// statics go.
class SuiteApplication
{
public:
    static void create()
    {
        if (QCoreApplication::instance())
            return;
        static int argc = 1;
        static char name[] = "sendora_tests";
        static char *argv[] = {name, nullptr};
        s_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    static void destroy() { s_app.reset(); }

private:
    inline static std::unique_ptr<QCoreApplication> s_app;
};
