/*
 * Runs the processor's processBlock inside a function marked nonblocking, so the realtime
 * sanitizer reports any allocation, lock or wait that processing reaches. One test first shows the
 * sanitizer is active: an allocation in such a function must end the process with its report. The
 * other test walks a list of configurations, each in a fresh harness. For each one it sets the
 * starting parameters and prepares, then processes blocks while stages, modes, resets and cut-offs
 * change between them on the same thread. Each configuration's block counter must equal the number
 * of blocks it ran.
 */
#include "ChainHarness.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ChainTest;
namespace P = ParameterIds;

// The sanitizer checks at run time everything these functions reach; the compile-time effect analysis
// cannot see into the shared code, so its warnings are not wanted here.
#pragma clang diagnostic ignored "-Wfunction-effects"
#pragma clang diagnostic ignored "-Wperf-constraint-implies-noexcept"

namespace
{
    void processInRealtime (PivraAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) [[clang::nonblocking]]
    {
        processor.processBlock (buffer, midi);
    }

    // Allocates only to give the death test something to catch; the caller frees the memory
    // outside the nonblocking function.
    void* allocateInRealtime (size_t size) [[clang::nonblocking]]
    {
        return std::malloc (size);
    }

    // knee and filterBypass go straight into the processor's clipShapeOne and inputFilterBypass
    // before prepare. parameters holds plain values set by id.
    struct Configuration
    {
        const char* name;
        int numChannels;
        int blockSize;
        std::vector<std::pair<const char*, float>> parameters;
        int knee = 0;
        int filterBypass = 0;
    };

    // Block sizes run from 1 to 40000 samples. "huge blocks" is larger than the 2048 the harness
    // is prepared for.
    const std::vector<Configuration> configurations {
        { "defaults stereo", 2, 512, {} },
        { "defaults mono", 1, 512, {} },
        { "everything modern", 2, 256, { { P::warm, 1 }, { P::clara, 1 }, { P::trafo, 1 }, { P::tube, 1 }, { P::grit, 1 }, { P::fx, 1 } } },
        { "everything vintage dual mono aggro", 2, 64, { { P::warm, 1 }, { P::clara, 1 }, { P::trafo, 1 }, { P::tube, 1 }, { P::grit, 1 },
                                                        { P::fx, 1 }, { P::mode, 1 }, { P::clampLinkMode, 1 }, { P::safeLimiterMode, 2 } }, 2 },
        { "everything mono vintage", 1, 128, { { P::warm, 1 }, { P::clara, 1 }, { P::trafo, 1 }, { P::tube, 1 }, { P::grit, 1 },
                                               { P::fx, 1 }, { P::mode, 1 } }, 1 },
        { "filters on, limiter off", 2, 1, { { P::inputHpf, 120.0f }, { P::inputLpf, 9000.0f }, { P::safeLimiterMode, 0 } } },
        { "filters bypassed", 2, 7, { { P::inputHpf, 120.0f }, { P::inputLpf, 9000.0f } }, 0, 1 },
        { "huge blocks", 2, 40000, { { P::warm, 1 }, { P::grit, 1 }, { P::inGainDb, 12.0f } } },
    };

    // Between blocks: stages switched on and off (their pending resets), modes, links and limiter modes,
    // the bypass, cut-offs moving every block, host resets and silence.
    void changeBetweenBlocks (Harness& h, int block)
    {
        // Worked example with period 3: blocks 0–2 give 0, blocks 3–5 give 1, blocks 6–8 give 0
        // again.
        const auto on = [block] (int period) { return (block / period) % 2 == 1 ? 1.0f : 0.0f; };

        // Each case touches a different group, so every group is revisited once per eight blocks.
        // Case 6 resets the processor between two blocks of signal.
        switch (block % 8)
        {
            case 1: h.set (P::warm, on (3)).set (P::clara, on (5)); break;
            case 2: h.set (P::grit, on (4)).set (P::fx, on (6)); break;
            case 3: h.set (P::mode, on (2)).set (P::clampLinkMode, on (3)); break;
            case 4: h.set (P::safeLimiterMode, (float) (block % 3)); break;
            case 5: h.set (P::bypassOn, on (5)); break;
            case 6: h.processor.reset(); break;
            case 7: h.set (P::trafo, on (4)).set (P::tube, on (2)); break;
            default: break;
        }

        // Cut-offs, ceiling and release move every block. For block 12: hpf 20+10·12=140, lpf
        // 20001−700·1=19301, ceiling −0.5·5=−2.5, release 1+50·2=101.
        h.set (P::inputHpf, 20.0f + 10.0f * (float) (block % 13)).set (P::inputLpf, 20001.0f - 700.0f * (float) (block % 11));
        h.set (P::clampCeilDb, -0.5f * (float) (block % 7)).set (P::releaseMs, 1.0f + 50.0f * (float) (block % 5));
    }
}

TEST (Realtime, TheSanitizerCatchesAnAllocation)
{
    EXPECT_DEATH (std::free (allocateInRealtime (64)), "RealtimeSanitizer");
}

TEST (Realtime, ProcessBlockNeverAllocatesLocksOrWaits)
{
    for (const auto& configuration : configurations)
    {
        // The prepared maximum is capped at 2048, while blocks may be far larger.
        Harness h (configuration.numChannels, 48000.0, std::min (configuration.blockSize, 2048));

        for (const auto& [id, value] : configuration.parameters)
            h.set (id, value);

        h.processor.clipShapeOne = configuration.knee;
        h.processor.inputFilterBypass = configuration.filterBypass;
        h.prepare();

        // Only "huge blocks" reaches 4096, so it runs 6 blocks instead of 48.
        const auto numBlocks = configuration.blockSize >= 4096 ? 6 : 48;
        const auto signal = musicLike (configuration.numChannels, configuration.blockSize, 48000.0, 1.5f, 1);
        juce::AudioBuffer<float> block (configuration.numChannels, configuration.blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            changeBetweenBlocks (h, b);

            // Blocks 8, 17, 26, … are silent.
            if (b % 9 == 8)
                block.clear();
            else
                block.makeCopyOf (signal, true);

            processInRealtime (h.processor, block, midi);
        }

        EXPECT_EQ (h.processor.meterBlockCounter.load(), numBlocks) << configuration.name;
    }
}
