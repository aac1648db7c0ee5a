/*
 * Loads the embedded font files into typefaces once, at construction, and turns lines of text into
 * outline paths. line() lays the glyphs out with their baseline at y 0, spreads them by the
 * tracking, merges them into one path and then shifts that path so the anchor falls on the left
 * end, centre or right end of the ink. Fonts come from font(), which turns fallback off, so glyphs
 * are only ever taken from the embedded faces.
 */
#include "Lettering.h"

#include <EmbeddedResources.h>

namespace imagemaker
{
    namespace
    {
        juce::Typeface::Ptr makeTypeface (const char* data, int size)
        {
            // The font data is parsed from memory. If it cannot be parsed, the assertion stops
            // debug builds; release builds carry the null pointer on.
            auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
            jassert (typeface != nullptr);
            return typeface;
        }
    }

    Lettering::Lettering()
        : jostBlack (makeTypeface (EmbeddedResources::JostBlack_ttf, EmbeddedResources::JostBlack_ttfSize)),
          montserratBold (makeTypeface (EmbeddedResources::MontserratBold_ttf, EmbeddedResources::MontserratBold_ttfSize)),
          montserratMedium (makeTypeface (EmbeddedResources::MontserratMedium_ttf, EmbeddedResources::MontserratMedium_ttfSize)),
          montserratLight (makeTypeface (EmbeddedResources::MontserratLight_ttf, EmbeddedResources::MontserratLight_ttfSize))
    {
    }

    juce::Typeface::Ptr Lettering::typefaceFor (Face face) const
    {
        switch (face)
        {
            case Face::jostBlack:        return jostBlack;
            case Face::montserratBold:   return montserratBold;
            case Face::montserratMedium: return montserratMedium;
            case Face::montserratLight:  return montserratLight;
        }

        // Reached only for a value outside the enum's four cases.
        return montserratMedium;
    }

    juce::Font Lettering::font (Face face, float height) const
    {
        // Fallback is off, so a character missing from the face is not drawn from some other
        // system font.
        return juce::Font (juce::FontOptions (typefaceFor (face)).withHeight (height).withFallbackEnabled (false));
    }

    juce::Path Lettering::line (Face face, const juce::String& text, float height, float tracking,
                                juce::Point<float> anchor, juce::Justification justification) const
    {
        juce::GlyphArrangement glyphs;
        // With the origin at (0, 0), the baseline lies on y 0, which is why translating by the
        // anchor's y puts the baseline on it.
        glyphs.addLineOfText (font (face, height), text, 0.0f, 0.0f);

        // Letter spacing: every glyph after the first moves right by the tracking once more.
        for (int i = 1; i < glyphs.getNumGlyphs(); ++i)
            glyphs.moveRangeOfGlyphs (i, -1, tracking * height, 0.0f);

        juce::Path path;
        glyphs.createPath (path);

        // The ink is measured after tracking, so centring includes the added spacing. Aligning to
        // ink rather than to the advance origin ignores the first glyph's side bearing.
        const auto ink = path.getBounds();
        auto x = anchor.x - ink.getX();

        // Centred is tested before right, and left is the default. With ink from 2 to 82 and an
        // anchor at x 100: centred moves the path by 58, right by 18, and left by 98.
        if (justification.testFlags (juce::Justification::horizontallyCentred))
            x = anchor.x - ink.getCentreX();
        else if (justification.testFlags (juce::Justification::right))
            x = anchor.x - ink.getRight();

        path.applyTransform (juce::AffineTransform::translation (x, anchor.y));
        return path;
    }
}
