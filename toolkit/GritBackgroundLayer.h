#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The full-window background: the background image stretched over the bounds, with the grit variant of the
// image cross-faded on top over 150 ms when the grit stage is switched on or off. Opaque and click-through.
// Its 16 ms timer runs only during a cross-fade; at rest it repaints nothing. Message thread only.
class GritBackgroundLayer : public juce::Component,
                            public juce::Timer
{
public:
    GritBackgroundLayer();
    ~GritBackgroundLayer() override;

    // Grit image fully shown (on) or hidden (off): cross-faded over 150 ms when animate, else at once.
    //
    // While a fade runs, the new state is compared with where that fade is going, not with the opacity
    // shown now: compared with the opacity, switching on and off again before the first tick (opacity
    // still 0) would leave the fade running to 1, and the grit image shown while grit is off.
    void setGritActive (bool on, bool animate);

    float getGritOpacity() const noexcept { return gritOpacity; }
    // The opacity the running fade ends at, or the opacity shown when none runs.
    float getGritTarget() const noexcept { return isTimerRunning() ? fadeTo : gritOpacity; }
    bool isFading() const noexcept { return isTimerRunning(); }

    // One step of the running cross-fade, by the toolkit's clock (the timer's callback).
    void timerCallback() override;
    void paint (juce::Graphics&) override;

    static constexpr int timerIntervalMs = 16;
    static constexpr int crossFadeMs = 150;

    juce::Image backgroundImage; // PIVRA_BG.png, assigned by the editor; without it the layer is FF1C1C1C
    juce::Image gritImage;       // PIVRA_BG_GRIT.png, assigned by the editor

private:
    float gritOpacity = 0.0f;
    float fadeFrom = 0.0f, fadeTo = 0.0f;
    juce::uint32 fadeStartMs = 0;
    int fadeDurationMs = crossFadeMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GritBackgroundLayer)
};
