/*
 * Scales each channel by the per-sample input gain and, when the filters run, passes it through a
 * high-pass and then a low-pass state-variable filter, in place, one chunk at a time. prepare
 * stores the rate and the clamp limit, clears the states and builds both designs; after that, each
 * design is rebuilt only when its clamped cut-off changes. process picks one of four runFilters
 * instantiations from whether each on-mix is heard. runFilters works on local copies of the
 * designs and states, and writes the states back after the chunk.
 */
#include "dsp/stages/InputFilters.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace
{
    // A Q of 1/sqrt(2) gives the maximally flat Butterworth response.
    constexpr double butterworth = 0.70710678118654752; // 1 / sqrt (2)

    // Whether an on-mix buffer holds 0 throughout: a ramp moves one way within a chunk, so its ends tell.
    bool restsAtZero (const float* values, int numSamples) noexcept
    {
        // numSamples must be at least 1.
        return values[0] == 0.0f && values[numSamples - 1] == 0.0f;
    }
}

void InputFilters::prepare (double fs, float upperCutoffLimit, float highPassHz, float lowPassHz) noexcept
{
    sampleRate = fs;
    cutoffLimit = upperCutoffLimit;
    // With a non-negative limit no clamped cut-off is -1, so the update below rebuilds both
    // designs for the new rate even if the cut-offs are unchanged.
    highPassCutoff = lowPassCutoff = -1.0f;
    reset();
    updateInputFilterCutoffs (highPassHz, lowPassHz);
}

void InputFilters::reset() noexcept
{
    highS1 = highS2 = lowS1 = lowS2 = {};
}

float InputFilters::clampInputCutoff (float hz) const noexcept
{
    // The lower bound follows the limit down so it never exceeds the upper: with the default limit
    // 21609, 4 Hz becomes 10 and 30000 Hz becomes 21609.
    return juce::jlimit (std::min (10.0f, cutoffLimit), cutoffLimit, hz);
}

void InputFilters::updateInputFilterCutoffs (float highPassHz, float lowPassHz) noexcept
{
    // Clamping before the comparison lets values beyond the limit, such as 25000 and 30000 Hz,
    // share one cached design.
    highPassHz = clampInputCutoff (highPassHz);
    lowPassHz = clampInputCutoff (lowPassHz);

    // A design needs a tangent: the same cut-off keeps the design it has.
    if (highPassHz != highPassCutoff)
    {
        highPassCutoff = highPassHz;
        highPassDesign = StateVariableDesign::make (StateVariableDesign::Type::highpass, highPassHz, sampleRate, butterworth);
    }

    if (lowPassHz != lowPassCutoff)
    {
        lowPassCutoff = lowPassHz;
        lowPassDesign = StateVariableDesign::make (StateVariableDesign::Type::lowpass, lowPassHz, sampleRate, butterworth);
    }
}

template <int NumChannels>
void InputFilters::process (float* const* channels, const ChunkContext& c, bool filtersRun, bool cutoffsMoving) noexcept
{
    const auto n = c.numSamples;

    // The filter states do not advance on this path.
    if (! filtersRun)
    {
        for (int ch = 0; ch < NumChannels; ++ch)
            for (int i = 0; i < n; ++i)
                channels[ch][i] *= c.inGain[i];

        return;
    }

    // With steady cut-offs the first sample's values serve the whole chunk.
    if (! cutoffsMoving)
        updateInputFilterCutoffs (c.hpfCutoff[0], c.lpfCutoff[0]);

    // A filter whose on-mix rests at 0 is not heard: only its state moves.
    const auto mixHigh = ! restsAtZero (c.hpfOn, n);
    const auto mixLow = ! restsAtZero (c.lpfOn, n);

    if (mixHigh)
        mixLow ? runFilters<NumChannels, true, true> (channels, c, cutoffsMoving)
               : runFilters<NumChannels, true, false> (channels, c, cutoffsMoving);
    else
        mixLow ? runFilters<NumChannels, false, true> (channels, c, cutoffsMoving)
               : runFilters<NumChannels, false, false> (channels, c, cutoffsMoving);
}

template <int NumChannels, bool MixHigh, bool MixLow>
void InputFilters::runFilters (float* const* channels, const ChunkContext& c, bool cutoffsMoving) noexcept
{
    // Local copies stay in registers through the loop; the channels' recursions run side by side.
    auto hs1 = highS1, hs2 = highS2, ls1 = lowS1, ls2 = lowS2;
    auto high = highPassDesign;
    auto low = lowPassDesign;

    for (int i = 0; i < c.numSamples; ++i)
    {
        if (cutoffsMoving)
        {
            updateInputFilterCutoffs (c.hpfCutoff[i], c.lpfCutoff[i]);
            high = highPassDesign;
            low = lowPassDesign;
        }

        std::array<float, NumChannels> x;

        for (int ch = 0; ch < NumChannels; ++ch)
            x[ch] = channels[ch][i] * c.inGain[i];

        for (size_t ch = 0; ch < NumChannels; ++ch)
        {
            if constexpr (MixHigh)
            {
                const auto y = high.output (x[ch], hs1[ch], hs2[ch]);
                high.advance (x[ch], hs1[ch], hs2[ch]);
                // Crossfade by the on-mix: 0 keeps the input and 1 the filtered value; at 0.25
                // with x 1 and y 0.6 the result is 0.9.
                x[ch] = x[ch] + c.hpfOn[i] * (y - x[ch]);
            }
            else
            {
                high.advance (x[ch], hs1[ch], hs2[ch]);
            }
        }

        for (size_t ch = 0; ch < NumChannels; ++ch)
        {
            if constexpr (MixLow)
            {
                const auto y = low.output (x[ch], ls1[ch], ls2[ch]);
                low.advance (x[ch], ls1[ch], ls2[ch]);
                x[ch] = x[ch] + c.lpfOn[i] * (y - x[ch]);
            }
            else
            {
                low.advance (x[ch], ls1[ch], ls2[ch]);
            }
        }

        for (int ch = 0; ch < NumChannels; ++ch)
            channels[ch][i] = x[ch];
    }

    highS1 = hs1;
    highS2 = hs2;
    lowS1 = ls1;
    lowS2 = ls2;
}

// Only mono and stereo are built; the state arrays hold two channels.
template void InputFilters::process<1> (float* const*, const ChunkContext&, bool, bool) noexcept;
template void InputFilters::process<2> (float* const*, const ChunkContext&, bool, bool) noexcept;
