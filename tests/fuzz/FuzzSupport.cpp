#include "FuzzSupport.h"

#include "TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace FuzzSupport
{
namespace
{
    // Removed at exit without the framework, whose statics are gone by then.
    char homeToRemove[512] {};

    void removeHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (homeToRemove, ignored);
    }
}

void initialise()
{
    TestEnvironment::isolateUserFolders();
    TestEnvironment::homeFolder().getFullPathName().copyToUTF8 (homeToRemove, sizeof (homeToRemove));
    std::atexit (removeHome);

    // Never destroyed: shutting the framework down from a static destructor would find its own
    // statics destroyed already.
    [[maybe_unused]] static auto* framework = new juce::ScopedJuceInitialiser_GUI();
}

void drainMessagesEvery (int inputs)
{
    static int count = 0;

    if (++count % inputs == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

void requireFiniteParameters (PivraAudioProcessor& processor)
{
    for (auto* value : processor.rawParameterValues)
        if (! std::isfinite (value->load()))
            std::abort();
}
}
