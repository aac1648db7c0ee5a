/*
 * Checks how the processor treats its channels. Stereo linking turns the quiet channel down with
 * the loud one's Clamp reduction, while dual mono leaves it alone. A mono instance matches stereo
 * fed the same signal twice, and output does not depend on block size. configurations() holds
 * shared settings, each with a tolerance, and apply writes them and the knee into a Harness before
 * it is prepared.
 */
#include "ChainHarness.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ChainTest;
namespace P = ParameterIds;

namespace
{
    constexpr double rate = 48000.0;

    // A loud left channel (over the leveller threshold) and a quiet right one (0.4, under it).
    juce::AudioBuffer<float> loudLeftQuietRight (int numSamples)
    {
        // Left at 1.6; right scaled to 1.6 × 0.25 = 0.4.
        auto buffer = sine (2, numSamples, rate, 220.0, 1.6f);
        buffer.applyGain (1, 0, numSamples, 0.25f);
        return buffer;
    }

    struct Configuration
    {
        const char* name;
        std::vector<std::pair<const char*, float>> parameters;
        // ASSERT_NEAR with a tolerance of 0 demands exact equality.
        float tolerance; // 0: bit for bit
        int knee = 0;
    };

    const std::vector<Configuration>& configurations()
    {
        // A function-local static, built on first use and shared by both tests.
        static const std::vector<Configuration> list {
            { "defaults", {}, 0.0f },
            { "hot defaults", { { P::inGainDb, 9.0f } }, 0.0f },
            { "modern colour", { { P::warm, 1 }, { P::clara, 1 }, { P::tube, 1 }, { P::fx, 1 }, { P::inGainDb, 6.0f },
                                 { P::inputHpf, 80.0f }, { P::inputLpf, 12000.0f } }, 0.0f },
            { "vintage colour, dual mono, aggro", { { P::warm, 1 }, { P::clara, 1 }, { P::tube, 1 }, { P::mode, 1 },
                                                    { P::clampLinkMode, 1 }, { P::safeLimiterMode, 2 },
                                                    { P::inGainDb, 9.0f }, { P::outGainDb, 4.0f } }, 0.0f, 2 },
            // The Grit detector mixes both channels: stereo and mono round differently.
            { "grit vintage", { { P::grit, 1 }, { P::mode, 1 }, { P::inGainDb, 8.0f }, { P::clampCeilDb, -3.0f } }, 2.0e-6f },
            // Trafo's random drift differs between two instances.
            { "everything", { { P::warm, 1 }, { P::clara, 1 }, { P::trafo, 1 }, { P::tube, 1 }, { P::grit, 1 }, { P::fx, 1 },
                              { P::inGainDb, 12.0f } }, 1.0e-4f, 1 },
        };

        return list;
    }

    // Sets only; the caller still has to prepare.
    void apply (Harness& h, const Configuration& c)
    {
        for (const auto& [id, value] : c.parameters)
            h.set (id, value);

        h.processor.clipShapeOne = c.knee;
    }
}

TEST (ChainLinking, StereoSharesTheLoudChannelsReductionAndDualMonoDoesNot)
{
    // 9600 samples at 48 kHz is 0.2 s; the checks look at the second half, from 4800, once the
    // Clamp has settled.
    const auto input = loudLeftQuietRight (9600);

    Harness stereo (2, rate), dual (2, rate);
    // The limiter is off, so any reduction seen comes from the Clamp.
    stereo.set (P::safeLimiterMode, 0);
    dual.set (P::safeLimiterMode, 0).set (P::clampLinkMode, 1);
    stereo.prepare();
    dual.prepare();

    const auto linked = stereo.run (input);
    const auto apart = dual.run (input);

    // Stereo: the right channel is turned down with the left one.
    EXPECT_LT (peak (linked, 4800, 4800) , 1.0f);
    // Below 0.7 of the input's magnitude means at least about 3.1 dB down.
    EXPECT_LT (linked.getMagnitude (1, 4800, 4800), 0.7f * input.getMagnitude (1, 4800, 4800));
    // The test reads stage entries 4 and 5 as the left and right channels' reductions in dB.
    EXPECT_LT (stereo.snapshots.back().stageDb[5], -3.0f);
    // Within 0.1 dB: both channels get the same reduction.
    EXPECT_NEAR (stereo.snapshots.back().stageDb[5], stereo.snapshots.back().stageDb[4], 0.1f);

    // Dual mono: the right channel passes untouched.
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (apart.getSample (1, i), input.getSample (1, i)) << i;

    // Exactly 0 dB: the right channel's reduction never moved.
    EXPECT_EQ (dual.snapshots.back().stageDb[5], 0.0f);
    EXPECT_LT (dual.snapshots.back().stageDb[4], -3.0f);
    EXPECT_NEAR (dual.processor.chain.getClampEnvR(), 1.0, 1.0e-12);
}

TEST (ChainLinking, MonoEqualsIdenticalStereo)
{
    for (const auto& configuration : configurations())
    {
        // Channel 0 of the music-like signal feeds both the mono input and both channels of the
        // stereo input.
        const auto stereoInput = musicLike (2, 24000, rate, 0.8f, 9);
        juce::AudioBuffer<float> monoInput (1, stereoInput.getNumSamples());
        monoInput.copyFrom (0, 0, stereoInput, 0, 0, stereoInput.getNumSamples());
        juce::AudioBuffer<float> sameTwice (2, stereoInput.getNumSamples());
        sameTwice.copyFrom (0, 0, monoInput, 0, 0, monoInput.getNumSamples());
        sameTwice.copyFrom (1, 0, monoInput, 0, 0, monoInput.getNumSamples());

        Harness mono (1, rate), stereo (2, rate);
        apply (mono, configuration);
        apply (stereo, configuration);
        mono.prepare();
        stereo.prepare();

        const auto monoOut = mono.run (monoInput);
        const auto stereoOut = stereo.run (sameTwice);

        // Both stereo channels are compared with the single mono channel, within the
        // configuration's tolerance.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < monoOut.getNumSamples(); ++i)
                ASSERT_NEAR (stereoOut.getSample (c, i), monoOut.getSample (0, i), configuration.tolerance)
                    << configuration.name << " channel " << c << " sample " << i;

        // Mono publishes its meters twice.
        const auto& m = mono.snapshots.back();
        EXPECT_EQ (m.peakDb[0], m.peakDb[1]);

        // Checks the pairs (0,1), (2,3), (4,5) and (6,7): the mono value is published for both
        // channels.
        for (size_t e = 0; e < 8; e += 2)
            EXPECT_EQ (m.stageDb[e], m.stageDb[e + 1]) << configuration.name << " entry " << e;
    }
}

TEST (ChainLinking, BlockSizeDoesNotChangeTheOutput)
{
    // One second of signal. The reference runs in blocks of 512; the others run in 1, 7, 64 and
    // 40000, where the last splits into blocks of 40000 and 8000.
    const auto input = musicLike (2, 48000, rate, 0.9f, 13);

    for (const auto& configuration : configurations())
    {
        Harness reference (2, rate);
        apply (reference, configuration);
        reference.prepare();
        const auto expected = reference.run (input, 512);

        for (const auto blockSize : { 1, 7, 64, 40000 })
        {
            Harness h (2, rate);
            apply (h, configuration);
            h.prepare();
            const auto out = h.run (input, blockSize);
            EXPECT_LE (maxDifference (out, expected), configuration.tolerance) << configuration.name << " blocks of " << blockSize;
        }
    }
}
