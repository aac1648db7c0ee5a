#include "ChainHarness.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <tuple>
#include <vector>

using namespace ChainTest;
namespace P = ParameterIds;

// Faults of the chain that show only across blocks: a state that goes stale, a switch that jumps, a bad
// sample that never leaves. Each test holds the chain to the sound a listener expects.
namespace
{
    constexpr double rate = 48000.0;
    constexpr juce::int64 driftSeed = 1357;
    const int wetSteps = static_cast<int> (std::floor (0.020 * rate));

    using Settings = std::vector<std::pair<const char*, float>>;

    // Everything off, the limiter off and no gain: a case names only what it turns on.
    const Settings plain { { P::inGainDb, 0.0f }, { P::outGainDb, 0.0f }, { P::clampCeilDb, 0.0f },
                           { P::releaseMs, 150.0f }, { P::inputHpf, 0.0f }, { P::inputLpf, 20001.0f },
                           { P::warm, 0 }, { P::clara, 0 }, { P::trafo, 0 }, { P::tube, 0 }, { P::grit, 0 },
                           { P::fx, 0 }, { P::mode, 0 }, { P::safeLimiterMode, 0 }, { P::clampLinkMode, 0 },
                           { P::bypassOn, 0 } };

    void apply (Harness& h, const Settings& settings)
    {
        for (const auto& [id, value] : settings)
            h.set (id, value);
    }

    float valueIn (const Settings& settings, std::string_view id)
    {
        for (const auto& [key, value] : settings)
            if (key == id)
                return value;

        for (const auto& [key, value] : plain)
            if (key == id)
                return value;

        return 0.0f;
    }

    // Prepared with the plain settings, then the case's, and a fixed drift: two such processors run alike.
    void prepareAlike (Harness& h, const Settings& settings)
    {
        apply (h, plain);
        apply (h, settings);
        h.processor.chain.useFixedDriftSeed (driftSeed);
        h.prepare();
    }

    // Runs the input in blocks. Before each block beforeBlock (index) may change settings; the blocks for
    // which hostBypasses (index) is true go through the host's bypass call instead of processBlock.
    juce::AudioBuffer<float> runBlocks (Harness& h, const juce::AudioBuffer<float>& input, int blockSize,
                                        const std::function<void (int)>& beforeBlock = {},
                                        const std::function<bool (int)>& hostBypasses = {})
    {
        juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());

        for (int start = 0, index = 0; start < input.getNumSamples(); start += blockSize, ++index)
        {
            const auto n = std::min (blockSize, input.getNumSamples() - start);
            juce::AudioBuffer<float> block (input.getNumChannels(), n);

            for (int c = 0; c < input.getNumChannels(); ++c)
                block.copyFrom (c, 0, input, c, start, n);

            if (beforeBlock)
                beforeBlock (index);

            if (hostBypasses && hostBypasses (index))
            {
                juce::MidiBuffer midi;
                h.processor.processBlockBypassed (block, midi);
                h.snapshots.push_back (h.meters());
            }
            else
            {
                h.process (block);
            }

            for (int c = 0; c < input.getNumChannels(); ++c)
                output.copyFrom (c, start, block, c, 0, n);
        }

        return output;
    }

    juce::AudioBuffer<float> sum (std::initializer_list<juce::AudioBuffer<float>> parts)
    {
        auto total = *parts.begin();

        for (auto it = parts.begin() + 1; it != parts.end(); ++it)
            for (int c = 0; c < total.getNumChannels(); ++c)
                total.addFrom (c, 0, *it, c, 0, total.getNumSamples());

        return total;
    }

    juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
    {
        juce::AudioBuffer<float> part (buffer.getNumChannels(), numSamples);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            part.copyFrom (c, 0, buffer, c, start, numSamples);

        return part;
    }

    // The largest difference over [start, end); infinite where a sample is not finite (a NaN would
    // otherwise slip through std::max).
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int end)
    {
        float largest = 0.0f;

        for (int c = 0; c < a.getNumChannels(); ++c)
        {
            for (int i = start; i < end; ++i)
            {
                const auto d = std::abs (a.getSample (c, i) - b.getSample (c, i));

                if (! std::isfinite (d))
                    return std::numeric_limits<float>::infinity();

                largest = std::max (largest, d);
            }
        }

        return largest;
    }

    float decibels (float gain) { return juce::Decibels::gainToDecibels (gain, -200.0f); }

    // A bass-heavy, music-like signal that stays well under full scale.
    juce::AudioBuffer<float> bassHeavy (int numSamples, juce::int64 seed)
    {
        return sum ({ musicLike (2, numSamples, rate, 0.15f, seed), sine (2, numSamples, rate, 50.0, 0.2f),
                      sine (2, numSamples, rate, 82.0, 0.08f, 1.1) });
    }
}

