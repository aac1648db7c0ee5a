#pragma once

#include <juce_graphics/juce_graphics.h>

// What a glass panel looks like: two blurred shadows, a body gradient, a highlight at the top, a shade at the
// bottom and an outline, all inside a rounded rectangle.
struct PanelStyle
{
    juce::Colour shadow1Colour;
    int shadow1Blur = 52;
    float shadow1Spread = 8.0f;
    float shadow1OffsetY = 16.0f;

    juce::Colour shadow2Colour;
    int shadow2Blur = 28;
    float shadow2Spread = 2.0f;
    float shadow2OffsetY = 3.0f;

    juce::Colour bodyTopColour;
    juce::Colour bodyBottomColour;
    juce::Colour outlineColour;
    juce::Colour highlightColour;
    juce::Colour shadeColour;

    float cornerRadius = 18.0f;
    float outlineThickness = 1.0f;
};

// The dark panel of the info panels and the dialogs.
PanelStyle getDefaultPanelStyle();
// The panel of the call-outs, tinted from a base colour.
PanelStyle makeCalloutPanelStyle (juce::Colour base);

// Paints the panel over the area. Everything, the shadows included, stays inside the rounded shape: the
// shadows darken the panel's inside and leave the area around it alone.
void drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> area, const PanelStyle& style);

// One blurred shadow of the area grown by the spread on every side and moved down by the offset, drawn in
// black at the colour's alpha times the blurred coverage. Nothing for a transparent colour.
void drawSoftShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour colour,
                     int blurRadius, float spread, float offsetY);
