#pragma once

#include "plugin/ParameterIds.h"

#include <juce_core/juce_core.h>

#include <array>

// Texts of the saved instance state, read with the care that outside input needs.
namespace StateEncoding
{
    // Decodes the framework's base64 form of a memory block: the byte count in decimal, a dot, then the
    // bytes in six-bit groups. The count is checked against the groups that follow and against the cap
    // before anything is allocated (the framework's decoder trusts it). False leaves out untouched.
    bool decodeBlock (const juce::String& text, size_t maximumBytes, juce::MemoryBlock& out);

    // A baseline as the 60-byte block of fifteen little-endian single-precision floats, base64-encoded.
    juce::String encodeBaseline (const std::array<float, numBaselineParameters>& values);

    // The reverse of encodeBaseline; false unless the block holds exactly fifteen finite floats.
    bool decodeBaseline (const juce::String& text, std::array<float, numBaselineParameters>& values);

    // The attribute's integer value as the framework reads it (leading digits, optional minus, wrapping
    // past 32 bits), or the default when the attribute is missing.
    int readIntAttribute (const juce::XmlElement& element, juce::StringRef name, int defaultValue) noexcept;
}
