#pragma once

#include "dsp/ChainConstants.h"
#include "dsp/ChunkContext.h"
#include "dsp/InlineIIRFilter.h"

#include <array>

// Warm: a 45 Hz, Q 2 high-pass (modern voice) and a low shelf, a wide presence peak and an 8 kHz low-pass
// in series (vintage voice), mixed by the mode. Both voices run on every sample the stage is heard.
class WarmStage
{
public:
    void prepare (double sampleRate, int numChannels) noexcept
    {
        // The low-pass stays below Nyquist at low rates (8 kHz from 17.8 kHz up).
        const auto lowPassHz = std::min (8000.0, 0.45 * sampleRate);

        for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        {
            warmShelf[c].setCoefficients (juce::IIRCoefficients::makeLowShelf (sampleRate, 130.0, 1.0, std::pow (10.0f, 0.3f)));
            warmPeak[c].setCoefficients (juce::IIRCoefficients::makePeakFilter (sampleRate, 1000.0, 0.3, std::pow (10.0f, 0.075f)));
            warmLowPass[c].setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, lowPassHz, 0.707));
            warmHighPass[c].setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, 45.0, 2.0));
        }

        reset();
    }

    void reset() noexcept
    {
        for (size_t c = 0; c < 2; ++c)
            for (auto* filter : { &warmShelf[c], &warmPeak[c], &warmLowPass[c], &warmHighPass[c] })
                filter->reset();
    }

    // Switched on from rest: it starts from silence, not from where it stopped.
    void switchedOn() noexcept { reset(); }
    void switchedOff() noexcept {}
    void bypassed() noexcept {}

    template <int NumChannels>
    void process (float* const* channels, const ChunkContext& c) noexcept
    {
        std::array<InlineIIRFilter::Kernel, NumChannels> shelf, peak, low, high;

        for (size_t ch = 0; ch < NumChannels; ++ch)
        {
            shelf[ch] = warmShelf[ch].getKernel();
            peak[ch] = warmPeak[ch].getKernel();
            low[ch] = warmLowPass[ch].getKernel();
            high[ch] = warmHighPass[ch].getKernel();
        }

        for (int i = 0; i < c.numSamples; ++i)
        {
            const auto w = c.warm[i];

            if (w <= ChainConstants::stageOnMix)
                continue;

            const auto H = c.mode[i];

            for (size_t ch = 0; ch < NumChannels; ++ch)
            {
                const auto x = channels[ch][i];
                const auto u = high[ch].processSample (x);
                const auto v = low[ch].processSample (peak[ch].processSample (shelf[ch].processSample (x)));
                channels[ch][i] = x + w * (u + H * (v - u) - x);
            }
        }

        for (size_t ch = 0; ch < NumChannels; ++ch)
        {
            warmShelf[ch].keepState (shelf[ch]);
            warmPeak[ch].keepState (peak[ch]);
            warmLowPass[ch].keepState (low[ch]);
            warmHighPass[ch].keepState (high[ch]);
        }
    }

private:
    std::array<InlineIIRFilter, 2> warmShelf, warmPeak, warmLowPass, warmHighPass;
};
