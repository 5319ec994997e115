// The entry point of the GoogleTest suites. It fixes the locale, the time
// zone and the Qt platform before anything reads them, so regional date
// formats and clock values are the same on every machine (QLocale::system()
// reads the environment once per process).
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
