/*
 * Builds a short fixed-size text for a parameter value, so that two values compare equal exactly
 * when they read the same. Non-finite values read as "nan" or "inf". Otherwise the parameter id
 * picks a rule, and the digits are appended one by one into the buffer without allocating.
 * parameterMatchesBaseline maps both normalised values through the parameter's range before
 * comparing their texts.
 */
#include "state/ParameterCompareText.h"

#include "plugin/ParameterIds.h"

#include <cmath>

namespace
{
    enum class CompareRule { twoDecimals, wholeNumber, highPass, lowPass };

    CompareRule ruleFor (std::string_view id) noexcept
    {
        using namespace ParameterIds;

        if (id == inputHpf)
            return CompareRule::highPass;

        if (id == inputLpf)
            return CompareRule::lowPass;

        // Switch and choice parameters compare as whole numbers, so 0.4 and 0.6 of a step do not
        // count alike.
        for (const auto* switchOrChoice : { warm, trafo, tube, clara, grit, fx, mode, safeLimiterMode, clampLinkMode })
            if (id == switchOrChoice)
                return CompareRule::wholeNumber;

        return CompareRule::twoDecimals;
    }

    // The framework's roundToInt (halves to even), kept finite for values no range produces.
    double roundLikeFramework (float value) noexcept
    {
        // Below 2e9 in magnitude the value fits an int, so the framework's rounding applies;
        // larger values go through double instead of overflowing the int.
        if (std::abs (value) < 2.0e9f)
            return static_cast<double> (juce::roundToInt (value));

        return std::nearbyint (static_cast<double> (value));
    }
}

ParameterCompareText ParameterCompareText::make (std::string_view parameterId, float v) noexcept
{
    ParameterCompareText text;

    if (! std::isfinite (v))
    {
        text.append (std::isnan (v) ? "nan" : (v < 0.0f ? "-inf" : "inf"));
        return text;
    }

    switch (ruleFor (parameterId))
    {
        case CompareRule::highPass:
            // The test uses std::round: 9.4 reads "OFF" and 9.6 reads "10".
            if (std::round (v) < 10.0f)
                text.append ("OFF");
            else
                text.appendWholeNumber (roundLikeFramework (v));
            break;

        case CompareRule::lowPass:
            // 20000.4 reads "20000" and 20000.6 reads "OFF".
            if (std::round (v) > 20000.0f)
                text.append ("OFF");
            else
                text.appendWholeNumber (roundLikeFramework (v));
            break;

        case CompareRule::wholeNumber:
            text.appendWholeNumber (roundLikeFramework (v));
            break;

        case CompareRule::twoDecimals:
            text.appendTwoDecimals (v);
            break;
    }

    return text;
}

void ParameterCompareText::append (std::string_view s) noexcept
{
    // Characters past the 32-byte buffer are dropped, so only the first 32 take part in a
    // comparison.
    for (const auto c : s)
        if (length < chars.size())
            chars[length++] = c;
}

void ParameterCompareText::appendWholeNumber (double rounded) noexcept
{
    // Beyond 2^63 no range of this plug-in reaches; such values all read alike.
    if (! (std::abs (rounded) < 9.0e18))
    {
        append (rounded < 0.0 ? "-huge" : "huge");
        return;
    }

    if (rounded < 0.0)
        append ("-");

    auto magnitude = static_cast<juce::uint64> (std::abs (rounded));
    std::array<char, 24> digits {};
    size_t count = 0;

    // Digits come out lowest first and are written back in reverse, so 205 gives 5, 0, 2 and then
    // "205". The do loop makes zero read "0".
    do
    {
        digits[count++] = static_cast<char> ('0' + magnitude % 10);
        magnitude /= 10;
    }
    while (magnitude != 0);

    while (count > 0)
        append ({ &digits[--count], 1 });
}

void ParameterCompareText::appendTwoDecimals (float value) noexcept
{
    // A float times 100 is exact in double, so this rounds as a correctly rounded "%.2f" does.
    const auto hundredths = std::nearbyint (static_cast<double> (value) * 100.0);

    if (! (std::abs (hundredths) < 9.0e18))
    {
        append (hundredths < 0.0 ? "-huge" : "huge");
        return;
    }

    const auto magnitude = static_cast<juce::uint64> (std::abs (hundredths));

    // The sign follows the rounded value: -0.004 gives 0 hundredths and reads "0.00", while -1.237
    // gives -124 and reads "-1.24".
    if (hundredths < 0.0 && magnitude != 0)
        append ("-");

    // The sign is already written, so the whole part goes in as a magnitude: 1234 hundredths give
    // "12", ".", "3", "4".
    appendWholeNumber (static_cast<double> (magnitude / 100));
    append (".");
    const char fraction[] = { static_cast<char> ('0' + magnitude % 100 / 10), static_cast<char> ('0' + magnitude % 10) };
    append ({ fraction, 2 });
}

bool parameterMatchesBaseline (std::string_view parameterId, const juce::RangedAudioParameter* parameter,
                               float a, float b) noexcept
{
    if (parameter == nullptr)
        return std::abs (a - b) <= 0.000001f;

    const auto& range = parameter->getNormalisableRange();

    // Nearby values that read alike match: plain values 0.001 and 0.004 both read "0.00" under the
    // two-decimal rule.
    return ParameterCompareText::make (parameterId, range.convertFrom0to1 (a))
        == ParameterCompareText::make (parameterId, range.convertFrom0to1 (b));
}
