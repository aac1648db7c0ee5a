/*
 * Applies the per-sample output gain, then an instant-attack peak limiter that the safe on-ramp
 * mixes in, with its release coefficient arriving per sample in the chunk. Stereo goes through
 * LinkedLeveller::levelStereoPair with a linked envelope and two per-channel envelopes; mono uses
 * safeEnvL alone. An envelope of 1 means no reduction; process copies the envelopes to locals for
 * the chunk and writes them back, and lowers minima.safe per channel to the smallest gain ratio it
 * caused. A chunk that meets resting envelopes and whose peak after gain stays within the
 * threshold takes the gain-only path.
 */
#pragma once

#include "dsp/ChainConstants.h"
#include "dsp/ChunkContext.h"
#include "dsp/SampleGuards.h"
#include "dsp/stages/LinkedLeveller.h"

#include <array>

// The output gain and the safe limiter after it: a fixed threshold at -0.01 dB with an instant attack, a
// release of 150 ms ("Safe") or 10 ms ("Aggro"), and a clip at -0.003 dB. No look-ahead, no latency.
class SafeLimiter
{
public:
    void prepare (double, int) noexcept { reset(); }
    void reset() noexcept { safeLinkedEnv = safeEnvL = safeEnvR = 1.0; }
    void switchedOn() noexcept {}
    // Its on-ramp has settled at 0: it comes back without the gain it had when it was switched off.
    void switchedOff() noexcept { reset(); }
    void bypassed() noexcept { reset(); }

    // Keeps the gain continuous across a link change: going to Dual Mono both channels take the
    // linked gain, and going back the linked envelope takes the lower of the two, so 0.8 and 0.9
    // give 0.8.
    void linkModeChanged (bool toDualMono) noexcept
    {
        if (toDualMono)
            safeEnvL = safeEnvR = safeLinkedEnv;
        else
            safeLinkedEnv = std::min (safeEnvL, safeEnvR);
    }

    template <int NumChannels>
    void process (float* const* channels, const ChunkContext& c, bool limiterActive, bool outGainMoving,
                  MeterMinima& minima) noexcept
    {
        // A chunk that stays under the threshold meets a limiter at rest: only the output gain applies.
        if (limiterActive && isAtRest<NumChannels> (c.linkBranch) && ! outGainMoving)
        {
            float peak = 0.0f;

            for (int ch = 0; ch < NumChannels; ++ch)
                peak = std::max (peak, SampleGuards::measurePeak (channels[ch], c.numSamples));

            limiterActive = peak * c.outGain[0] > safeLimiterThreshold;
        }

        if (! limiterActive)
        {
            if (! outGainMoving && c.outGain[0] == 1.0f)
                return;

            for (int ch = 0; ch < NumChannels; ++ch)
                for (int i = 0; i < c.numSamples; ++i)
                    channels[ch][i] *= c.outGain[i];

            return;
        }

        auto linked = safeLinkedEnv, left = safeEnvL, right = safeEnvR;
        auto smallest = minima.safe;
        const auto clip = [] (float v) noexcept { return std::clamp (v, -safeLimiterCeiling, safeLimiterCeiling); };

        for (int i = 0; i < c.numSamples; ++i)
        {
            std::array<float, NumChannels> x;

            for (int ch = 0; ch < NumChannels; ++ch)
                x[ch] = channels[ch][i] * c.outGain[i];

            const auto s = c.safeOn[i];

            // At or below this on-mix the limiter neither shapes the sample nor moves its
            // envelopes.
            if (s > 1.0e-4f)
            {
                const auto r = c.safeCoeff[i];
                auto limited = x;

                if constexpr (NumChannels == 2)
                {
                    std::array<float, 2> unused;
                    // The threshold also serves as passLevel, and the effective gains are not
                    // needed here.
                    LinkedLeveller::levelStereoPair (limited[0], limited[1], linked, left, right, c.linkBranch, c.linkAt (i),
                                                     safeLimiterThreshold, safeLimiterThreshold, r, clip, unused[0], unused[1]);
                }
                else if (! (left == 1.0 && std::abs (x[0]) <= safeLimiterThreshold))
                {
                    DspShapers::followEnvelope (left, std::abs (x[0]), safeLimiterThreshold, r);
                    limited[0] = clip (LinkedLeveller::applyGain (x[0], left));
                }

                for (size_t ch = 0; ch < NumChannels; ++ch)
                {
                    const auto before = x[ch];
                    x[ch] = x[ch] + s * (limited[ch] - x[ch]);

                    // Only changed samples count, so the minimum records only gain reduction the
                    // limiter applied.
                    if (x[ch] != before)
                        smallest[ch] = std::min (smallest[ch], DspShapers::gainRatio (before, x[ch]));
                }
            }

            for (int ch = 0; ch < NumChannels; ++ch)
                channels[ch][i] = x[ch];
        }

        safeLinkedEnv = linked;
        safeEnvL = left;
        safeEnvR = right;
        minima.safe = smallest;
    }

    double safeLinkedEnv = 1.0, safeEnvL = 1.0, safeEnvR = 1.0;

private:
    template <int NumChannels>
    bool isAtRest (LinkBranch branch) const noexcept
    {
        if (NumChannels == 1)
            return safeEnvL == 1.0;

        switch (branch)
        {
            case LinkBranch::linkedOnly: return safeLinkedEnv == 1.0;
            case LinkBranch::ownOnly:    return safeEnvL == 1.0 && safeEnvR == 1.0;
            // These branches use all three envelopes, so the quick check is never taken for them.
            case LinkBranch::mixed:
            case LinkBranch::moving:     break;
        }

        return false;
    }
};
