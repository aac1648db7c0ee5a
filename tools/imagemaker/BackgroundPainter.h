#pragma once

#include "Lettering.h"

namespace imagemaker
{
    enum class BackgroundVariant
    {
        plain, // the light panel the editor normally shows
        grit   // the dark, grainy panel cross-faded in while Grit is on
    };

    // The editor's background at twice the window's size: everything the editor does not draw itself
    // (the top bar, the maker's logo, the slider slots and scales, the knob's scale and shadow, the
    // wells of the character buttons and the meters, the section labels and the product's name).
    juce::Image paintBackground (const Lettering& lettering, BackgroundVariant variant);
}