//==============================================================================
// No sample, finite or not, may leave the output or the meters non-finite, and the chain plays normally
// again right after the block that held it. A huge finite sample used to overflow in the input filters and
// leave NaN in every later sample, with the peak meters reading silence, until the next preparation.
TEST (ChainMends, NoInputMakesTheChainNonFiniteAndItHealsWithinABlock)
{
    constexpr int blockSize = 512, numBlocks = 48, badBlock = 10, compareFromBlock = 24;
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto largest = std::numeric_limits<float>::max();

    struct Configuration
    {
        const char* name;
        int numChannels;
        Settings settings;
        int unbypassAtBlock = 0; // with bypassOn in the settings: when it returns to 0
    };

    const std::vector<Configuration> configurations {
        { "all stages, Modern, Safe", 2, { { P::warm, 1 }, { P::clara, 1 }, { P::trafo, 1 }, { P::tube, 1 }, { P::grit, 1 },
                                           { P::fx, 1 }, { P::inputHpf, 40.0f }, { P::inputLpf, 12000.0f }, { P::safeLimiterMode, 1 } } },
        { "all stages, Vintage, Aggro, Dual Mono", 2, { { P::warm, 1 }, { P::clara, 1 }, { P::trafo, 1 }, { P::tube, 1 }, { P::grit, 1 },
                                                        { P::fx, 1 }, { P::mode, 1 }, { P::safeLimiterMode, 2 }, { P::clampLinkMode, 1 } } },
        { "Grit alone, Vintage", 2, { { P::grit, 1 }, { P::mode, 1 } } },
        { "+30 dB input, ceiling -6 dB, all stages, Safe", 2, { { P::inGainDb, 30.0f }, { P::clampCeilDb, -6.0f }, { P::warm, 1 },
                                                              { P::clara, 1 }, { P::trafo, 1 }, { P::tube, 1 }, { P::grit, 1 },
                                                              { P::fx, 1 }, { P::safeLimiterMode, 1 } } },
        { "mono, Warm and Trafo, Vintage, Safe", 1, { { P::warm, 1 }, { P::trafo, 1 }, { P::mode, 1 }, { P::safeLimiterMode, 1 } } },
        { "bypassed over the bad block", 2, { { P::warm, 1 }, { P::clara, 1 }, { P::trafo, 1 }, { P::fx, 1 },
                                              { P::inputHpf, 60.0f }, { P::safeLimiterMode, 1 }, { P::bypassOn, 1 } }, 16 },
    };

    // Bad samples, scattered over both channels of one block. A row of values that certainly overflow (or are
    // not finite) must be gone after the block; merely huge ones may ring on, but never into NaN.
    enum class Kind { nonFinite, absurd, huge, denormal };

    struct BadInput
    {
        const char* name;
        std::vector<Kind> kinds;
        std::vector<float> fixedValues {};
    };

    const std::vector<BadInput> badInputs {
        { "one sample of 3e38", {}, { 3.0e38f } },
        { "one sample of 2e37", {}, { 2.0e37f } },
        { "the extremes with NaN, infinities and denormals", {}, { -largest, largest, nan, inf, -inf, 1.0e-40f, -1.0e-44f } },
        { "a random mix of absurd and non-finite values", { Kind::absurd, Kind::nonFinite, Kind::absurd, Kind::denormal } },
        { "a random mix of huge values", { Kind::huge } },
    };

    const auto input = sum ({ sine (2, blockSize * numBlocks, rate, 55.0, 0.12f), sine (2, blockSize * numBlocks, rate, 220.5, 0.06f, 1.0),
                              sine (2, blockSize * numBlocks, rate, 1250.0, 0.04f, 2.0), sine (2, blockSize * numBlocks, rate, 3300.0, 0.03f),
                              noise (2, blockSize * numBlocks, 0.02f, 5) });

    juce::Random random (77);

    for (const auto& configuration : configurations)
    {
        const auto inGain = juce::Decibels::decibelsToGain (valueIn (configuration.settings, P::inGainDb));

        for (const auto& bad : badInputs)
        {
            SCOPED_TRACE (juce::String (configuration.name) + " / " + bad.name);

            const auto channels = configuration.numChannels;
            auto poisoned = input;
            poisoned.setSize (channels, input.getNumSamples(), true);
            auto cleaned = poisoned;

            std::vector<float> values = bad.fixedValues;

            for (int k = 0; k < 24 && ! bad.kinds.empty(); ++k)
            {
                const auto sign = random.nextBool() ? 1.0f : -1.0f;

                switch (bad.kinds[static_cast<size_t> (k) % bad.kinds.size()])
                {
                    case Kind::nonFinite: values.push_back (std::array { nan, inf, -inf }[static_cast<size_t> (random.nextInt (3))]); break;
                    case Kind::absurd:    values.push_back (sign * juce::jmap (random.nextFloat(), 3.0e38f, largest)); break;
                    case Kind::huge:      values.push_back (sign * std::pow (10.0f, juce::jmap (random.nextFloat(), 1.0f, 36.0f))); break;
                    case Kind::denormal:  values.push_back (sign * 1.0e-39f * random.nextFloat()); break;
                }
            }

            auto mustHeal = true;

            for (const auto value : values)
            {
                const auto c = random.nextInt (channels);
                const auto i = badBlock * blockSize + random.nextInt (blockSize);
                poisoned.setSample (c, i, value);
                cleaned.setSample (c, i, 0.0f);

                // A value that neither overflows nor vanishes is a real (if absurd) peak: it may ring on.
                const auto overflows = ! std::isfinite (value) || std::abs (value) * inGain >= 1.0e38f;
                mustHeal = mustHeal && (overflows || std::abs (value) < 1.0e-30f);
            }

            // The reference hears silence where the bad samples were.
            Harness h (channels, rate), reference (channels, rate);
            prepareAlike (h, configuration.settings);
            prepareAlike (reference, configuration.settings);

            const auto unbypass = [at = configuration.unbypassAtBlock] (Harness& x)
            {
                return [&x, at] (int index) { if (at > 0 && index == at) x.set (P::bypassOn, 0); };
            };

            const auto out = runBlocks (h, poisoned, blockSize, unbypass (h));
            const auto expected = runBlocks (reference, cleaned, blockSize, unbypass (reference));

            int nonFiniteBlocks = 0, nonFiniteMeterBlocks = 0;

            for (int b = 0; b < numBlocks; ++b)
            {
                if (! allFinite (slice (out, b * blockSize, blockSize)))
                    ++nonFiniteBlocks;

                const auto& m = h.snapshots[static_cast<size_t> (b)];
                const auto metersFinite = std::all_of (m.peakDb.begin(), m.peakDb.end(), [] (float v) { return std::isfinite (v); })
                                          && std::all_of (m.stageDb.begin(), m.stageDb.end(), [] (float v) { return std::isfinite (v); });

                if (! metersFinite)
                    ++nonFiniteMeterBlocks;
            }

            EXPECT_EQ (nonFiniteBlocks, 0) << "of " << numBlocks << " blocks";
            EXPECT_EQ (nonFiniteMeterBlocks, 0) << "of " << numBlocks << " blocks";

            if (mustHeal)
            {
                // The next block plays again (a fade in from silence is fine) ...
                const auto next = slice (out, (badBlock + 1) * blockSize, blockSize);
                const auto nextExpected = slice (expected, (badBlock + 1) * blockSize, blockSize);
                const auto nextPeak = allFinite (next) ? peak (next) : 0.0f;
                EXPECT_GT (nextPeak, 0.1f * peak (nextExpected));

                // ... and once the filters have settled it sounds as if the bad samples had been silence.
                const auto from = compareFromBlock * blockSize;
                const auto difference = largestDifference (out, expected, from, out.getNumSamples());
                const auto level = peak (expected, from);
                EXPECT_LE (difference, 0.1f * level) << "difference " << decibels (difference) << " dBFS at a level of "
                                                     << decibels (level) << " dBFS";

                // The peak meters read that sound again.
                auto meterError = 0.0f;

                for (int b = compareFromBlock; b < numBlocks; ++b)
                    for (size_t c = 0; c < 2; ++c)
                        meterError = std::max (meterError, std::abs (h.snapshots[static_cast<size_t> (b)].peakDb[c]
                                                                     - reference.snapshots[static_cast<size_t> (b)].peakDb[c]));

                EXPECT_LE (meterError, 1.0f) << "dB off the output peak";
            }
        }
    }
}

