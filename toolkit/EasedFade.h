#pragma once

#include "toolkit/QelUiTicker.h"
#include "toolkit/UiClock.h"

// The one pattern of every hover and colour animation on the shared ticker: at a change of target the value
// it has then is the start, and it eases from there with smoothStep over a fixed time by the toolkit's clock,
// ending exactly on the target. The widget that owns it ticks it while it runs.
class EasedFade
{
public:
    explicit EasedFade (juce::uint32 durationMs, float initialValue = 0.0f) noexcept
        : duration (durationMs), value (initialValue), to (initialValue) {}

    // Starts easing from the value now towards the target; false, and nothing starts, when the value
    // already rests there.
    bool start (float target) noexcept
    {
        if (! running && juce::exactlyEqual (value, target))
            return false;

        from = value;
        to = target;
        startMs = UiClock::now();
        running = true;
        return true;
    }

    // Moves the value to the clock's time; true once the target is reached and the fade has stopped.
    bool advance() noexcept
    {
        if (! running)
            return true;

        const auto elapsed = UiClock::now() - startMs; // unsigned: right across the counter's wrap
        const auto t = juce::jlimit (0.0f, 1.0f, static_cast<float> (elapsed) / static_cast<float> (duration));

        if (t >= 1.0f)
        {
            value = to;
            running = false;
            return true;
        }

        value = from + (to - from) * smoothStep (t);
        return false;
    }

    void jumpTo (float newValue) noexcept
    {
        value = to = newValue;
        running = false;
    }

    float get() const noexcept { return value; }
    float getTarget() const noexcept { return to; }
    bool isRunning() const noexcept { return running; }

private:
    juce::uint32 duration;
    float value, from = 0.0f, to;
    juce::uint32 startMs = 0;
    bool running = false;
};
