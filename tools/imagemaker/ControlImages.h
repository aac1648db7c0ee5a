#pragma once

#include <juce_graphics/juce_graphics.h>

namespace imagemaker
{
    // The images of the editor's rotary knobs and slider thumbs, at twice the size they are drawn.

    // The release knob (192 by 192, drawn at 96). The look-and-feel rotates the whole image, from
    // 1.2 pi to 2.8 pi clockwise, so the pointer points straight up at rest and everything else is
    // round: the directional shadow is in the background instead.
    juce::Image paintReleaseKnob();

    // The input filter knobs (128 by 128, drawn at 64 on the settings panel), rotated the same way.
    juce::Image paintFilterKnob();

    // The thumbs are drawn unscaled with their centre on the value: the cap sits in the middle of the
    // image with its value line across the centre, and the image's margins carry its shadow.
    juce::Image paintPinkThumb();  // 144 by 80, drawn at 72 by 40 on the IN and OUT sliders
    juce::Image paintWhiteThumb(); // 80 by 80, drawn at 40 by 40 on the CLAMP slider
}