//==============================================================================
// Un-bypassing must sound like an ideal 20 ms cross-fade from the dry input into a chain that was never
// bypassed: every stateful stage that is on keeps its state moving while bypassed. The level-dependent
// stages rest, so the only differences are stale filter and oscillator states.
TEST (ChainMends, UnBypassCrossFadesIntoAChainThatWasNeverBypassed)
{
    constexpr int blockSize = 512, bypassOnBlock = 40, bypassOffBlock = 70, numBlocks = 100;

    struct Case { const char* name; Settings settings; };

    const std::vector<Case> cases {
        { "input high-pass and low-pass", { { P::inputHpf, 80.0f }, { P::inputLpf, 6000.0f } } },
        { "Warm, Modern", { { P::warm, 1 } } },
        { "Warm, Vintage", { { P::warm, 1 }, { P::mode, 1 } } },
        { "Clara, Vintage", { { P::clara, 1 }, { P::mode, 1 } } },
        { "FX, Modern", { { P::fx, 1 } } },
        { "Trafo, Modern", { { P::trafo, 1 } } },
    };

    const auto dry = bassHeavy (blockSize * numBlocks, 21);
    const auto switchBack = bypassOffBlock * blockSize;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Harness switched (2, rate), reference (2, rate);
        prepareAlike (switched, c.settings);
        prepareAlike (reference, c.settings);

        const auto out = runBlocks (switched, dry, blockSize, [&switched] (int index)
        {
            if (index == bypassOnBlock) switched.set (P::bypassOn, 1);
            if (index == bypassOffBlock) switched.set (P::bypassOn, 0);
        });
        const auto processed = runBlocks (reference, dry, blockSize);

        // The Clamp stays at rest, and the stage changes the sound enough to matter.
        for (const auto& m : reference.snapshots)
            ASSERT_EQ (m.stageDb[4], 0.0f);

        ASSERT_GT (largestDifference (processed, dry, 0, dry.getNumSamples()), 0.01f);

        // The wet ramp's first step lands on the first sample of the block in which bypassOn is 0 again.
        auto ideal = dry;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = switchBack; i < dry.getNumSamples(); ++i)
            {
                const auto wet = std::min (1.0, static_cast<double> (i - switchBack + 1) / wetSteps);
                const auto d = static_cast<double> (dry.getSample (ch, i));
                ideal.setSample (ch, i, static_cast<float> (d + (processed.getSample (ch, i) - d) * wet));
            }
        }

        const auto difference = largestDifference (out, ideal, switchBack, dry.getNumSamples());
        EXPECT_LT (difference, 1.0e-4f) << decibels (difference) << " dBFS";
    }
}

