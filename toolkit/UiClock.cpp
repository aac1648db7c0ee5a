/*
 * Keeps the current millisecond source in a function-local static, set to the framework counter on
 * first use; a null replacement restores that counter.
 */
#include "toolkit/UiClock.h"

namespace
{
    juce::uint32 frameworkCounter() noexcept { return juce::Time::getMillisecondCounter(); }

    UiClock::Source& currentSource() noexcept
    {
        static UiClock::Source source = &frameworkCounter;
        return source;
    }
}

juce::uint32 UiClock::now() noexcept
{
    return currentSource()();
}

void UiClock::setSource (Source source) noexcept
{
    currentSource() = source != nullptr ? source : &frameworkCounter;
}
