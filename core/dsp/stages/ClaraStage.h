/*
 * Adds a presence peak, mixed into the dry signal. The modern and vintage peaks run side by side,
 * and the mode value cross-fades between them sample by sample. Each chunk works on copied filter
 * kernels and writes their state back at the end.
 */
#pragma once

#include "dsp/ChainConstants.h"
#include "dsp/ChunkContext.h"
#include "dsp/InlineBiquad.h"

#include <array>

// Clara: a presence peak, 3 kHz +3 dB (modern voice) or 2.4 kHz +5 dB (vintage voice). Both filters run on
// every sample the stage is heard, so the voices cross-fade with the mode.
class ClaraStage
{
public:
    void prepare (double sampleRate, int numChannels) noexcept
    {
        using Coefficients = InlineBiquad::Coefficients;

        for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        {
            // 10^0.15 and 10^0.25 are the linear gains of +3 dB and +5 dB.
            claraModernPeak[c].setCoefficients (Coefficients::makePeakFilter (sampleRate, 3000.0f, 0.707f, std::pow (10.0f, 0.15f)));
            claraVintagePeak[c].setCoefficients (Coefficients::makePeakFilter (sampleRate, 2400.0f, 0.9f, std::pow (10.0f, 0.25f)));
        }

        reset();
    }

    void reset() noexcept
    {
        // Both slots are cleared whatever numChannels was at preparation.
        for (size_t c = 0; c < 2; ++c)
        {
            claraModernPeak[c].reset();
            claraVintagePeak[c].reset();
        }
    }

    // Reset on switch-on, so the filters start from silence instead of stale state.
    void switchedOn() noexcept { reset(); }
    void switchedOff() noexcept {}
    void bypassed() noexcept {}

    template <int NumChannels>
    void process (float* const* channels, const ChunkContext& c) noexcept
    {
        std::array<InlineBiquad::Kernel, NumChannels> modern, vintage;

        for (size_t ch = 0; ch < NumChannels; ++ch)
        {
            modern[ch] = claraModernPeak[ch].getKernel();
            vintage[ch] = claraVintagePeak[ch].getKernel();
        }

        for (int i = 0; i < c.numSamples; ++i)
        {
            const auto mix = c.clara[i];

            // Samples at or under stageOnMix leave both filters unstepped, so their state waits.
            if (mix <= ChainConstants::stageOnMix)
                continue;

            const auto H = c.mode[i];

            for (size_t ch = 0; ch < NumChannels; ++ch)
            {
                const auto x = channels[ch][i];
                auto a = modern[ch].processSample (x);
                const auto b = vintage[ch].processSample (x);

                // The vintage filter runs even in a pure-modern chunk, so its state is current
                // when the mode moves.
                if (! c.pureModern)
                    a = a + H * (b - a);

                // The stage's mix blends dry and wet: mix 0.5, x 1.0 and a 1.2 give 1.1.
                channels[ch][i] = x + mix * (a - x);
            }
        }

        for (size_t ch = 0; ch < NumChannels; ++ch)
        {
            claraModernPeak[ch].keepState (modern[ch]);
            claraVintagePeak[ch].keepState (vintage[ch]);
        }
    }

private:
    std::array<InlineBiquad, 2> claraModernPeak, claraVintagePeak;
};