//==============================================================================
// The expert input-filter switch must fade the filters out over their on-ramps, exactly as turning them
// off by their parameters does, instead of dropping them within one sample.
TEST (ChainMends, InputFilterSwitchFadesLikeTurningTheFiltersOff)
{
    constexpr int blockSize = 512, switchBlock = 12, numBlocks = 30;

    struct Case { const char* name; float highPass, lowPass; };

    const auto input = sum ({ musicLike (2, blockSize * numBlocks, rate, 0.4f, 8), sine (2, blockSize * numBlocks, rate, 40.0, 0.3f) });

    for (const auto& c : { Case { "high-pass", 200.0f, 20001.0f }, Case { "low-pass", 0.0f, 1500.0f }, Case { "both", 200.0f, 1500.0f } })
    {
        SCOPED_TRACE (c.name);
        const Settings filters { { P::inputHpf, c.highPass }, { P::inputLpf, c.lowPass } };
        Harness switched (2, rate), turnedOff (2, rate);
        prepareAlike (switched, filters);
        prepareAlike (turnedOff, filters);

        const auto out = runBlocks (switched, input, blockSize, [&switched] (int index)
        {
            if (index == switchBlock) switched.processor.inputFilterBypass.store (1, std::memory_order_relaxed);
        });
        const auto expected = runBlocks (turnedOff, input, blockSize, [&turnedOff] (int index)
        {
            if (index == switchBlock) turnedOff.set (P::inputHpf, 0.0f).set (P::inputLpf, 20001.0f);
        });

        const auto difference = largestDifference (out, expected, 0, input.getNumSamples());
        EXPECT_LT (difference, 1.0e-4f) << decibels (difference) << " dBFS";
    }
}

