/*
 * Gives each test process a throwaway home folder under /tmp and drives the framework's message
 * loop. isolateUserFolders creates the folder, stores it in a function-local static and points
 * HOME and XDG_CONFIG_HOME at it. The folder accessors derive their paths from that stored value,
 * so they are only meaningful after isolation has run.
 */
#include "TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace TestEnvironment
{
namespace
{
    juce::File& isolatedHome()
    {
        // A function-local static, so the stored folder exists before its first use. It stays
        // empty until isolateUserFolders assigns it.
        static juce::File home;
        return home;
    }
}

void isolateUserFolders()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array
    // rather than a string literal.
    char pattern[] = "/tmp/pivra-test-XXXXXX";
    const auto* created = ::mkdtemp (pattern);

    if (created == nullptr)
        std::abort();

    isolatedHome() = juce::File (juce::String (created));
    const auto config = isolatedHome().getChildFile (".config");
    config.createDirectory();

    ::setenv ("HOME", isolatedHome().getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
}

void removeIsolatedFolders()
{
    // Deletes only a folder whose path carries the mkdtemp pattern's prefix.
    if (isolatedHome().getFullPathName().startsWith ("/tmp/pivra-test-"))
        isolatedHome().deleteRecursively();
}

juce::File homeFolder() { return isolatedHome(); }
juce::File configFolder() { return isolatedHome().getChildFile (".config"); }
juce::File presetRoot() { return configFolder().getChildFile ("Kobrix/Pivra/Presets"); }

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    // The condition is tested before any pumping, so a condition that already holds returns true
    // without running the loop. Otherwise the loop runs in 10 ms slices until the deadline.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        pumpMessages (10);
    }

    return true;
}
}
