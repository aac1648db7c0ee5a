#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours the editor's widgets are drawn in, so that the images match what is drawn over them.
namespace imagemaker::theme
{
    inline const juce::Colour pink { 0xffd864ac };
    inline const juce::Colour midGrey { 0xff4c4c4c };
    inline const juce::Colour darkGrey { 0xff2d2d2d };
    inline const juce::Colour red { 0xffc01c2c };
    inline const juce::Colour lightGrey { 0xff8e8e8e };
    inline const juce::Colour dimText { 0xff6d6e71 };
    inline const juce::Colour cream { 0xfff2f0e9 };
    inline const juce::Colour charcoal { 0xff383838 };
    inline const juce::Colour white { 0xffffffff };
    inline const juce::Colour accentPink { 0xffea7993 };
    inline const juce::Colour nearBlack { 0xff1c1c1c };
}