//==============================================================================
// The safe limiter, switched off while it reduces and on again later over a quiet signal, must start from
// rest instead of ducking the quiet signal with the gain it had.
TEST (ChainMends, SafeLimiterComesBackWithoutAStaleGain)
{
    constexpr int blockSize = 512;
    const auto outGain = juce::Decibels::decibelsToGain (6.0f);

    struct Case { const char* name; float mode, link; };

    for (const auto& c : { Case { "Safe, Stereo", 1, 0 }, Case { "Aggro, Stereo", 2, 0 }, Case { "Safe, Dual Mono", 1, 1 } })
    {
        SCOPED_TRACE (c.name);
        Harness h (2, rate);
        prepareAlike (h, { { P::outGainDb, 6.0f }, { P::safeLimiterMode, c.mode }, { P::clampLinkMode, c.link } });

        // 0.9 before the output gain: the Clamp rests, the limiter takes about 5 dB off.
        runBlocks (h, sine (2, blockSize * 30, rate, 200.0, 0.9f), blockSize);
        ASSERT_LT (h.snapshots.back().stageDb[0], -3.0f);

        h.set (P::safeLimiterMode, 0);
        runBlocks (h, sine (2, blockSize * 20, rate, 200.0, 0.9f), blockSize);

        const auto quiet = sine (2, blockSize * 10, rate, 200.0, 0.05f);
        runBlocks (h, quiet, blockSize);

        h.set (P::safeLimiterMode, c.mode);
        const auto quietAgain = sine (2, blockSize * 60, rate, 200.0, 0.05f);
        const auto out = runBlocks (h, quietAgain, blockSize);

        // The quiet signal lies far under the threshold: it comes out at its level after the output gain.
        auto worstDb = 0.0f;

        for (int start = 0; start < out.getNumSamples(); start += blockSize)
            worstDb = std::min (worstDb, decibels (peak (out, start, blockSize) / (outGain * peak (quietAgain, start, blockSize))));

        EXPECT_GT (worstDb, -0.05f) << "ducked by up to " << -worstDb << " dB";
    }
}

