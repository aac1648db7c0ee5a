/*
 * Checks that the chain leaves alone what it should. At default settings, signals peaking at the
 * leveller trim pass bit for bit. Engaging bypass fades linearly to the dry input and then passes
 * it exactly. Single stages at full mix reproduce framework filters built in the test. The tube
 * stage leaves a quiet sine untouched and shapes a loud constant by a known curve. Each case
 * builds a Harness, sets parameters, calls prepare, then runs or processes blocks and compares
 * them with a reference computed outside the chain.
 */
#include "ChainHarness.h"
#include "dsp/DspShapers.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ChainTest;
namespace P = ParameterIds;

namespace
{
    constexpr double rate = 48000.0;

    // Six shapes whose amplitude is the trim itself, with the constant negative so the negative
    // side is covered too. The music-like signal takes 0.6 rather than the trim, so only the peak
    // check in the test keeps it inside the range.
    std::vector<juce::AudioBuffer<float>> signalsAtThreshold (int numChannels, int numSamples)
    {
        const auto t = levellerThresholdTrim;
        return { sine (numChannels, numSamples, rate, 997.0, t), noise (numChannels, numSamples, t, 7),
                 square (numChannels, numSamples, rate, 60.0, t), dc (numChannels, numSamples, -t),
                 impulse (numChannels, numSamples, t, 100), musicLike (numChannels, numSamples, rate, 0.6f, 3) };
    }
}

TEST (ChainTransparency, DefaultsAreBitExactUpToTheLevellerThreshold)
{
    for (const auto numChannels : { 1, 2 })
    {
        for (const auto& input : signalsAtThreshold (numChannels, 9000))
        {
            Harness h (numChannels, rate);
            h.prepare();
            // A precondition, not the subject: ASSERT stops this case if a signal exceeds the
            // trim, where bit-exact output is not claimed.
            ASSERT_LE (peak (input), levellerThresholdTrim);
            EXPECT_TRUE (bitIdentical (h.run (input, 512), input)) << numChannels << " channels";
        }
    }
}

TEST (ChainTransparency, BypassCrossFadesOver20msThenPassesTheInputExactly)
{
    // 46 blocks of 512 samples. The switch at 4096 is the start of block 8, so the start ==
    // switchAt check below fires once, on a block boundary.
    const auto input = musicLike (2, 512 * 46, rate, 0.9f, 11);
    // 20 ms at 48 kHz is 960 samples.
    const auto stepSamples = static_cast<int> (std::floor (0.02 * rate));

    // Trafo stays off: its random drift would make the reference differ.
    Harness bypassed (2, rate), reference (2, rate);

    for (auto* h : { &bypassed, &reference })
    {
        // Both harnesses get the same coloured settings, so the reference keeps producing the wet
        // signal that the bypassed one fades out of.
        h->set (P::warm, 1).set (P::tube, 1).set (P::grit, 1).set (P::clara, 1).set (P::inGainDb, 6.0f).set (P::mode, 1);
        h->prepare();
    }

    const auto switchAt = 4096;
    juce::AudioBuffer<float> out (2, input.getNumSamples()), ref (2, input.getNumSamples());

    // Copies one 512-sample slice, processes it in place and writes it back, so both harnesses see
    // identical blocks.
    const auto runBlock = [&input] (Harness& h, juce::AudioBuffer<float>& target, int start)
    {
        juce::AudioBuffer<float> block (2, 512);

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, start, 512);

        h.process (block);

        for (int c = 0; c < 2; ++c)
            target.copyFrom (c, start, block, c, 0, 512);
    };

    for (int start = 0; start < input.getNumSamples(); start += 512)
    {
        // Only the first harness is bypassed, and only from this block on.
        if (start == switchAt)
            bypassed.set (P::bypassOn, 1);

        runBlock (bypassed, out, start);
        runBlock (reference, ref, start);
    }

    for (int c = 0; c < 2; ++c)
    {
        for (int k = 0; k < stepSamples; ++k)
        {
            const auto i = switchAt + k;
            // The wet weight falls by 1/960 per sample: 959/960 at k = 0 and 0 at k = 959, so
            // sample 5055 is already fully dry.
            const auto wet = 1.0f - static_cast<float> (k + 1) / static_cast<float> (stepSamples);
            const auto dry = input.getSample (c, i);
            // A linear cross-fade from the reference towards the dry input, with a small tolerance
            // for float rounding.
            EXPECT_NEAR (out.getSample (c, i), dry + (ref.getSample (c, i) - dry) * wet, 1.0e-5f) << c << " " << i;
        }

        // From sample 5056 on, the output must be the input exactly.
        for (int i = switchAt + stepSamples; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (c, i), input.getSample (c, i)) << i;
    }

    // Every stage reading in the last snapshot must be 0 dB while bypassed.
    for (const auto value : bypassed.snapshots.back().stageDb)
        EXPECT_EQ (value, 0.0f);
}

