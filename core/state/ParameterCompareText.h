#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <string_view>

// The text by which two values of one parameter count as the same for change marking: gains, the
// ceiling and the release to two decimals ("-0.00" reads "0.00"), switches and choices as whole numbers,
// the input filters as whole hertz or "OFF" beyond their ends. Built in a fixed buffer: the audio thread
// compares these during automation and must not allocate.
class ParameterCompareText
{
public:
    static ParameterCompareText make (std::string_view parameterId, float plainValue) noexcept;

    std::string_view view() const noexcept { return { chars.data(), length }; }
    bool operator== (const ParameterCompareText& other) const noexcept { return view() == other.view(); }

private:
    ParameterCompareText() = default;

    void append (std::string_view text) noexcept;
    void appendWholeNumber (double rounded) noexcept;
    void appendTwoDecimals (float value) noexcept;

    std::array<char, 32> chars {};
    size_t length = 0;
};

// Whether two normalised values of the parameter with this id read the same. Without the parameter
// (null) they must agree to within 0.000001.
bool parameterMatchesBaseline (std::string_view parameterId, const juce::RangedAudioParameter* parameter,
                               float a, float b) noexcept;
