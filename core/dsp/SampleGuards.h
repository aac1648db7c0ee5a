#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace SampleGuards
{
    inline constexpr std::uint32_t magnitudeMask = 0x7fffffffu;
    inline constexpr std::uint32_t infinityBits = 0x7f800000u;

    // The largest magnitude in the samples. Works on the bit patterns (non-negative floats order like their
    // bits), so it is one vectorised pass; a NaN reads as larger than infinity.
    inline float measurePeak (const float* samples, int numSamples) noexcept
    {
        std::uint32_t largest = 0;

        for (int i = 0; i < numSamples; ++i)
            largest = std::max (largest, std::bit_cast<std::uint32_t> (samples[i]) & magnitudeMask);

        return std::bit_cast<float> (largest);
    }

    inline bool isFinite (float peak) noexcept { return (std::bit_cast<std::uint32_t> (peak) & magnitudeMask) < infinityBits; }

    // Replaces every sample above the limit in magnitude (NaN and infinity included) by 0 and returns the
    // largest magnitude left. One NaN, or one sample large enough to overflow a filter, would otherwise stay
    // in the recursive filters for good.
    inline float sanitiseAndMeasurePeak (float* samples, int numSamples,
                                         float limit = std::numeric_limits<float>::max()) noexcept
    {
        const auto peak = measurePeak (samples, numSamples);
        const auto limitBits = std::bit_cast<std::uint32_t> (limit);

        if (std::bit_cast<std::uint32_t> (peak) <= limitBits)
            return peak;

        std::uint32_t largest = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto magnitude = std::bit_cast<std::uint32_t> (samples[i]) & magnitudeMask;

            if (magnitude > limitBits)
                samples[i] = 0.0f;
            else
                largest = std::max (largest, magnitude);
        }

        return std::bit_cast<float> (largest);
    }
}
