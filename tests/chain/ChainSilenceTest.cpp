#include "ChainHarness.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

using namespace ChainTest;
namespace P = ParameterIds;

namespace
{
    const char* const factoryPresets[] { "808 Texture", "All Lights On", "Colourful Master Bus", "Default", "Drum Bus",
                                         "Guitar Push", "Instrument Bus Is Safe", "Kick Drum Helper", "Loop Goodness",
                                         "Lots Of Excitement", "Mix Bus Rounder", "PreMaster Warmth", "Smash N Grab",
                                         "Vintage Bass", "Warm Hug" };

    // A factory preset by name, or (for an empty name) the hot bus: Warm on, Input +12 dB, Clamp -6 dB, limiter Safe.
    void arrange (Harness& h, const juce::String& preset)
    {
        if (preset.isEmpty())
        {
            h.set (P::warm, 1).set (P::inGainDb, 12.0f).set (P::clampCeilDb, -6.0f).set (P::safeLimiterMode, 1);
            return;
        }

        const auto file = h.processor.presetManager->getFactoryFolder().getChildFile (preset + ".qel");
        ASSERT_TRUE (h.processor.presetManager->loadPresetFile (file)) << preset;
    }

    // Music over a 55 Hz tone, peaking at about 0.75.
    juce::AudioBuffer<float> loudBass (int numSamples, double rate)
    {
        auto audio = musicLike (2, numSamples, rate, 0.35f, 7);
        const auto tone = sine (2, numSamples, rate, 55.0, 0.4f);

        for (int c = 0; c < 2; ++c)
            audio.addFrom (c, 0, tone, c, 0, numSamples);

        audio.applyGain (0.75f / peak (audio));
        return audio;
    }

    // The largest step from one sample to the next, from the given sample on.
    float largestStep (const juce::AudioBuffer<float>& audio, int start)
    {
        float largest = 0.0f;

        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = std::max (1, start); i < audio.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (audio.getSample (c, i) - audio.getSample (c, i - 1)));

        return largest;
    }

    // The loud bass, cut inside a block into one second of what follows; the output from the cut on.
    juce::AudioBuffer<float> cutInto (const juce::String& preset, double rate, int blockSize,
                                      const juce::AudioBuffer<float>& after, int cut)
    {
        Harness h (2, rate, blockSize);
        h.processor.chain.useFixedDriftSeed (5);
        arrange (h, preset);
        h.prepare();

        auto input = loudBass (cut + after.getNumSamples(), rate);

        for (int c = 0; c < 2; ++c)
            input.copyFrom (c, cut, after, c, 0, after.getNumSamples());

        const auto out = h.run (input, blockSize);
        juce::AudioBuffer<float> tail (2, after.getNumSamples());

        for (int c = 0; c < 2; ++c)
            tail.copyFrom (c, 0, out, c, cut, after.getNumSamples());

        return tail;
    }
}

// The stages before the level stages ring on after the input stops: the gains they reduced let go at their
// own pace, so the tail that dies away into digital silence moves no more than one dying away into a noise
// floor, for every factory preset and a hot bus, at both block sizes and sample rates.
TEST (ChainSilence, ATailIntoDigitalSilenceMovesAsOneIntoNoise)
{
    std::vector<juce::String> cases { {} };

    for (const auto* name : factoryPresets)
        cases.emplace_back (name);

    for (const auto rate : { 44100.0, 96000.0 })
    {
        const auto length = static_cast<int> (rate);
        const auto fromTwoMs = static_cast<int> (0.002 * rate);

        for (const auto blockSize : { 64, 512 })
        {
            // Inside a block of either size.
            const auto cut = static_cast<int> (0.6 * rate) / 512 * 512 + 200;

            for (const auto& preset : cases)
            {
                const auto intoSilence = largestStep (cutInto (preset, rate, blockSize, silence (2, length), cut), fromTwoMs);
                const auto intoNoise = largestStep (cutInto (preset, rate, blockSize, noise (2, length, 2.0e-6f, 3), cut), fromTwoMs);

                EXPECT_LE (intoSilence, 1.5f * intoNoise + 0.002f)
                    << (preset.isEmpty() ? "hot bus" : preset) << " at " << rate << " Hz, blocks of " << blockSize
                    << ": " << juce::Decibels::gainToDecibels (intoSilence) << " dBFS against "
                    << juce::Decibels::gainToDecibels (intoNoise) << " dBFS";
            }
        }
    }
}

// Once the tails have died away in silence, a loud hit starts with the gains of a freshly prepared chain. (Warm's
// filters keep a float limit cycle of about 1e-6 that a fresh chain lacks: the outputs agree to -60 dBFS, where
// a stale reduction would differ by tenths.)
TEST (ChainSilence, AHitAfterALongPauseMeetsTheGainsOfAFreshChain)
{
    for (const auto blockSize : { 64, 512 })
    {
        const auto rate = 48000.0;
        const auto hit = sine (2, 4800, rate, 80.0, 0.9f);

        Harness played (2, rate, blockSize), fresh (2, rate, blockSize);

        for (auto* h : { &played, &fresh })
        {
            arrange (*h, {});
            h->set (P::grit, 1);
            h->prepare();
        }

        played.run (loudBass (static_cast<int> (0.5 * rate), rate), blockSize);
        EXPECT_LT (played.processor.chain.getClampLinkedEnv(), 0.5);
        EXPECT_LT (played.processor.chain.getGritGain(), 0.9);
        played.run (silence (2, static_cast<int> (2.0 * rate)), blockSize);

        for (const auto envelope : { played.processor.chain.getClampLinkedEnv(), played.processor.chain.getSafeLinkedEnv() })
            EXPECT_EQ (envelope, 1.0) << blockSize;

        EXPECT_EQ (played.processor.chain.getGritGain(), 1.0) << blockSize;
        EXPECT_LT (maxDifference (played.run (hit, blockSize), fresh.run (hit, blockSize)), 1.0e-3f) << blockSize;
    }
}
