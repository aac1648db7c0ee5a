/*
 * Maps each font the V4 look asks for to an embedded typeface, and makes the transparent call-out
 * paint no background and reserve no border.
 */
#include "toolkit/CalloutLookAndFeel.h"

#include "toolkit/EmbeddedTypefaces.h"

juce::Typeface::Ptr QelGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    return EmbeddedTypefaces::typefaceForLookAndFeel (font);
}

void TransparentCalloutLaf_Global::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&)
{
}

int TransparentCalloutLaf_Global::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    return 0;
}
