#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace TestEnvironment
{
    // Points HOME and XDG_CONFIG_HOME at a fresh temporary folder (before the framework reads them).
    void isolateUserFolders();
    void removeIsolatedFolders();

    // The isolated home folder and the preset root that a processor made in it uses.
    juce::File homeFolder();
    juce::File configFolder();
    juce::File presetRoot();

    // Runs the message loop for a while, delivering change messages and timer callbacks.
    void pumpMessages (int milliseconds = 20);

    // Runs the message loop until the condition holds or the time is up; true when it holds.
    bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);
}