// Each stage at full mix against the framework filters it is built from: the rest of the chain is
// transparent at these levels, so the output must be the reference sample for sample.
TEST (ChainTransparency, StagesAtFullMixAreTheirFilters)
{
    struct Case
    {
        const char* name;
        const char* stage;
        int mode;
        std::function<float (int channel, float)> reference;
    };

    // Per-channel reference filters: the classic IIRFilter ones serve the warm cases, and two dsp
    // filters a and b get their coefficients from each case below.
    std::array<juce::IIRFilter, 2> warmHigh, shelf, peakFilter, low;
    std::array<juce::dsp::IIR::Filter<float>, 2> a, b;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    for (size_t c = 0; c < 2; ++c)
    {
        warmHigh[c].setCoefficients (juce::IIRCoefficients::makeHighPass (rate, 45.0, 2.0));
        // Gains as linear factors: 10^0.3 ≈ 1.995 is +6 dB on the shelf, and 10^0.075 ≈ 1.189 is
        // +1.5 dB on the peak.
        shelf[c].setCoefficients (juce::IIRCoefficients::makeLowShelf (rate, 130.0, 1.0, std::pow (10.0f, 0.3f)));
        peakFilter[c].setCoefficients (juce::IIRCoefficients::makePeakFilter (rate, 1000.0, 0.3, std::pow (10.0f, 0.075f)));
        low[c].setCoefficients (juce::IIRCoefficients::makeLowPass (rate, 8000.0, 0.707));
    }

    const auto resetAll = [&]
    {
        for (size_t c = 0; c < 2; ++c)
        {
            for (auto* f : { &warmHigh[c], &shelf[c], &peakFilter[c], &low[c] })
                f->reset();

            a[c].reset();
            b[c].reset();
        }
    };

    const std::vector<Case> cases {
        { "warm modern", P::warm, 0, [&] (int c, float x) { return warmHigh[(size_t) c].processSingleSampleRaw (x); } },
        { "warm vintage", P::warm, 1, [&] (int c, float x)
          {
              const auto ci = (size_t) c;
              const auto u = warmHigh[ci].processSingleSampleRaw (x);
              const auto v = low[ci].processSingleSampleRaw (peakFilter[ci].processSingleSampleRaw (shelf[ci].processSingleSampleRaw (x)));
              // The high-pass result u and the shelf, peak and low-pass result v both start from
              // x. The explicit factors of 1.0f stay because, as the check below notes, such a mix
              // can round differently from the bare result.
              return x + 1.0f * (u + 1.0f * (v - u) - x);
          } },
        { "fx modern", P::fx, 0, [&] (int c, float x) { return b[(size_t) c].processSample (a[(size_t) c].processSample (x)); } },
        { "clara modern", P::clara, 0, [&] (int c, float x) { return a[(size_t) c].processSample (x); } },
    };

    const auto input = concatenate (sine (2, 4000, rate, 1000.0, 0.3f), noise (2, 4000, 0.2f, 5));

    for (const auto& test : cases)
    {
        resetAll();

        for (size_t c = 0; c < 2; ++c)
        {
            // fx is compared with a 350 Hz high-pass feeding a 3 kHz low-pass; clara with a single
            // 3 kHz peak of 10^0.15 ≈ 1.413, or +3 dB.
            if (std::string (test.stage) == P::fx)
            {
                a[c].coefficients = Coefficients::makeHighPass (rate, 350.0f, 0.707f);
                b[c].coefficients = Coefficients::makeLowPass (rate, 3000.0f, 0.707f);
            }
            else
            {
                a[c].coefficients = Coefficients::makePeakFilter (rate, 3000.0f, 0.707f, std::pow (10.0f, 0.15f));
            }

            a[c].reset();
            b[c].reset();
        }

        Harness h (2, rate);
        h.set (test.stage, 1).set (P::mode, (float) test.mode);
        h.prepare();
        const auto out = h.run (input, 512);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const auto expected = test.reference (c, input.getSample (c, i));
                const auto x = input.getSample (c, i);
                // The chain's stage mix x + 1 * (y - x) may round differently from y itself.
                ASSERT_EQ (out.getSample (c, i), x + 1.0f * (expected - x)) << test.name << " sample " << i;
            }
    }
}

TEST (ChainTransparency, TubeLeavesQuietSamplesAloneAndShapesLoudOnes)
{
    Harness quiet (1, rate);
    quiet.set (P::tube, 1);
    quiet.prepare();
    const auto low = sine (1, 4000, rate, 440.0, 0.1f);
    // At amplitude 0.1 the tube output must equal the input bit for bit.
    EXPECT_TRUE (bitIdentical (quiet.run (low), low));

    // -3 dBFS gets the full modern curve: k1 = 0.8.
    Harness loud (1, rate);
    loud.set (P::tube, 1);
    loud.prepare();
    const auto level = juce::Decibels::decibelsToGain (-3.0f);
    const auto out = loud.run (dc (1, 512, level));
    // −3 dBFS is about 0.708. tanh(0.425)/0.6 ≈ 0.668, and times 10^0.015 ≈ 1.035 that gives about
    // 0.692, so the expected value is 0.708 + 0.8·(0.692 − 0.708) ≈ 0.695, required exactly from
    // the first sample.
    const auto expected = level + 0.8f * (DspShapers::tanh (0.6f * level) / 0.6f * std::pow (10.0f, 0.015f) - level);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (out.getSample (0, i), expected);
}
