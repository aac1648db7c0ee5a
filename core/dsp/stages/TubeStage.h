/*
 * Shapes each channel per sample with a tanh saturation weighted by a level window. For chunks
 * that are not pure modern, it crossfades by mode to a rational saturation with its own lower
 * window and stronger drive. Window bounds and drives are computed once per chunk from the
 * members. Samples whose tube mix is at or below stageOnMix are left alone.
 */
#pragma once

#include "dsp/ChainConstants.h"
#include "dsp/ChunkContext.h"
#include "dsp/DspShapers.h"

#include <array>
#include <cmath>

// Tube: a saturation that only acts inside a level window (-18 to -6 dBFS modern, 3 dB lower vintage), so
// quiet material passes untouched whatever the mix. It keeps no memory.
class TubeStage
{
public:
    // 10^0.015 is a makeup of +0.3 dB.
    void prepare (double, int) noexcept { tubeMakeup = std::pow (10.0f, 0.015f); }
    void reset() noexcept {}
    void switchedOn() noexcept {}
    void switchedOff() noexcept {}
    void bypassed() noexcept {}

    template <int NumChannels>
    void process (float* const* channels, const ChunkContext& c) noexcept
    {
        using namespace DspShapers;

        // With the defaults the windows span 0.126 to 0.501 and, for vintage, 0.089 to 0.355 in
        // amplitude.
        const auto low = std::pow (10.0f, (tubeCentreDb - tubeHalfWidthDb) / 20.0f);
        const auto high = std::pow (10.0f, (tubeCentreDb + tubeHalfWidthDb) / 20.0f);
        const auto vintageLow = std::pow (10.0f, (tubeCentreDb - 3.0f - tubeHalfWidthDb) / 20.0f);
        const auto vintageHigh = std::pow (10.0f, (tubeCentreDb - 3.0f + tubeHalfWidthDb) / 20.0f);
        const auto drive1 = std::max (1.0e-6f, tubeDrive);
        // With the default drive this is 0.6 × 1.45 × 1.55 ≈ 1.35.
        const auto drive2 = std::max (1.0e-6f, tubeDrive * 1.45f * 1.55f);
        const auto makeup = tubeMakeup;

        for (int i = 0; i < c.numSamples; ++i)
        {
            const auto b = c.tube[i];

            if (b <= ChainConstants::stageOnMix)
                continue;

            const auto H = c.mode[i];

            for (int ch = 0; ch < NumChannels; ++ch)
            {
                const auto in = channels[ch][i];
                const auto a = std::abs (in);
                const auto k1 = 0.8f * b * levelWindow (a, low, high);
                // Tiny weights skip the tanh and pass the sample unchanged.
                const auto xm = k1 > 1.0e-4f ? in + k1 * (DspShapers::tanh (drive1 * in) / drive1 * makeup - in) : in;

                if (c.pureModern)
                {
                    channels[ch][i] = xm;
                    continue;
                }

                const auto k2 = b * levelWindow (a, vintageLow, vintageHigh);
                const auto xv = k2 > 1.0e-4f ? in + k2 * (rationalTanhOver (in, drive2) * makeup - in) : in;
                // Mode 0 keeps the modern result and mode 1 the vintage one.
                channels[ch][i] = xm + H * (xv - xm);
            }
        }
    }

private:
    float tubeDrive = 0.6f, tubeCentreDb = -12.0f, tubeHalfWidthDb = 6.0f, tubeMakeup = 1.0f;
};