//==============================================================================
// A stage switched off and on again within its ramp must keep its ringing tail: the pending reset of the
// switch-on belongs to a stage that had been off, not to one that never left.
TEST (ChainMends, QuickOffAndOnKeepsTheStageTailIntoSilence)
{
    constexpr int blockSize = 256, offBlock = 20, onBlock = 22, silentBlock = 40, numBlocks = 44;

    struct Case { const char* name; Settings settings; double hz; };

    const std::vector<Case> cases {
        { "Warm, Modern", { { P::warm, 1 } }, 60.0 },
        { "Warm, Vintage", { { P::warm, 1 }, { P::mode, 1 } }, 60.0 },
        { "Clara, Modern", { { P::clara, 1 } }, 3000.0 },
        { "Clara, Vintage", { { P::clara, 1 }, { P::mode, 1 } }, 2400.0 },
        { "FX, Modern", { { P::fx, 1 } }, 1000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = concatenate (sine (2, silentBlock * blockSize, rate, c.hz, 0.5f),
                                        silence (2, (numBlocks - silentBlock) * blockSize));
        const auto id = c.settings.front().first;

        Harness toggled (2, rate), steady (2, rate);
        prepareAlike (toggled, c.settings);
        prepareAlike (steady, c.settings);

        // Off, then on again two blocks (10.7 ms) later, within the 20 ms ramp.
        const auto out = runBlocks (toggled, input, blockSize, [&toggled, id] (int index)
        {
            if (index == offBlock) toggled.set (id, 0);
            if (index == onBlock) toggled.set (id, 1);
        });
        const auto expected = runBlocks (steady, input, blockSize);

        const auto from = silentBlock * blockSize;
        const auto tail = peak (expected, from);
        ASSERT_GT (tail, 1.0e-3f);

        const auto difference = largestDifference (out, expected, from, input.getNumSamples());
        EXPECT_LT (difference, 0.01f * tail) << "difference " << decibels (difference) << " dBFS on a tail of "
                                             << decibels (tail) << " dBFS";
    }
}

//==============================================================================
// A change of the knee (by the Mode or the expert clip shape) must glide like the other Mode-dependent
// stages, not step at the block boundary. The signal's crest sits on the boundary, held by the leveller
// just under a -6 dB ceiling, where the knees differ most.
//
// The click measure is the largest second difference ("bend") of the change's effect: the output minus
// that of a chain that kept the old knee. Faded in over 30 ms, the effect bends no more than the two knees'
// difference does on its own (up to 3e-4 on this signal) plus 0.02 / 1440 = 1.4e-5 where the fade starts.
// The limit allows 1e-4 over that: 7 times the fade's share, 80 times under the smallest step (-42 dBFS).
TEST (ChainMends, KneeChangesGlideInsteadOfStepping)
{
    constexpr int blockSize = 512, switchBlock = 20, numBlocks = 30;
    constexpr double hz = 60.0;
    const auto boundary = switchBlock * blockSize;
    const auto phase = juce::MathConstants<double>::halfPi - juce::MathConstants<double>::twoPi * hz * boundary / rate;
    const auto input = sine (2, blockSize * numBlocks, rate, hz, 0.5f, phase);

    struct Case { const char* name; float modeBefore, modeAfter; int shapeBefore, shapeAfter; };

    for (const auto& c : { Case { "Mode Modern to Vintage", 0, 1, 0, 0 }, Case { "Mode Vintage to Modern", 1, 0, 0, 0 },
                           Case { "clip shape 0 to 2, Modern", 0, 0, 0, 2 }, Case { "clip shape 2 to 0, Modern", 0, 0, 2, 0 },
                           Case { "clip shape 1 to 2, Vintage", 1, 1, 1, 2 } })
    {
        SCOPED_TRACE (c.name);
        Harness changed (2, rate), oldKnee (2, rate), newKnee (2, rate);

        for (auto [h, mode, shape] : { std::tuple { &changed, c.modeBefore, c.shapeBefore }, std::tuple { &oldKnee, c.modeBefore, c.shapeBefore },
                                       std::tuple { &newKnee, c.modeAfter, c.shapeAfter } })
        {
            h->processor.clipShapeOne.store (shape);
            prepareAlike (*h, { { P::inGainDb, 6.0f }, { P::clampCeilDb, -6.0f }, { P::mode, mode } });
        }

        const auto out = runBlocks (changed, input, blockSize, [&changed, &c] (int index)
        {
            if (index == switchBlock)
            {
                changed.set (P::mode, c.modeAfter);
                changed.processor.clipShapeOne.store (c.shapeAfter);
            }
        });
        const auto before = runBlocks (oldKnee, input, blockSize);
        const auto after = runBlocks (newKnee, input, blockSize);

        auto bend = 0.0f, ownBend = 0.0f, step = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto effect = [&] (int i) { return out.getSample (ch, i) - before.getSample (ch, i); };
            const auto difference = [&] (int i) { return after.getSample (ch, i) - before.getSample (ch, i); };

            for (int i = boundary - 16; i < input.getNumSamples() - 1; ++i)
            {
                bend = std::max (bend, std::abs (effect (i + 1) - 2.0f * effect (i) + effect (i - 1)));
                ownBend = std::max (ownBend, std::abs (difference (i + 1) - 2.0f * difference (i) + difference (i - 1)));
            }

            step = std::max (step, std::abs (effect (boundary) - effect (boundary - 1)));
        }

        // The knees must differ on this signal, or the measure would say nothing.
        ASSERT_GT (largestDifference (after, before, boundary, input.getNumSamples()), 5.0e-3f);
        EXPECT_LT (bend, ownBend + 1.0e-4f) << "step at the boundary " << decibels (step) << " dBFS";
    }
}

