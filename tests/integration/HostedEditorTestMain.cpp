#include "HostDisplay.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>

// The hosted editor's tests: a host process with the X display prepared before the framework opens it,
// an isolated home folder, the framework's GUI initialised for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    if (! HostDisplay::isAvailable())
    {
        std::fprintf (stderr, "The hosted editor's tests need an X display: run them under xvfb-run -a -s \"-screen 0 1280x800x24\".\n");
        return 1;
    }

    HostDisplay::prepare();
    TestEnvironment::isolateUserFolders();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }

    TestEnvironment::removeIsolatedFolders();
    return result;
}
