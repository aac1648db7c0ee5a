/*
 * Band-limits the signal after the Clamp. A high-pass and a low-pass run in series for each voice,
 * and the mode value cross-fades between the two voices. The mix then blends the band with the dry
 * sample. Each chunk steps copied kernels and stores their state back at the end, so the loop does
 * not touch the members.
 */
#pragma once

#include "dsp/ChainConstants.h"
#include "dsp/ChunkContext.h"
#include "dsp/DspShapers.h"
#include "dsp/InlineBiquad.h"

#include <array>

// FX: a band-pass after the Clamp, 350 Hz to 3 kHz (modern voice) or 500 Hz to 2.2 kHz with a little
// saturation (vintage voice). At full mix it replaces the signal by the band.
class FxStage
{
public:
    void prepare (double sampleRate, int numChannels) noexcept
    {
        using Coefficients = InlineBiquad::Coefficients;

        for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        {
            // Each voice's band comes from one high-pass and one low-pass at Q 0.707. Only the
            // channels being prepared get coefficients.
            fxModernHighPass[c].setCoefficients (Coefficients::makeHighPass (sampleRate, 350.0f, 0.707f));
            fxModernLowPass[c].setCoefficients (Coefficients::makeLowPass (sampleRate, 3000.0f, 0.707f));
            fxVintageHighPass[c].setCoefficients (Coefficients::makeHighPass (sampleRate, 500.0f, 0.707f));
            fxVintageLowPass[c].setCoefficients (Coefficients::makeLowPass (sampleRate, 2200.0f, 0.707f));
        }

        reset();
    }

    void reset() noexcept
    {
        for (size_t c = 0; c < 2; ++c)
            for (auto* filter : { &fxModernHighPass[c], &fxModernLowPass[c], &fxVintageHighPass[c], &fxVintageLowPass[c] })
                filter->reset();
    }

    void switchedOn() noexcept { reset(); }
    void switchedOff() noexcept {}
    void bypassed() noexcept {}

    template <int NumChannels>
    void process (float* const* channels, const ChunkContext& c) noexcept
    {
        using DspShapers::rationalTanh;
        using DspShapers::rationalTanhOver;
        // Local kernel copies carry the state through the chunk; keepState writes them back after
        // the loop.
        std::array<InlineBiquad::Kernel, NumChannels> modernHigh, modernLow, vintageHigh, vintageLow;

        for (size_t ch = 0; ch < NumChannels; ++ch)
        {
            modernHigh[ch] = fxModernHighPass[ch].getKernel();
            modernLow[ch] = fxModernLowPass[ch].getKernel();
            vintageHigh[ch] = fxVintageHighPass[ch].getKernel();
            vintageLow[ch] = fxVintageLowPass[ch].getKernel();
        }

        for (int i = 0; i < c.numSamples; ++i)
        {
            const auto f = c.fx[i];

            // Samples at or under stageOnMix skip all four filters, so no state advances on them.
            if (f <= ChainConstants::stageOnMix)
                continue;

            const auto H = c.mode[i];

            for (size_t ch = 0; ch < NumChannels; ++ch)
            {
                const auto x = channels[ch][i];
                auto a = modernLow[ch].processSample (modernHigh[ch].processSample (x));
                // The vintage pair runs even when c.pureModern is set, so its state is ready when
                // the mode moves.
                const auto b = vintageLow[ch].processSample (vintageHigh[ch].processSample (x));

                // The vintage band moves 35% of the way towards rationalTanhOver (b, 1.8), and H
                // then blends that result against the modern band.
                if (! c.pureModern)
                    a = a + H * (b + 0.35f * (rationalTanhOver (b, 1.8f) - b) - a);

                // At f of 1 the sample becomes the band alone; at 0.5 it is half dry and half
                // band.
                channels[ch][i] = x + f * (a - x);
            }
        }

        for (size_t ch = 0; ch < NumChannels; ++ch)
        {
            fxModernHighPass[ch].keepState (modernHigh[ch]);
            fxModernLowPass[ch].keepState (modernLow[ch]);
            fxVintageHighPass[ch].keepState (vintageHigh[ch]);
            fxVintageLowPass[ch].keepState (vintageLow[ch]);
        }
    }

private:
    std::array<InlineBiquad, 2> fxModernHighPass, fxModernLowPass, fxVintageHighPass, fxVintageLowPass;
};
