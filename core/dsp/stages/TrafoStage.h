#pragma once

#include "dsp/ChainConstants.h"
#include "dsp/ChunkContext.h"
#include "dsp/DspShapers.h"
#include "dsp/InlineBiquad.h"
#include "dsp/ParameterRamp.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// A sine oscillator with the framework oscillator's arithmetic (a 128-point table over -pi..pi, a phase
// that wraps at 2 pi, its frequency smoothed over 50 ms), with its step inline: the framework's calls its
// table through a std::function on every sample.
class TrafoOscillator
{
public:
    void prepare (double sampleRate, float hz)
    {
        table.initialise ([] (float phase) { return std::sin (phase); }, -juce::MathConstants<float>::pi,
                          juce::MathConstants<float>::pi, 128);

        const auto firstPreparation = rate <= 0.0f;
        rate = static_cast<float> (sampleRate);
        reset();

        // A later preparation glides from the rate it had; the first starts at its rate (the framework's
        // oscillator would sweep down from 440 Hz, an audible wobble for 50 ms).
        if (firstPreparation)
            frequency.setCurrentAndTargetValue (hz);
        else
            frequency.setTargetValue (hz);
    }

    void reset() noexcept
    {
        phase.reset();

        if (rate > 0.0f)
            frequency.reset (static_cast<double> (rate), 0.05);
    }

    void setFrequency (float hz) noexcept { frequency.setTargetValue (hz); }

    float processSample() noexcept
    {
        const auto increment = juce::MathConstants<float>::twoPi * frequency.getNextValue() / rate;
        return table (phase.advance (increment) - juce::MathConstants<float>::pi);
    }

private:
    juce::dsp::LookupTableTransform<float> table;
    juce::dsp::Phase<float> phase;
    juce::SmoothedValue<float> frequency;
    float rate = 0.0f;
};

// Trafo: a 75 Hz shelf of +1.5 dB into a gentle saturation whose drive two slow oscillators move. The
// oscillators' rates drift by up to 0.4 %, towards a new random target every 0.25 to 0.6 s.
class TrafoStage
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset() noexcept;
    void switchedOn() noexcept {}
    void switchedOff() noexcept {}
    void bypassed() noexcept {}

    // Makes every later preparation seed the drift with this value instead of randomly (tests compare
    // two chains).
    void useFixedDriftSeed (juce::int64 seed) noexcept
    {
        fixedDriftSeed = seed;
        hasFixedDriftSeed = true;
    }

    // Once per block, whatever its length.
    void advanceDrift (int numSamples, float workSampleRate) noexcept;
    // Whether the oscillators (and the shelf) run in this chunk: while the mix is heard and for 23 ms after.
    bool oscillatorsRun (const LinearRamp& trafoRamp, int numSamples, float workSampleRate) noexcept;

    template <int NumChannels>
    void process (float* const* channels, const ChunkContext& c) noexcept
    {
        using DspShapers::rationalTanh;
        using DspShapers::rationalTanhOver;
        std::array<InlineBiquad::Kernel, NumChannels> shelf;

        for (size_t ch = 0; ch < NumChannels; ++ch)
            shelf[ch] = trafoShelf[ch].getKernel();

        for (int i = 0; i < c.numSamples; ++i)
        {
            const auto l1 = trafoLfoA.processSample();
            const auto l2 = trafoLfoB.processSample();
            const auto t = c.trafo[i];
            const auto H = c.mode[i];

            std::array<float, NumChannels> x, y0;

            for (size_t ch = 0; ch < NumChannels; ++ch)
            {
                x[ch] = channels[ch][i];
                y0[ch] = shelf[ch].processSample (x[ch]);
            }

            if (t <= ChainConstants::stageOnMix)
                continue;

            // The channels' shaping side by side, one straight run of arithmetic each.
            const auto drive = 1.3f + 0.1f * l2;
            const auto vintageDrive = std::max (1.0e-6f, (1.3f + 0.2f * l2) * 1.35f * 1.55f);
            std::array<float, NumChannels> y;

            for (size_t ch = 0; ch < NumChannels; ++ch)
            {
                const auto F = y0[ch] * (1.0f + 0.02f * l1);
                y[ch] = F + 0.4f * (DspShapers::tanh (drive * F) - F);
            }

            if (! c.pureModern)
            {
                for (size_t ch = 0; ch < NumChannels; ++ch)
                {
                    const auto G = y0[ch] * (1.0f + 0.04f * l1);
                    y[ch] = y[ch] + H * (G + 0.75f * (rationalTanhOver (G, vintageDrive) - G) - y[ch]);
                }
            }

            for (size_t ch = 0; ch < NumChannels; ++ch)
                channels[ch][i] = x[ch] + t * (y[ch] - x[ch]);
        }

        for (size_t ch = 0; ch < NumChannels; ++ch)
            trafoShelf[ch].keepState (shelf[ch]);
    }

    float getDriftValue() const noexcept { return driftValue; }

private:
    std::array<InlineBiquad, 2> trafoShelf;
    TrafoOscillator trafoLfoA, trafoLfoB;

    juce::Random driftRandom;
    float driftValue = 0.0f, driftTarget = 0.0f, driftCoeff = 1.0f;
    juce::int32 driftCountdown = 0;
    juce::int64 fixedDriftSeed = 0;
    bool hasFixedDriftSeed = false;

    juce::int32 lfoHoldSamples = 0;
};