//==============================================================================
// The host's own bypass (the framework calls processBlockBypassed) must cross-fade both ways exactly like
// bypassOn, instead of jumping between the processed and the dry signal.
TEST (ChainMends, HostBypassCrossFadesLikeTheBypassSwitch)
{
    constexpr int blockSize = 512, bypassFrom = 20, bypassUntil = 40, numBlocks = 60;
    const Settings settings { { P::warm, 1 }, { P::clara, 1 }, { P::trafo, 1 }, { P::tube, 1 }, { P::grit, 1 }, { P::fx, 1 },
                              { P::inputHpf, 60.0f }, { P::inGainDb, 6.0f }, { P::safeLimiterMode, 1 } };
    const auto input = musicLike (2, blockSize * numBlocks, rate, 0.5f, 31);

    Harness host (2, rate), own (2, rate);
    prepareAlike (host, settings);
    prepareAlike (own, settings);

    const auto out = runBlocks (host, input, blockSize, {}, [] (int index) { return index >= bypassFrom && index < bypassUntil; });
    const auto expected = runBlocks (own, input, blockSize, [&own] (int index)
    {
        if (index == bypassFrom) own.set (P::bypassOn, 1);
        if (index == bypassUntil) own.set (P::bypassOn, 0);
    });

    for (const auto [name, from, to] : { std::tuple { "into the host's bypass", bypassFrom, bypassUntil },
                                         std::tuple { "out of it", bypassUntil, numBlocks } })
    {
        const auto difference = largestDifference (out, expected, from * blockSize, to * blockSize);
        EXPECT_LT (difference, 1.0e-6f) << name << ": " << decibels (difference) << " dBFS";
    }
}

// A block that comes through the host's bypass right after a preparation or a reset is the input itself,
// with no fade out of a processed signal that was never heard; leaving the host's bypass then fades in
// like a processor prepared with bypassOn.
TEST (ChainMends, HostBypassAfterPreparationOrResetIsExactlyDry)
{
    constexpr int blockSize = 512, bypassedBlocks = 10, numBlocks = 20;
    const Settings settings { { P::warm, 1 }, { P::trafo, 1 }, { P::grit, 1 }, { P::inGainDb, 6.0f }, { P::safeLimiterMode, 1 } };
    const auto input = musicLike (2, blockSize * numBlocks, rate, 0.5f, 32);
    const auto dryPart = slice (input, 0, blockSize * bypassedBlocks);

    // After a preparation.
    auto bypassedSettings = settings;
    bypassedSettings.emplace_back (P::bypassOn, 1.0f);

    Harness host (2, rate), own (2, rate);
    prepareAlike (host, settings);
    prepareAlike (own, bypassedSettings);

    const auto out = runBlocks (host, input, blockSize, {}, [] (int index) { return index < bypassedBlocks; });
    const auto expected = runBlocks (own, input, blockSize, [&own] (int index) { if (index == bypassedBlocks) own.set (P::bypassOn, 0); });

    EXPECT_TRUE (bitIdentical (slice (out, 0, dryPart.getNumSamples()), dryPart));
    const auto difference = largestDifference (out, expected, blockSize * bypassedBlocks, input.getNumSamples());
    EXPECT_LT (difference, 1.0e-6f) << "leaving the host's bypass: " << decibels (difference) << " dBFS";

    // After a reset in the middle of processing.
    host.run (input, blockSize);
    host.processor.reset();
    const auto afterReset = runBlocks (host, dryPart, blockSize, {}, [] (int) { return true; });
    EXPECT_TRUE (bitIdentical (afterReset, dryPart));
}
