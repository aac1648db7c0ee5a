/*
 * Checks that silence returns the chain's gain reduction to rest and that the processor's meters
 * count blocks and report per-channel peaks and per-stage gains. Each test sets parameters on a
 * Harness, prepares it, runs blocks, then reads the chain's getters or the last meter snapshot.
 */
#include "ChainHarness.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ChainTest;
namespace P = ParameterIds;

namespace
{
    constexpr double rate = 48000.0;

    // Every envelope must equal exactly 1.0 (no reduction), and Grit must read level 0 and gain 1,
    // so decay has to land on the rest values.
    void expectGainReductionAtRest (const ProcessingChain& chain)
    {
        for (const auto envelope : { chain.getClampLinkedEnv(), chain.getClampEnvL(), chain.getClampEnvR(),
                                     chain.getSafeLinkedEnv(), chain.getSafeEnvL(), chain.getSafeEnvR() })
            EXPECT_EQ (envelope, 1.0);

        EXPECT_EQ (chain.getGritLevel(), 0.0);
        EXPECT_EQ (chain.getGritGain(), 1.0);
    }
}

TEST (ChainReset, SilenceClearsTheGainReduction)
{
    Harness h (2, rate);
    h.set (P::grit, 1).set (P::inGainDb, 12.0f).set (P::clampLinkMode, 1);
    h.prepare();
    // The +12 dB sine must first build real reduction, or the silence check below would prove
    // nothing.
    h.run (sine (2, 2048, rate, 100.0, 0.9f));
    EXPECT_LT (h.processor.chain.getClampEnvL(), 0.95);
    EXPECT_GT (h.processor.chain.getGritLevel(), 0.1);

    h.run (silence (2, 512));
    expectGainReductionAtRest (h.processor.chain);
}

TEST (ChainMeters, CountersPeaksAndStageGains)
{
    Harness h (2, rate);
    h.set (P::inGainDb, 12.0f).set (P::grit, 1).set (P::safeLimiterMode, 1);
    h.prepare();

    // Empty blocks change nothing.
    juce::AudioBuffer<float> empty (2, 0);
    // Blocks with zero samples or zero channels must neither count as blocks nor lift the peak
    // meter off its -100 dB floor.
    h.process (empty);
    juce::AudioBuffer<float> noChannels (0, 64);
    h.process (noChannels);
    EXPECT_EQ (h.processor.meterBlockCounter.load(), 0);
    EXPECT_EQ (h.processor.outputPeakDb[0].load(), -100.0f);

    auto input = sine (2, 2048, rate, 200.0, 0.9f);
    // The second channel is cut to 0.01, so only channel 0 is loud.
    input.applyGain (1, 0, 2048, 0.01f);
    const auto out = h.run (input, 512);
    // 2048 samples in 512-sample blocks makes 4 counted blocks.
    EXPECT_EQ (h.processor.meterBlockCounter.load(), 4);

    const auto& m = h.snapshots.back();
    // Peaks cover only the last block, samples 1536 to 2047.
    EXPECT_NEAR (m.peakDb[0], juce::Decibels::gainToDecibels (out.getMagnitude (0, 1536, 512)), 1.0e-4f);
    EXPECT_NEAR (m.peakDb[1], juce::Decibels::gainToDecibels (out.getMagnitude (1, 1536, 512)), 1.0e-4f);

    // The Grit detector is shared; the Clamp works on the loud left channel in Stereo and so on both.
    EXPECT_EQ (m.stageDb[2], m.stageDb[3]);
    EXPECT_LT (m.stageDb[2], -0.5f);
    EXPECT_LT (m.stageDb[4], -1.0f);

    for (const auto value : m.stageDb)
    {
        EXPECT_LE (value, 0.0f);
        EXPECT_GE (value, -120.0f);
    }

    const auto gain = [] (float db) { return juce::Decibels::decibelsToGain (db, -200.0f); };
    // Entries 6 and 7 are totals: the product of stages 4, 0 and 2, and of 5, 1 and 3; the -200 dB
    // floor keeps a zero gain finite.
    EXPECT_NEAR (m.stageDb[6], juce::Decibels::gainToDecibels (gain (m.stageDb[4]) * gain (m.stageDb[0]) * gain (m.stageDb[2])), 1.0e-3f);
    EXPECT_NEAR (m.stageDb[7], juce::Decibels::gainToDecibels (gain (m.stageDb[5]) * gain (m.stageDb[1]) * gain (m.stageDb[3])), 1.0e-3f);

    // Silence reads -100 dB.
    h.run (silence (2, 512));
    EXPECT_EQ (h.snapshots.back().peakDb[0], -100.0f);
}
