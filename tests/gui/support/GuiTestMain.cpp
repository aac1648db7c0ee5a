#include "GuiTestChecks.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The GUI tests' process: an isolated home folder, the X display set up as a standalone application of the
// framework would set it up, the framework's GUI initialised for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "The GUI tests need an X display: run them under xvfb-run -a -s \"-screen 0 1280x800x24\".\n");
        return 1;
    }

    TestEnvironment::isolateUserFolders();
    GuiTestChecks::install();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
        // The embedded typefaces are held for the whole process on purpose. A Debug build's leak detector
        // reports them at exit, after this logger is gone and the result is in, so the report fails nothing.
        juce::Logger::setCurrentLogger (nullptr);
    }

    TestEnvironment::removeIsolatedFolders();
    return result;
}
