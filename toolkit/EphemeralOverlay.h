#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A click-through, rounded, single-colour layer that fades in and out on a 16 ms timer of its own: the
// editor's short flashes over buttons and the dim layer shown while the plug-in is bypassed.
//
// Its fades count ticks, not clock time: each tick advances the current phase by exactly 1/60 s, whatever
// the real interval between ticks. At rest (hidden, or held at its peak) its timer is stopped and it
// repaints nothing. Message thread only.
class EphemeralOverlay : public juce::Component,
                         public juce::Timer
{
public:
    EphemeralOverlay();
    ~EphemeralOverlay() override;

    void setOverlayColour (juce::Colour colour);
    // Radius r with all four corners rounded when r > 0, else square corners.
    void setCornerRadius (float radius);
    void setRoundedCorners (float radius, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);

    // Fade in to the peak, out to nothing, as many passes as asked (at least one), then hide. The caller
    // gives the overlay its bounds first.
    void startFlash (int fadeInMilliseconds, int fadeOutMilliseconds, float peak, int passes);
    // Fade from the alpha shown now to the peak, then stay there with the timer stopped.
    void fadeInAndHold (int fadeInMilliseconds, float peak);
    // Fade from the alpha shown now to nothing, then hide; at once when hidden or already transparent.
    void fadeOutAndHide (int fadeOutMilliseconds);

    // One 1/60 s step of the running phase (the timer's callback).
    void timerCallback() override;
    void paint (juce::Graphics&) override;

    static constexpr int timerIntervalMs = 16;
    static constexpr float secondsPerTick = 1.0f / 60.0f;

    int flashMode = 0;        // 0: flash and repeat while passes are left; else stop at the end of the phase
    int fadeInMs = 50;
    int fadeOutMs = 300;
    float peakAlpha = 0.2f;
    float startAlpha = 0.0f;  // alpha at the start of the current phase
    float elapsedSeconds = 0.0f;
    int phase = 0;            // 0 fade-in, 1 fade-out
    int passesLeft = 0;
    float cornerRadius = 12.0f;
    bool roundTopLeft = true, roundTopRight = true, roundBottomLeft = true, roundBottomRight = true;
    juce::Colour overlayColour { 0x33FFFFFF };

private:
    void show();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};
