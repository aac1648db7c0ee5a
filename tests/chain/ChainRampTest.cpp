#include "ChainHarness.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ChainTest;
namespace P = ParameterIds;

namespace
{
    // The index of the first sample from which the output stays at its final value.
    int settledFrom (const juce::AudioBuffer<float>& out)
    {
        const auto last = out.getSample (0, out.getNumSamples() - 1);
        auto i = out.getNumSamples() - 1;

        while (i > 0 && out.getSample (0, i - 1) == last)
            --i;

        return i;
    }
}

// A ramp of length L takes floor(L * fs) steps: at 44.1 kHz 882 (20 ms) and so on.
TEST (ChainRamps, StepCountsFollowTheSampleRate)
{
    struct Case { double rate; int gainSteps; };

    for (const auto& c : { Case { 44100.0, 882 }, Case { 48000.0, 960 }, Case { 96000.0, 1920 } })
    {
        // Input gain: 0 dB to -6 dB.
        Harness gain (1, c.rate);
        gain.set (P::safeLimiterMode, 0);
        gain.prepare();
        gain.run (dc (1, 512, 0.5f));
        gain.set (P::inGainDb, -6.0f);
        const auto out = gain.run (dc (1, 4096, 0.5f), 4096);
        EXPECT_EQ (settledFrom (out), c.gainSteps - 1) << c.rate;
        EXPECT_NEAR (out.getSample (0, 0), 0.5f * (1.0f + (juce::Decibels::decibelsToGain (-6.0f) - 1.0f) / (float) c.gainSteps), 1.0e-6f);
    }
}

TEST (ChainRamps, TheFirstBlockStartsAtTheCurrentValues)
{
    Harness h (1, 48000.0);
    h.set (P::clampCeilDb, -6.0f).set (P::releaseMs, 150.0f).set (P::safeLimiterMode, 1);
    h.prepare();
    EXPECT_NEAR (h.processor.chain.getCeilingGain(), 0.5011872f, 1.0e-7f);
    EXPECT_NEAR (h.processor.chain.getReleaseCoefficient(), 0.9998611f, 1.0e-7f);
    EXPECT_NEAR (h.processor.chain.getSafeCoefficient(), 0.9998611f, 1.0e-7f);

    // A hot DC is levelled to the threshold under the -6 dB ceiling from the very first sample.
    const auto out = h.run (dc (1, 64, 0.9f));
    EXPECT_NEAR (out.getSample (0, 0), 0.5011872f * levellerThresholdTrim, 1.0e-6f);

    Harness aggro (1, 48000.0);
    aggro.set (P::safeLimiterMode, 2);
    aggro.prepare();
    EXPECT_NEAR (aggro.processor.chain.getSafeCoefficient(), 0.9979188f, 1.0e-7f);
}

TEST (ChainRamps, BuffersHoldAtLeast32768SamplesAndLongBlocksRunInChunks)
{
    Harness h (2, 48000.0, 512);
    h.prepare();
    EXPECT_EQ (h.processor.chain.getRampCapacity(), 32768);

    h.prepare (48000.0, 65536);
    EXPECT_EQ (h.processor.chain.getRampCapacity(), 65536);

    // A 40000-sample block after a preparation for 512 is processed whole (in two chunks).
    h.prepare (48000.0, 512);
    const auto input = sine (2, 40000, 48000.0, 330.0, 0.5f);
    EXPECT_TRUE (bitIdentical (h.run (input, 40000), input));
    EXPECT_EQ (h.snapshots.back().counter, 1);
}
