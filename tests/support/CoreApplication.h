#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

/// The application object the network clients need (they process events
/// while they wait), made once for the GoogleTest suites that lack one. A
/// test environment owns it, so it goes when the tests end, before the
/// program's exit handlers have taken Qt's own statics away under it.
inline void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    class Holder : public ::testing::Environment
    {
    public:
        Holder()
        {
            static int argc = 1;
            static char name[] = "sendora_tests";
            static char *argv[] = {name, nullptr};
            m_app = std::make_unique<QCoreApplication>(argc, argv);
        }
        void TearDown() override { m_app.reset(); }

    private:
        std::unique_ptr<QCoreApplication> m_app;
    };
    ::testing::AddGlobalTestEnvironment(new Holder);
}
