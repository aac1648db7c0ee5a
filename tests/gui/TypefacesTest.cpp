/*
 * Checks the four embedded typefaces and the helpers that pick among them. Each getter returns a
 * face with the expected family and style, and returns the same object on every call.
 * getEmbeddedTypefaceForFont and typefaceForLookAndFeel must agree, mapping any font to a face by
 * its family name and bold flag, with Montserrat Medium as the default. The font makers are
 * checked for face, height and fallback.
 */
#include "GuiTestSupport.h"
#include "toolkit/EmbeddedTypefaces.h"

using namespace EmbeddedTypefaces;

namespace
{
    class Typefaces : public GuiTestCase {};

    juce::Font fontNamed (const juce::String& family, const juce::String& style, int flags = juce::Font::plain)
    {
        // Builds a 16-point font from family and style, then applies flags such as bold.
        return juce::Font (juce::FontOptions (family, style, 16.0f)).withStyle (flags);
    }
}

TEST_F (Typefaces, TheFourEmbeddedFacesLoadOnceWithTheirNames)
{
    struct Case { juce::Typeface::Ptr (*getter)(); const char* name; const char* style; };

    for (const auto& c : { Case { getJostBlackTypeface, "Jost", "Black" }, Case { getMontserratBoldTypeface, "Montserrat", "Bold" },
                           Case { getMontserratLightTypeface, "Montserrat", "Light" }, Case { getMontserratMediumTypeface, "Montserrat", "Medium" } })
    {
        const auto typeface = c.getter();
        ASSERT_NE (typeface, nullptr) << c.name << " " << c.style;
        EXPECT_EQ (typeface->getName(), c.name);
        EXPECT_EQ (typeface->getStyle(), c.style);
        // The same raw pointer from a second call shows the face is cached, not rebuilt.
        EXPECT_EQ (c.getter().get(), typeface.get()) << "made once";
    }
}

TEST_F (Typefaces, EveryFontMapsToAnEmbeddedFace)
{
    struct Case { juce::Font font; juce::Typeface::Ptr expected; const char* what; };

    // A "light" family wins over the bold flag, in any case. Bold picks the Bold or Black face. A
    // name naming both families counts as Montserrat, and unknown or default fonts get Montserrat
    // Medium.
    const Case cases[] {
        { fontNamed ("Montserrat", "Regular", juce::Font::bold), getMontserratBoldTypeface(), "Montserrat bold" },
        { fontNamed ("Montserrat", "Regular"), getMontserratMediumTypeface(), "Montserrat plain" },
        { fontNamed ("MONTSERRAT LIGHT", "Regular"), getMontserratLightTypeface(), "light in capitals" },
        { fontNamed ("Montserrat Light", "Regular", juce::Font::bold), getMontserratLightTypeface(), "light and bold" },
        { juce::Font (juce::FontOptions (getMontserratLightTypeface())), getMontserratLightTypeface(), "the light face itself" },
        { fontNamed ("Jost", "Regular", juce::Font::bold), getJostBlackTypeface(), "Jost bold" },
        { fontNamed ("Montserrat Jost", "Regular"), getMontserratMediumTypeface(), "both names: Montserrat" },
        { fontNamed ("DejaVu Sans", "Book"), getMontserratMediumTypeface(), "a system font" },
        { juce::Font (juce::FontOptions (16.0f)), getMontserratMediumTypeface(), "the framework's default" },
    };

    for (const auto& c : cases)
    {
        // Both lookups must return the same face for each case.
        EXPECT_EQ (getEmbeddedTypefaceForFont (c.font).get(), c.expected.get()) << c.what;
        EXPECT_EQ (typefaceForLookAndFeel (c.font).get(), c.expected.get()) << c.what;
    }
}

TEST_F (Typefaces, FontMakersCarryTheirFaceHeightAndFallback)
{
    struct Case { juce::Font font; juce::Typeface::Ptr face; bool fallback; const char* what; };

    const Case cases[] {
        { makeMontserratFont (18.0f), getMontserratMediumTypeface(), false, "Montserrat" },
        { makeMontserratBoldFont (18.0f), getMontserratBoldTypeface(), false, "Montserrat bold" },
        { makeJostFont (18.0f), getJostBlackTypeface(), false, "Jost" },
        { makeMontserratFontWithFallback (18.0f), getMontserratMediumTypeface(), true, "with fallback" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefacePtr().get(), c.face.get()) << c.what;
        EXPECT_FLOAT_EQ (c.font.getHeight(), 18.0f) << c.what;
        // Only makeMontserratFontWithFallback enables fallback.
        EXPECT_EQ (c.font.getFallbackEnabled(), c.fallback) << c.what;
    }

    EXPECT_TRUE (makeMontserratBoldFont (12.0f).isBold());
    // A zero height comes back as 0.1 rather than zero.
    EXPECT_FLOAT_EQ (makeJostFont (0.0f).getHeight(), 0.1f);
    // Measured widths must grow with the text, so a longer string measures wider.
    EXPECT_GT (measureTextWidth (makeMontserratFont (18.0f), "Montserrat"), measureTextWidth (makeMontserratFont (18.0f), "Mont"));
}
