/*
 * Paints only a hover highlight, a near-black rounded rectangle at peakAlpha scaled by the hover
 * amount, and draws no button text.
 */
#include "toolkit/KobrixHitboxLNF.h"

#include "toolkit/InfoPanelToggleButton.h"
#include "toolkit/ThemeColours.h"

void KobrixHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    float amount = 0.0f;

    // The info panel toggle supplies a gradual hover amount, while other buttons switch fully on
    // when hovered or pressed.
    if (auto* toggle = dynamic_cast<InfoPanelToggleButton*> (&button))
        amount = toggle->getHoverAmount();
    else if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
        amount = 1.0f;

    if (amount <= 0.001f)
        return;

    g.setColour (ThemeColours::nearBlack.withAlpha (peakAlpha * amount));
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), cornerSize);
}

void KobrixHitboxLNF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}
