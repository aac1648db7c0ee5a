#include "ChainHarness.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ChainTest;
namespace P = ParameterIds;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int blocksBefore = 40, blocksAfter = 40;
    const auto inaudible = juce::Decibels::decibelsToGain (-80.0f);

    using Action = std::function<void (PivraAudioProcessor&)>;

    juce::File factoryPreset (PivraAudioProcessor& processor, const char* name)
    {
        return processor.presetManager->getFactoryFolder().getChildFile (juce::String (name) + ".qel");
    }

    juce::MemoryBlock hostState (PivraAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    void restore (PivraAudioProcessor& processor, const juce::MemoryBlock& state)
    {
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    // A bass line with some music over it, loud enough for the Clamp to work.
    juce::AudioBuffer<float> bassLine (int numSamples)
    {
        auto audio = musicLike (2, numSamples, rate, 0.2f, 11);
        audio.addFrom (0, 0, sine (1, numSamples, rate, 60.0, 0.6f), 0, 0, numSamples);
        audio.addFrom (1, 0, sine (1, numSamples, rate, 60.0, 0.6f, 1.1), 0, 0, numSamples);
        return audio;
    }

    void setPlain (PivraAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Warm and Clara on, Input +6 dB, Clamp -6 dB.
    void colour (PivraAudioProcessor& processor)
    {
        setPlain (processor, P::warm, 1);
        setPlain (processor, P::clara, 1);
        setPlain (processor, P::inGainDb, 6.0f);
        setPlain (processor, P::clampCeilDb, -6.0f);
    }

    // Two chains arranged alike play the bass line. Between two blocks the first is given the action; the
    // second, when `automate` is set, gets the parameter values the action left, as a host's automation
    // sets them. Returns the largest difference between the two outputs.
    float deviation (const Action& arrange, const Action& action, bool automate)
    {
        Harness h (2, rate, blockSize), twin (2, rate, blockSize);

        for (auto* x : { &h, &twin })
        {
            x->processor.chain.useFixedDriftSeed (9);
            arrange (x->processor);
            x->prepare();
        }

        const auto input = bassLine (blockSize * (blocksBefore + blocksAfter));
        juce::AudioBuffer<float> block (2, blockSize), twinBlock (2, blockSize);
        float largest = 0.0f;

        for (int b = 0; b < blocksBefore + blocksAfter; ++b)
        {
            if (b == blocksBefore)
            {
                action (h.processor);

                if (automate)
                {
                    const auto& own = h.processor.getParameters();
                    const auto& twins = twin.processor.getParameters();

                    for (int i = 0; i < own.size(); ++i)
                        twins[i]->setValueNotifyingHost (own[i]->getValue());
                }
            }

            for (int c = 0; c < 2; ++c)
            {
                block.copyFrom (c, 0, input, c, b * blockSize, blockSize);
                twinBlock.copyFrom (c, 0, input, c, b * blockSize, blockSize);
            }

            h.process (block);
            twin.process (twinBlock);
            largest = std::max (largest, maxDifference (block, twinBlock));
        }

        return largest;
    }

    struct Case
    {
        const char* name;
        Action arrange, action;
    };

    std::string inDecibels (float gain) { return std::to_string (juce::Decibels::gainToDecibels (gain, -200.0f)) + " dBFS"; }
}

// A state whose values are the current ones changes nothing that can be heard.
TEST (ChainStateChange, AStateWithTheCurrentValuesIsInaudible)
{
    const Case cases[] {
        { "a host restores the state it just saved", colour,
          [] (PivraAudioProcessor& p) { restore (p, hostState (p)); } },
        { "a switch between identical slots",
          [] (PivraAudioProcessor& p)
          {
              setPlain (p, P::warm, 1);
              setPlain (p, P::inGainDb, 4.0f);
              p.copyActiveSlotToOther();
          },
          [] (PivraAudioProcessor& p) { p.switchToSlotB(); } },
        { "a reload of the loaded preset",
          [] (PivraAudioProcessor& p) { p.loadPresetIntoActiveSlot (factoryPreset (p, "Drum Bus"), "Factory/Drum Bus"); },
          [] (PivraAudioProcessor& p) { p.loadPresetIntoActiveSlot (factoryPreset (p, "Drum Bus"), "Factory/Drum Bus"); } },
        { "a paste of the live state", colour,
          [] (PivraAudioProcessor& p)
          {
              juce::MemoryBlock blob;
              ASSERT_TRUE (p.readSlotState (0, blob));
              ASSERT_TRUE (p.storeSlotState (0, blob));
          } },
        { "a reset of a slot at its defaults", [] (PivraAudioProcessor&) {},
          [] (PivraAudioProcessor& p) { p.resetSlotToDefaults (0); } },
    };

    for (const auto& c : cases)
    {
        const auto difference = deviation (c.arrange, c.action, false);
        EXPECT_LT (difference, inaudible) << c.name << ": " << inDecibels (difference);
    }
}

// A state with other values is heard exactly as the same values set by the host's automation at that block
// (Trafo stays off: its drift is random).
TEST (ChainStateChange, AStateWithOtherValuesSoundsAsAutomation)
{
    // Slot B differs from A (colour) in the input gain, Clara, Tube, Grit, the release and the link.
    const auto twoSlots = [] (PivraAudioProcessor& p)
    {
        colour (p);
        p.copyActiveSlotToOther();
        p.switchToSlotB();
        setPlain (p, P::inGainDb, 9.0f);
        setPlain (p, P::clara, 0);
        setPlain (p, P::tube, 1);
        setPlain (p, P::grit, 1);
        setPlain (p, P::releaseMs, 40.0f);
        setPlain (p, P::clampLinkMode, 1);
        p.switchToSlotA();
    };

    const Case cases[] {
        { "an A/B switch", twoSlots, [] (PivraAudioProcessor& p) { p.switchToSlotB(); } },
        { "a B/A switch", [twoSlots] (PivraAudioProcessor& p) { twoSlots (p); p.switchToSlotB(); },
          [] (PivraAudioProcessor& p) { p.switchToSlotA(); } },
        { "a preset load", twoSlots,
          [] (PivraAudioProcessor& p) { p.loadPresetIntoActiveSlot (factoryPreset (p, "Guitar Push"), "Factory/Guitar Push"); } },
        { "a reset to the defaults", twoSlots, [] (PivraAudioProcessor& p) { p.resetSlotToDefaults (0); } },
        { "a host restore of another project", twoSlots,
          [] (PivraAudioProcessor& p)
          {
              PivraAudioProcessor other;
              other.loadPresetIntoActiveSlot (factoryPreset (other, "Colourful Master Bus"), "Factory/Colourful Master Bus");
              restore (p, hostState (other));
          } },
    };

    for (const auto& c : cases)
    {
        // The action does change the sound.
        EXPECT_GT (deviation (c.arrange, c.action, false), 0.01f) << c.name;

        const auto difference = deviation (c.arrange, c.action, true);
        EXPECT_LT (difference, inaudible) << c.name << ": " << inDecibels (difference);
    }
}

// The host's reset clears the signal memory and starts no fade: at the defaults the output is the input at once.
TEST (ChainStateChange, AHostResetStartsNoFade)
{
    Harness h (2, rate);
    h.prepare();
    h.run (sine (2, 1024, rate, 440.0, 0.9f));
    h.processor.reset();

    for (const auto envelope : { h.processor.chain.getClampLinkedEnv(), h.processor.chain.getClampEnvL(),
                                 h.processor.chain.getClampEnvR(), h.processor.chain.getSafeLinkedEnv(),
                                 h.processor.chain.getSafeEnvL(), h.processor.chain.getSafeEnvR() })
        EXPECT_EQ (envelope, 1.0);

    const auto second = sine (2, 1024, rate, 440.0, 0.5f, 1.7);
    EXPECT_TRUE (bitIdentical (h.run (second), second));
}
