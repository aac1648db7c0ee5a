/*
 * Drives the whole processor with deliberately hostile signals over grids of settings and checks
 * output peaks against a bound. The first test keeps the limiter off, so the Clamp's ceiling must
 * hold; the second turns Safe or Aggro on with every stage and both gains driven, so the limiter's
 * ceiling must hold; the third checks that "Off" passes the output gain through. Every run builds
 * a fresh Harness, sets parameters and the knee, and only then prepares it.
 */
#include "ChainHarness.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ChainTest;
namespace P = ParameterIds;

namespace
{
    constexpr double rate = 48000.0;

    // Five full-scale stereo signals: square, noise, impulse, music-like and lopsided. Failure
    // messages give a signal's place in this list, from 0 to 4.
    std::vector<juce::AudioBuffer<float>> hostileSignals (int numSamples)
    {
        auto lopsided = sine (2, numSamples, rate, 150.0, 1.0f);
        // Right channel at 0.1, i.e. 20 dB under the left, so linked and dual-mono Clamps see
        // different levels.
        lopsided.applyGain (1, 0, numSamples, 0.1f);

        return { square (2, numSamples, rate, 80.0, 1.0f), noise (2, numSamples, 1.0f, 23),
                 impulse (2, numSamples, 1.0f, numSamples / 3), musicLike (2, numSamples, rate, 1.0f, 5),
                 std::move (lopsided) };
    }
}

// With the limiter off the Clamp is the last word: no sample over its ceiling, whatever the knee, Grit,
// voice and link, for signals driven 30 dB into it.
TEST (ChainCeilings, ClampHoldsItsCeilingWithTheLimiterOff)
{
    const auto signals = hostileSignals (6000);

    // 2 ceilings × 3 knees × 2 × 2 × 2 = 48 configurations, each run against all five signals: 240
    // runs.
    for (const auto ceilingDb : { 0.0f, -7.5f })
        for (int knee = 0; knee <= 2; ++knee)
            for (const auto grit : { 0, 1 })
                for (const auto mode : { 0, 1 })
                    for (const auto link : { 0, 1 })
                    {
                        // The bound is the dB ceiling as a gain times clipCeilingTrim; -7.5 dB
                        // gives about 0.422 times that trim.
                        const auto ceiling = juce::Decibels::decibelsToGain (ceilingDb) * clipCeilingTrim;

                        for (size_t s = 0; s < signals.size(); ++s)
                        {
                            // A fresh processor per run, so no detector or filter state carries
                            // over from the previous signal.
                            Harness h (2, rate);
                            h.allStages (true).set (P::fx, 0).set (P::grit, (float) grit).set (P::mode, (float) mode)
                             .set (P::clampLinkMode, (float) link).set (P::safeLimiterMode, 0)
                             .set (P::inGainDb, 30.0f).set (P::clampCeilDb, ceilingDb);
                            // The knee is written straight into the processor field, not through a
                            // parameter.
                            h.processor.clipShapeOne = knee;
                            h.prepare();

                            // 6000 samples in 512-sample blocks: eleven full blocks and a final
                            // one of 368.
                            const auto out = h.run (signals[s], 512);
                            ASSERT_TRUE (allFinite (out));
                            // ASSERT stops at the first breach, and the message names every
                            // setting so the failing case can be rebuilt.
                            ASSERT_LE (peak (out), ceiling) << "ceiling " << ceilingDb << " knee " << knee << " grit " << grit
                                                            << " mode " << mode << " link " << link << " signal " << s;
                        }
                    }
}

// Safe and Aggro catch everything after the output gain: every stage on, +30 dB in and out.
TEST (ChainCeilings, SafeLimiterHoldsItsCeilingWithEverythingDriven)
{
    // 9000 samples: seventeen blocks of 512 and one of 296.
    const auto signals = hostileSignals (9000);
    int configuration = 0;

    // 2 × 2 × 2 × 2 = 16 configurations.
    for (const auto limiter : { 1, 2 })
        for (const auto mode : { 0, 1 })
            for (const auto link : { 0, 1 })
                for (const auto ceilingDb : { 0.0f, -12.0f })
                {
                    // A subsampled grid: each configuration meets two of the signals and one knee.
                    ++configuration;
                    // configuration is counted from 1, so the knee cycles 1, 2, 0, 1, ...
                    const auto knee = configuration % 3;

                    // Odd configurations take signals 1 and 3; even ones take signals 0, 2 and 4.
                    for (size_t s = static_cast<size_t> (configuration) % 2; s < signals.size(); s += 2)
                    {
                        Harness h (2, rate);
                        h.allStages (true).set (P::mode, (float) mode).set (P::clampLinkMode, (float) link)
                         .set (P::safeLimiterMode, (float) limiter).set (P::inGainDb, 30.0f).set (P::outGainDb, 30.0f)
                         .set (P::clampCeilDb, ceilingDb).set (P::inputHpf, 40.0f).set (P::inputLpf, 15000.0f);
                        h.processor.clipShapeOne = knee;
                        h.prepare();

                        const auto out = h.run (signals[s], 512);
                        ASSERT_TRUE (allFinite (out));
                        // The bound is safeLimiterCeiling whatever the Clamp ceiling, since the
                        // limiter comes after the output gain.
                        ASSERT_LE (peak (out), safeLimiterCeiling) << "limiter " << limiter << " mode " << mode << " link " << link
                                                                   << " ceiling " << ceilingDb << " signal " << s;
                    }
                }
}

// With "Off" settled, the limiter leaves the output alone: output gain alone may push it over full scale.
TEST (ChainCeilings, LimiterOffLetsTheOutputGainThrough)
{
    Harness h (2, rate);
    h.set (P::safeLimiterMode, 0).set (P::outGainDb, 6.0f);
    h.prepare();

    // A 0.9 sine times 6 dB (×1.995) should peak at about 1.796, within 1e-3.
    const auto out = h.run (sine (2, 4800, rate, 440.0, 0.9f));
    EXPECT_NEAR (peak (out), 0.9f * juce::Decibels::decibelsToGain (6.0f), 1.0e-3f);
}
