#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test process works in a home folder of its own, so no test ever reads or writes the real
// user's folders; the framework's message manager is there for change messages and timers.
int main (int argc, char** argv)
{
    TestEnvironment::isolateUserFolders();
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }

    TestEnvironment::removeIsolatedFolders();
    return result;
}
