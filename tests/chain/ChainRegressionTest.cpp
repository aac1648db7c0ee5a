#include "ChainHarness.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ChainTest;
namespace P = ParameterIds;

// The Warm low-pass is designed under Nyquist: at 8 kHz it used to silence the vintage voice and at
// 11.025 and 12 kHz to fill it with NaN.
TEST (ChainRegressions, WarmWorksAtLowSampleRates)
{
    for (const auto rate : { 8000.0, 11025.0, 12000.0, 16000.0 })
    {
        Harness h (2, rate);
        h.set (P::warm, 1).set (P::mode, 1).set (P::safeLimiterMode, 0);
        h.prepare();
        const auto input = sine (2, (int) rate, rate, 300.0, 0.3f);
        const auto out = h.run (input);

        ASSERT_TRUE (allFinite (out)) << rate;
        EXPECT_GT (peak (out, (int) rate / 2), 0.5f * peak (input)) << rate;
    }
}

// One NaN or infinity from the host is taken as 0, instead of poisoning every filter for good.
TEST (ChainRegressions, NonFiniteInputSamplesAreTakenAsZero)
{
    constexpr double rate = 48000.0;
    auto poisoned = musicLike (2, 8192, rate, 0.7f, 4);
    auto cleaned = poisoned;

    for (const auto [c, i, value] : { std::tuple { 0, 700, std::numeric_limits<float>::quiet_NaN() },
                                      std::tuple { 1, 701, std::numeric_limits<float>::infinity() },
                                      std::tuple { 0, 5000, -std::numeric_limits<float>::infinity() } })
    {
        poisoned.setSample (c, i, value);
        cleaned.setSample (c, i, 0.0f);
    }

    for (const auto bypass : { 0.0f, 1.0f })
    {
        Harness a (2, rate), b (2, rate);

        for (auto* h : { &a, &b })
        {
            h->set (P::warm, 1).set (P::clara, 1).set (P::fx, 1).set (P::inputHpf, 50.0f).set (P::bypassOn, bypass);
            h->prepare();
        }

        const auto out = a.run (poisoned);
        ASSERT_TRUE (allFinite (out));
        EXPECT_TRUE (bitIdentical (out, b.run (cleaned))) << "bypass " << bypass;
    }
}

// In mono the link setting plays no part, so changing it must not move the gain (it used to copy
// envelopes that mono never updates).
TEST (ChainRegressions, LinkChangeInMonoLeavesTheGainAlone)
{
    constexpr double rate = 48000.0;
    const auto input = sine (1, 9600, rate, 150.0, 1.0f);

    Harness switching (1, rate), steady (1, rate);

    for (auto* h : { &switching, &steady })
    {
        h->set (P::inGainDb, 6.0f);
        h->prepare();
    }

    juce::AudioBuffer<float> block (1, 512);
    auto largest = 0.0f;

    for (int start = 0; start + 512 <= input.getNumSamples(); start += 512)
    {
        switching.set (P::clampLinkMode, (start / 512) % 2 == 0 ? 1.0f : 0.0f);
        juce::AudioBuffer<float> other (1, 512);
        block.copyFrom (0, 0, input, 0, start, 512);
        other.copyFrom (0, 0, input, 0, start, 512);
        switching.process (block);
        steady.process (other);
        largest = std::max (largest, maxDifference (block, other));
    }

    EXPECT_EQ (largest, 0.0f);
}

// A stage already on at preparation is not "switched on" later: the first silent block used to clear its
// filters and cut the ringing tail.
TEST (ChainRegressions, StagesOnAtPreparationKeepTheirTailsIntoSilence)
{
    constexpr double rate = 48000.0;
    Harness h (1, rate);
    h.set (P::warm, 1);
    h.prepare();

    juce::IIRFilter reference;
    reference.setCoefficients (juce::IIRCoefficients::makeHighPass (rate, 45.0, 2.0));

    const auto input = concatenate (sine (1, 2048, rate, 60.0, 0.5f), silence (1, 1024));
    const auto out = h.run (input, 512);

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto x = input.getSample (0, i);
        const auto expected = x + 1.0f * (reference.processSingleSampleRaw (x) - x);
        ASSERT_EQ (out.getSample (0, i), expected) << i;
    }

    EXPECT_GT (std::abs (out.getSample (0, 2048)), 1.0e-3f);
}

// The gains are kept in double: with a 2000 ms release at 384 kHz a float gain stalls near -0.2 dB.
TEST (ChainRegressions, SlowReleaseRecoversFullyAtHighRates)
{
    constexpr double rate = 384000.0;
    Harness h (1, rate, 4096);
    h.set (P::releaseMs, 2000.0f).set (P::safeLimiterMode, 0);
    h.prepare();

    h.run (sine (1, 38400, rate, 100.0, 2.0f), 4096);
    EXPECT_LT (h.snapshots.back().stageDb[4], -5.0f);

    h.run (sine (1, (int) rate * 20, rate, 100.0, 0.5f), 4096);
    EXPECT_GT (h.snapshots.back().stageDb[4], -0.005f);
}

// Processing before any preparation hands the audio back untouched (it used to loop for ever).
TEST (ChainRegressions, ProcessingBeforePreparationLeavesTheAudio)
{
    Harness h (2, 48000.0);
    auto block = sine (2, 256, 48000.0, 440.0, 0.5f);
    const auto original = block;
    h.process (block);

    EXPECT_TRUE (bitIdentical (block, original));
    EXPECT_EQ (h.processor.meterBlockCounter.load(), 0);
}
