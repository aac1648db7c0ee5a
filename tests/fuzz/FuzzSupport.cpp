#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>

namespace FuzzSupport
{
namespace
{
    juce::File& temporaryHome()
    {
        static juce::File home;
        return home;
    }

    void removeTemporaryHome()
    {
        if (temporaryHome().getFullPathName().startsWith ("/tmp/pivra-fuzz-"))
            temporaryHome().deleteRecursively();
    }
}

void initialise()
{
    char pattern[] = "/tmp/pivra-fuzz-XXXXXX";

    if (::mkdtemp (pattern) == nullptr)
        std::abort();

    temporaryHome() = juce::File (juce::String (pattern));
    const auto config = temporaryHome().getChildFile (".config");
    config.createDirectory();

    ::setenv ("HOME", pattern, 1);
    ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    std::atexit (removeTemporaryHome);

    // Lives until the process ends; libFuzzer never returns to a point where it could be destroyed.
    static juce::ScopedJuceInitialiser_GUI framework;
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
