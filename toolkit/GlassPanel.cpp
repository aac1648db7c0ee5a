/*
 * Builds the two panel styles and paints a panel from either one. drawGlassPanel clips to the
 * rounded shape, then draws two soft shadows, a vertical body gradient, a fading highlight band at
 * the top, a shade band at the bottom and the outline, in that order. drawSoftShadow sizes a
 * shadow from the area grown by the spread. It fetches the cached shadow image for that size,
 * colour and blur, and places it back by the padding that image carries around the shape.
 */
#include "toolkit/GlassPanel.h"

#include "toolkit/ShadowCache.h"

PanelStyle getDefaultPanelStyle()
{
    PanelStyle s;
    s.shadow1Colour = juce::Colour (0x7A000000);
    s.shadow1Blur = 52;
    s.shadow1Spread = 8.0f;
    s.shadow1OffsetY = 16.0f;
    s.shadow2Colour = juce::Colour (0x3B000000);
    s.shadow2Blur = 32;
    s.shadow2Spread = 4.0f;
    s.shadow2OffsetY = 5.0f;
    s.bodyTopColour = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    s.bodyBottomColour = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    s.outlineColour = juce::Colours::white.withAlpha (0.2f);
    s.highlightColour = juce::Colours::white.withAlpha (0.1f);
    s.shadeColour = juce::Colours::black.withAlpha (static_cast<juce::uint8> (61));
    return s;
}

// Only the body and the second shadow come from base. The body runs from slightly brighter to
// darker at byte alphas 0xE6 and 0xD6 (230 and 214 of 255), and the second shadow is a faint
// brightened tint.
PanelStyle makeCalloutPanelStyle (juce::Colour base)
{
    PanelStyle s;
    s.shadow1Colour = juce::Colours::black.withAlpha (static_cast<juce::uint8> (76));
    s.shadow1Blur = 36;
    s.shadow1Spread = 5.0f;
    s.shadow1OffsetY = 10.0f;
    s.shadow2Colour = base.brighter (0.24f).withAlpha (static_cast<juce::uint8> (0x24));
    s.shadow2Blur = 24;
    s.shadow2Spread = 2.0f;
    s.shadow2OffsetY = 2.0f;
    s.bodyTopColour = base.brighter (0.16f).withAlpha (static_cast<juce::uint8> (0xE6));
    s.bodyBottomColour = base.darker (0.24f).withAlpha (static_cast<juce::uint8> (0xD6));
    s.outlineColour = juce::Colours::white.withAlpha (static_cast<juce::uint8> (46));
    s.highlightColour = juce::Colours::white.withAlpha (static_cast<juce::uint8> (8));
    s.shadeColour = juce::Colours::black.withAlpha (static_cast<juce::uint8> (46));
    return s;
}

void drawSoftShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour colour,
                     int blurRadius, float spread, float offsetY)
{
    if (colour.getAlpha() == 0)
        return;

    // Blurs below 2 are raised to 2. The padding is the margin the image carries on each side for
    // that blur, so the drawing origin moves back by it.
    const auto blur = juce::jmax (blurRadius, 2);
    const auto pad = shadowPaddingFor (blur);
    // The shadow shape is the area grown by the spread on each side, rounded, and at least 1
    // pixel. For example, a 200 x 100 area with spread 8 asks for a 216 x 116 image.
    const auto width = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, area.getWidth() + 2.0f * spread)));
    const auto height = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, area.getHeight() + 2.0f * spread)));
    const auto image = getCachedShadowImage (width, height, cornerRadius, colour, blur);
    // The image origin is the grown shape's top-left, moved down by the offset, minus the padding.
    // For example, an area at (10, 20) with spread 8, offset 16 and padding p is drawn at (2 - p,
    // 28 - p).
    const auto x = juce::roundToInt (area.getX() - spread) - pad;
    const auto y = juce::roundToInt (area.getY() - spread + offsetY) - pad;

    if (! image.isValid() || g.isClipEmpty())
        return;

    // The cached image is already the shadow as it shows (black at the colour's alpha times the coverage),
    // so it is drawn as it is, at full opacity whatever colour the caller left in the context.
    const juce::Graphics::ScopedSaveState state (g);
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (image, juce::AffineTransform::translation (static_cast<float> (x), static_cast<float> (y)));
}

void drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> a, const PanelStyle& s)
{
    juce::Path shape;
    shape.addRoundedRectangle (a, s.cornerRadius);

    const juce::Graphics::ScopedSaveState state (g);
    // Clipping first keeps both shadows inside the shape. The body gradient is then drawn over
    // them at alpha below 1, so they show through as darkening.
    g.reduceClipRegion (shape);

    drawSoftShadow (g, a, s.cornerRadius, s.shadow1Colour, s.shadow1Blur, s.shadow1Spread, s.shadow1OffsetY);
    drawSoftShadow (g, a, s.cornerRadius, s.shadow2Colour, s.shadow2Blur, s.shadow2Spread, s.shadow2OffsetY);

    g.setGradientFill (juce::ColourGradient (s.bodyTopColour, a.getX(), a.getY(), s.bodyBottomColour, a.getX(), a.getBottom(), false));
    g.fillRoundedRectangle (a, s.cornerRadius);

    // The inner rectangle is inset 1.5 on each side so the bands stay off the outline. Its sizes
    // clamp to 0 for panels under 3 pixels.
    const juce::Rectangle<float> inner (a.getX() + 1.5f, a.getY() + 1.5f, juce::jmax (0.0f, a.getWidth() - 3.0f),
                                        juce::jmax (0.0f, a.getHeight() - 3.0f));
    const auto cx = inner.getCentreX();

    // The highlight fades out over the top 46% of the panel, and the shade fades in over the
    // bottom 52%. On a 100-pixel panel the inner area runs from y 1.5 to 98.5, so the bands
    // overlap from y 46.5 to 47.5.
    const auto highlightHeight = juce::jmin (inner.getHeight(), 0.46f * a.getHeight());
    g.setGradientFill (juce::ColourGradient (s.highlightColour, cx, inner.getY(), s.highlightColour.withAlpha (0.0f),
                                             cx, inner.getY() + highlightHeight, false));
    g.fillRect (inner.withHeight (highlightHeight));

    const auto shadeHeight = juce::jmin (inner.getHeight(), 0.52f * a.getHeight());
    const auto shadeTop = inner.getBottom() - shadeHeight;
    g.setGradientFill (juce::ColourGradient (s.shadeColour.withAlpha (0.0f), cx, shadeTop, s.shadeColour, cx,
                                             shadeTop + shadeHeight, false));
    g.fillRect (inner.withY (shadeTop).withHeight (shadeHeight));

    g.setColour (s.outlineColour);
    // The outline is inset half a pixel so the default 1-pixel stroke covers the outermost pixel
    // row rather than straddling the edge.
    g.drawRoundedRectangle ({ a.getX() + 0.5f, a.getY() + 0.5f, juce::jmax (0.0f, a.getWidth() - 1.0f),
                              juce::jmax (0.0f, a.getHeight() - 1.0f) },
                            s.cornerRadius, s.outlineThickness);
}
