#pragma once

#include <juce_core/juce_core.h>

// The framework's assertions and the X server's errors, gathered while a test runs.
namespace GuiTestChecks
{
    // Connects to the X display the way a standalone application of the framework would, and collects
    // assertions from here on (before the framework opens the display).
    void install();
    void startTest();
    // What went wrong during the test, one line each.
    juce::StringArray finishTest();
}
