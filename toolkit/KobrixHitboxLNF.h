#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of an invisible hit area: a dark rounded highlight while it is hovered (for the info panel's
// toggle, following its fade) and never any text.
class KobrixHitboxLNF : public juce::LookAndFeel_V4
{
public:
    KobrixHitboxLNF() = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    static constexpr float cornerSize = 12.0f;
    static constexpr float peakAlpha = 0.8f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KobrixHitboxLNF)
};
