#pragma once

#include "Lettering.h"

#include <array>

namespace imagemaker
{
    struct ImageSet
    {
        juce::Image background, gritBackground, releaseKnob, filterKnob, pinkThumb, whiteThumb;
    };

    // The state of the controls that a preview shows.
    struct PreviewScene
    {
        bool grit = false;
        bool settingsOpen = false;
        float inDb = 0.0f, clampDb = -6.0f, outDb = 0.0f, releaseMs = 150.0f;
        std::array<bool, 6> characters {}; // warm, clara, trafo, tube, grit, fx (layout order)
        float levelDb = -100.0f, reductionDb = 0.0f;
        bool showKnobValue = false;
    };

    // A mock-up of the editor for checking the images against the layout: the background, with the
    // editor's own widgets sketched over it at their places (not committed; a review aid only).
    juce::Image paintPreview (const Lettering& lettering, const ImageSet& images, const PreviewScene& scene, float scale);
}
