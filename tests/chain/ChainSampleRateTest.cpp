/*
 * Sweeps fifteen sample rates and both values of the mode parameter with every stage on and heavy
 * gain. It feeds music-like audio followed by noise in 1024-sample blocks, and requires finite
 * output at or under the safe limiter ceiling yet above 0.1.
 */
#include "ChainHarness.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ChainTest;
namespace P = ParameterIds;

// Every stage on, driven hard, at every rate a host may run: finite output under the safe ceiling.
TEST (ChainSampleRates, EverythingOnStaysFiniteAndUnderTheCeilingFrom8To384kHz)
{
    for (const auto rate : { 8000.0, 11025.0, 12000.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 48000.0,
                             88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        for (const auto mode : { 0, 1 })
        {
            Harness h (2, rate, 1024);
            h.allStages (true).set (P::mode, (float) mode).set (P::inGainDb, 24.0f).set (P::outGainDb, 12.0f)
             .set (P::inputHpf, 30.0f).set (P::inputLpf, 18000.0f).set (P::safeLimiterMode, 1);
            h.prepare();

            // A quarter second at each rate, so every rate covers the same time span; the noise
            // adds a sixteenth more.
            const auto numSamples = static_cast<int> (rate / 4);
            const auto out = h.run (concatenate (musicLike (2, numSamples, rate, 1.0f, 17), noise (2, numSamples / 4, 1.0f, 3)), 1024);

            ASSERT_TRUE (allFinite (out)) << rate << " mode " << mode;
            ASSERT_LE (peak (out), safeLimiterCeiling) << rate << " mode " << mode;
            EXPECT_GT (peak (out), 0.1f) << rate << " mode " << mode;
        }
    }
}
