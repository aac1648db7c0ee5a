#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// Parsing of XML that comes from outside (preset files, host state): the framework's parser recurses once
// per nesting level, expands DTD entities recursively and can loop on a misplaced processing instruction,
// and ValueTree::fromXml decodes "base64:" attributes with a length it trusts. These helpers bound all of
// that before the framework sees the text.
namespace SafeXml
{
    struct Limits
    {
        size_t maximumBytes;
        int maximumDepth;
    };

    inline constexpr Limits presetFileLimits { 1u << 20, 32 };
    inline constexpr Limits hostStateLimits { 4u << 20, 32 };

    // Whether the bytes (up to the first zero byte) are well-formed UTF-8. A string takes bytes as they
    // come, and stepping through a sequence cut short walks past its end.
    bool isValidUtf8 (const char* data, size_t sizeInBytes) noexcept;

    // The deepest element nesting of an XML text, as the framework's parser would descend into it.
    int measureNestingDepth (const juce::String& text);

    // Parses the text when it is valid UTF-8 within the limits, declares no DTD and has no processing
    // instruction but the XML declaration; null otherwise.
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Limits limits);

    // The framework's binary XML form ("VC2!" magic, length, UTF-8 text), parsed with parse().
    std::unique_ptr<juce::XmlElement> parseBinary (const void* data, size_t sizeInBytes, Limits limits);

    // Removes every attribute named "base64:..." from the element and all below it.
    void dropBase64Attributes (juce::XmlElement& element);

    // The element as a ValueTree without "base64:" attributes; an invalid tree when it has none.
    juce::ValueTree toValueTree (juce::XmlElement& element);

    // A tree of the given type holding the properties and children of the source.
    juce::ValueTree withType (const juce::ValueTree& source, const juce::Identifier& type);
}
