// The main of the tests whose jobs and flows run on Qt's event loop
// without a window.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>

// Read by LeakSanitizer in the sanitizer build. A name lookup that never
// ends (the test's resolver that hangs) keeps its callback past the end of
// the program: Qt frees it only when the lookup returns.
extern "C" const char* __lsan_default_suppressions()
{
    return "";
}

int main(int argc, char** argv)
{
    // A library preloaded for this process (the job tests' resolver, and
    // the sanitizers' runtime before it) is not for the tools it starts;
    // the tests can still see what was preloaded.
    if (const char* preloaded = std::getenv("LD_PRELOAD")) {
        setenv("ORVEL_PRELOADED", preloaded, 1);
        unsetenv("LD_PRELOAD");
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
