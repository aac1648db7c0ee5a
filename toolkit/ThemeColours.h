/*
 * Named colours shared by the toolkit's painting code, for example the preset call-out's fills,
 * text and panel. Being inline const, each name has one definition across every file that includes
 * this header.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of the look.
namespace ThemeColours
{
    inline const juce::Colour pink { 0xFFD864AC };
    inline const juce::Colour dialogPink { 0xFFD368AC };
    inline const juce::Colour midGrey { 0xFF4C4C4C };
    inline const juce::Colour darkGrey { 0xFF2D2D2D };
    inline const juce::Colour red { 0xFFC01C2C };
    inline const juce::Colour lightGrey { 0xFF8E8E8E };
    inline const juce::Colour dimText { 0xFF6D6E71 };
    inline const juce::Colour cream { 0xFFF2F0E9 };
    inline const juce::Colour charcoal { 0xFF383838 };
    inline const juce::Colour white { 0xFFFFFFFF };
    inline const juce::Colour accentPink { 0xFFEA7993 };
    inline const juce::Colour nearBlack { 0xFF1C1C1C };
}
