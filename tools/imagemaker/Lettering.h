#pragma once

#include <juce_graphics/juce_graphics.h>

namespace imagemaker
{
    enum class Face
    {
        jostBlack,
        montserratBold,
        montserratMedium,
        montserratLight
    };

    // Text as outlines of the product's embedded fonts, with letter spacing, so that every letter in the
    // images comes from the same typefaces as the editor's own texts.
    class Lettering
    {
    public:
        Lettering();

        juce::Font font (Face face, float height) const;

        // One line of text as a path. The anchor's y is the baseline; its x is the left end, the centre or
        // the right end of the inked letters, as the justification says. Tracking is in units of the height.
        juce::Path line (Face face, const juce::String& text, float height, float tracking,
                         juce::Point<float> anchor, juce::Justification justification) const;

    private:
        juce::Typeface::Ptr typefaceFor (Face face) const;

        juce::Typeface::Ptr jostBlack, montserratBold, montserratMedium, montserratLight;
    };
}
