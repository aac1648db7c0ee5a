#pragma once

#include <juce_graphics/juce_graphics.h>

// Every text of the interface comes from the four fonts compiled into the module, never from the
// machine's fonts. The typefaces are made once per process and kept until it ends.
namespace EmbeddedTypefaces
{
    juce::Typeface::Ptr getJostBlackTypeface();
    juce::Typeface::Ptr getMontserratBoldTypeface();
    juce::Typeface::Ptr getMontserratLightTypeface();
    juce::Typeface::Ptr getMontserratMediumTypeface();

    const juce::String& getMontserratFamilyName();
    const juce::String& getJostFamilyName();

    // Montserrat Light for a Montserrat font that asks for light, Montserrat Bold for a bold one, Jost Black
    // for any Jost font, Montserrat Medium for everything else (the framework's default font included).
    juce::Typeface::Ptr getEmbeddedTypefaceForFont (const juce::Font& font);

    // The body of every look-and-feel's getTypefaceForFont: the mapping, or Montserrat Medium.
    juce::Typeface::Ptr typefaceForLookAndFeel (const juce::Font& font);
}

// The font makers: each font carries its embedded typeface, so drawing it never searches by name.
juce::Font makeMontserratFont (float height);
juce::Font makeMontserratBoldFont (float height);
juce::Font makeJostFont (float height);
// The one font that may fall back to other fonts for characters Montserrat lacks (preset names).
juce::Font makeMontserratFontWithFallback (float height);

// The width of a text in a font, as laid out.
float measureTextWidth (const juce::Font& font, const juce::String& text);
