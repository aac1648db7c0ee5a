#pragma once

#include <juce_core/juce_core.h>

// The millisecond counter behind every hover, fade and cross-fade of the interface. The toolkit reads time
// only through it, so tests can put a clock of their own in its place and step animations exactly.
namespace UiClock
{
    using Source = juce::uint32 (*)() noexcept;

    juce::uint32 now() noexcept;

    // Replaces the source (nullptr puts the framework's millisecond counter back). Message thread only.
    void setSource (Source source) noexcept;
}
