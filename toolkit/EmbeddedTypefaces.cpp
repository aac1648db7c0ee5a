/*
 * Loads each embedded font file into a typeface once, on first request, and matches a requested
 * font to one of them by name and style, with medium Montserrat as the default. The make*Font
 * helpers wrap a typeface in a Font with a clamped height. measureTextWidth gives a string's
 * laid-out width in a font.
 */
#include "toolkit/EmbeddedTypefaces.h"

#include <EmbeddedResources.h>

namespace
{
    // Held on the heap and never released: the typefaces outlive every editor and look-and-feel, however
    // late the framework's own statics go.
    juce::Typeface::Ptr makeTypeface (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    }

    juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, bool fallback)
    {
        // Heights are clamped to 0.1..10000; for example, a height of 0 becomes 0.1.
        const auto limited = juce::jlimit (0.1f, 10000.0f, height);

        // A null typeface falls back to the framework's default face at the same height.
        if (typeface == nullptr)
            return juce::Font (juce::FontOptions (limited).withFallbackEnabled (fallback));

        return juce::Font (juce::FontOptions (typeface).withHeight (limited).withFallbackEnabled (fallback));
    }
}

namespace EmbeddedTypefaces
{
juce::Typeface::Ptr getJostBlackTypeface()
{
    // The function-local static is initialised once, on first call; the C++ language makes that
    // first call thread-safe.
    static const auto* typeface = new juce::Typeface::Ptr (makeTypeface (EmbeddedResources::JostBlack_ttf, EmbeddedResources::JostBlack_ttfSize));
    return *typeface;
}

juce::Typeface::Ptr getMontserratBoldTypeface()
{
    static const auto* typeface = new juce::Typeface::Ptr (makeTypeface (EmbeddedResources::MontserratBold_ttf, EmbeddedResources::MontserratBold_ttfSize));
    return *typeface;
}

juce::Typeface::Ptr getMontserratLightTypeface()
{
    static const auto* typeface = new juce::Typeface::Ptr (makeTypeface (EmbeddedResources::MontserratLight_ttf, EmbeddedResources::MontserratLight_ttfSize));
    return *typeface;
}

juce::Typeface::Ptr getMontserratMediumTypeface()
{
    static const auto* typeface = new juce::Typeface::Ptr (makeTypeface (EmbeddedResources::MontserratMedium_ttf, EmbeddedResources::MontserratMedium_ttfSize));
    return *typeface;
}

const juce::String& getMontserratFamilyName()
{
    static const juce::String name ("Montserrat");
    return name;
}

const juce::String& getJostFamilyName()
{
    static const juce::String name ("Jost");
    return name;
}

juce::Typeface::Ptr getEmbeddedTypefaceForFont (const juce::Font& font)
{
    // The embedded files name their faces "Montserrat" with the styles "Light", "Medium" and "Bold": the
    // style is read with the name.
    const auto name = (font.getTypefaceName() + " " + font.getTypefaceStyle()).toLowerCase();

    if (name.contains ("montserrat"))
    {
        // "Light" is checked before the bold flag, so a Light style wins even on a bold font.
        // Otherwise the bold flag chooses between Bold and Medium.
        if (name.contains ("light"))
            return getMontserratLightTypeface();

        return font.isBold() ? getMontserratBoldTypeface() : getMontserratMediumTypeface();
    }

    if (name.contains ("jost"))
        return getJostBlackTypeface();

    // Any name that matches neither family gets medium Montserrat.
    return getMontserratMediumTypeface();
}

juce::Typeface::Ptr typefaceForLookAndFeel (const juce::Font& font)
{
    // A null lookup result falls back to the medium face.
    if (auto typeface = getEmbeddedTypefaceForFont (font))
        return typeface;

    return getMontserratMediumTypeface();
}
}

juce::Font makeMontserratFont (float height) { return makeFont (EmbeddedTypefaces::getMontserratMediumTypeface(), height, false); }
juce::Font makeMontserratBoldFont (float height) { return makeFont (EmbeddedTypefaces::getMontserratBoldTypeface(), height, false); }
juce::Font makeJostFont (float height) { return makeFont (EmbeddedTypefaces::getJostBlackTypeface(), height, false); }
// Only this variant enables font fallback for glyphs the embedded face lacks.
juce::Font makeMontserratFontWithFallback (float height) { return makeFont (EmbeddedTypefaces::getMontserratMediumTypeface(), height, true); }

float measureTextWidth (const juce::Font& font, const juce::String& text)
{
    return juce::GlyphArrangement::getStringWidth (font, text);
}
