#pragma once

#include "dsp/ChainConstants.h"
#include "dsp/ChunkContext.h"
#include "dsp/DspShapers.h"

#include <array>
#include <cmath>

// Grit: a biased saturator with a compressor-like detector of its own (one for both channels) and a
// saturation that grows towards the clip ceiling.
class GritStage
{
public:
    void prepare (double, int) noexcept { reset(); }
    void reset() noexcept { gritDetector.clear(); }
    void switchedOn() noexcept { reset(); }
    void switchedOff() noexcept {}
    // Its gain reduction does not outlast a bypass or silence.
    void bypassed() noexcept { reset(); }

    const DspShapers::GritDetector& getDetector() const noexcept { return gritDetector; }

    template <int NumChannels>
    void process (float* const* channels, const ChunkContext& c, MeterMinima& minima) noexcept
    {
        using namespace DspShapers;
        constexpr float saturationLow = 0.56234133f;  // 10^(-5/20): 5 dB under the ceiling
        constexpr float saturationHigh = 1.1220185f;  // 10^(1/20): 1 dB over it

        const auto attack = std::exp (-1.0f / ((2.0f + 2.0f * c.modeMean) * 0.001f * c.sampleRate));
        const auto release = std::exp (-1.0f / ((120.0f + 120.0f * c.modeMean) * 0.001f * c.sampleRate));

        // The curve is remade only when its ceiling or voice changes (never a negative ceiling: first use).
        GritCurve curve;
        auto curveCeiling = -1.0f;
        auto curveVoice = 0.0f;
        auto detector = gritDetector;
        auto smallest = minima.grit;

        // The saturator's offset at zero depends on the voice alone: with the mode at rest, once per chunk.
        const auto restingVoice = c.mode[0];
        const auto restingOffset = rationalTanh ((1.45f + 0.45f * restingVoice) * (0.045f + 0.04f * restingVoice));
        const auto biasOffset = [&] (float D, float B) noexcept
        {
            return ! c.modeMoving ? restingOffset : rationalTanh (D * B);
        };

        for (int i = 0; i < c.numSamples; ++i)
        {
            const auto g = c.grit[i];

            if (g <= ChainConstants::stageOnMix)
                continue;

            const auto H = c.mode[i];
            const auto ceil = c.ceiling[i];
            const auto D = 1.45f + 0.45f * H;
            const auto B = 0.045f + 0.04f * H;
            const auto inverseD = 1.0f / std::max (D, 0.25f);
            std::array<float, NumChannels> x, y;

            for (int ch = 0; ch < NumChannels; ++ch)
            {
                x[ch] = channels[ch][i];
                auto x1 = x[ch];

                if (H > 0.001f)
                {
                    const auto q = std::abs (x[ch] / std::max (ceil, 1.0e-6f));
                    x1 = x[ch] * (1.0f + (1.0f - q * q) * 0.15f * H * (1.0f - smoothstep ((q - 0.55f) / 0.43f)));
                }

                y[ch] = x1 + (0.55f + 0.17f * H) * ((rationalTanh (D * (B + x1)) - biasOffset (D, B)) * inverseD - x1);
            }

            float level;

            if constexpr (NumChannels == 2)
                level = 0.15f * std::abs ((y[0] + y[1]) / 2.0f) + 0.85f * std::max (std::abs (y[0]), std::abs (y[1]));
            else
                level = std::abs (y[0]);

            if (ceil != curveCeiling || H != curveVoice)
            {
                curve = GritCurve::make (ceil, H);
                curveCeiling = ceil;
                curveVoice = H;
            }

            const auto G = computeLimiterGain (detector, level, curve, attack, release);
            const auto gain = std::clamp (1.0f + (0.65f + 0.15f * H) * (G - 1.0f), 1.0e-6f, 1.0f);
            const auto lo = ceil * saturationLow;
            const auto hi = ceil * saturationHigh;
            const auto k = 1.65f + 0.5f * H;

            for (int ch = 0; ch < NumChannels; ++ch)
            {
                const auto z = y[ch] * gain;
                auto z2 = z;

                // Under the window (5 dB below the ceiling) the saturation has no weight.
                if (std::abs (z) > lo)
                {
                    const auto w = smoothstep ((std::abs (z) - lo) / std::max (hi - lo, 1.0e-9f));
                    z2 = z + w * (0.48f + 0.17f * H) * (rationalTanhOver (z, k) - z);
                }

                channels[ch][i] = x[ch] + g * (z2 - x[ch]);
            }

            smallest = std::min (smallest, std::clamp (1.0f + g * (gain - 1.0f), 1.0e-6f, 1.0f));
        }

        gritDetector = detector;
        minima.grit = smallest;
    }

private:
    DspShapers::GritDetector gritDetector;
};
