#include "plugin/PluginProcessor.h"
#include "state/SafeXml.h"
#include "state/StateEncoding.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
    // Every reading moves the clock on by 100 ms, and the run crosses the counter's wrap: hold-offs
    // expire after a few readings, so change marking really runs on every thread.
    std::atomic<juce::uint32> clockNow { 0xFFFF0000u };
    juce::uint32 fastClock() noexcept { return clockNow.fetch_add (100); }

    juce::int32 mask (PivraAudioProcessor& p, int slot) { return p.slotDirtyMask[static_cast<size_t> (slot)].load(); }

    // A full parameter state with some values moved away from the defaults. Every state of this test
    // keeps the release at 150 ms: the automation thread jitters it below the comparison's resolution.
    juce::ValueTree stateWith (PivraAudioProcessor& p, std::initializer_list<std::pair<const char*, double>> values)
    {
        auto state = p.parameters.copyState();

        for (const auto& [id, value] : values)
            state.getChildWithProperty ("id", juce::String (id)).setProperty ("value", value, nullptr);

        return state;
    }

    juce::MemoryBlock blobOf (const juce::ValueTree& state)
    {
        auto copy = state.createCopy();
        copy.removeChild (copy.getChildWithProperty ("id", "bypassOn"), nullptr);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*copy.createXml(), blob);
        return blob;
    }

    // The slot whose mask was saved is entered again: entering recomputes a mask in full. The active
    // slot's saved mask must equal the recomputed one; the inactive slot's may be the short mark 1 that a
    // copy or paste leaves, so only whether it is changed must agree.
    void expectMasksAgreeWithARecompute (PivraAudioProcessor& p, const juce::String& context)
    {
        const auto active = p.isStateA.load() ? 0 : 1;
        const auto savedActive = mask (p, active), savedInactive = mask (p, 1 - active);

        active == 0 ? p.switchToSlotB() : p.switchToSlotA();
        EXPECT_EQ (mask (p, 1 - active) != 0, savedInactive != 0) << context;

        active == 0 ? p.switchToSlotA() : p.switchToSlotB();
        EXPECT_EQ (mask (p, active), savedActive) << context;
    }

    void expectDocumentIsWhole (const juce::MemoryBlock& document, PivraAudioProcessor& reader, const juce::String& context)
    {
        const auto xml = SafeXml::parseBinary (document.getData(), document.getSize(), SafeXml::hostStateLimits);
        ASSERT_NE (xml, nullptr) << context;
        ASSERT_TRUE (xml->hasTagName ("PivraState")) << context;

        for (const auto* child : { "STATE_A", "STATE_B" })
        {
            juce::MemoryBlock blob;
            ASSERT_NE (xml->getChildByName (child), nullptr) << context;
            EXPECT_TRUE (StateEncoding::decodeBlock (xml->getChildByName (child)->getAllSubText(), 1 << 20, blob)) << context;
            EXPECT_TRUE (reader.isCompatibleState (blob)) << context << " " << child;
        }

        for (const auto* child : { "BASELINE_A", "BASELINE_B" })
        {
            std::array<float, numBaselineParameters> baseline {};
            ASSERT_NE (xml->getChildByName (child), nullptr) << context;
            EXPECT_TRUE (StateEncoding::decodeBaseline (xml->getChildByName (child)->getAllSubText(), baseline)) << context;
        }
    }
}

TEST (SlotConcurrency, HostStateCallsSlotOperationsAndAutomationInterleaveSafely)
{
    PivraAudioProcessor processor;
    processor.setMillisecondClock (fastClock);
    processor.prepareToPlay (48000.0, 512);

    juce::Array<float> defaultBaseline;
    processor.getSlotBaseline (0, defaultBaseline);

    const auto stateX = stateWith (processor, { { "outGainDb", 3.0 }, { "warm", 1.0 } });
    const auto stateY = stateWith (processor, { { "clampCeilDb", -6.0 }, { "grit", 1.0 }, { "mode", 1.0 } });
    const std::array<juce::MemoryBlock, 2> pasteBlobs { blobOf (stateX), blobOf (stateY) };

    juce::MemoryBlock plainState;
    juce::AudioProcessor::copyXmlToBinary (*stateWith (processor, { { "inGainDb", -2.0 }, { "tube", 1.0 }, { "bypassOn", 1.0 } })
                                                .createXml(), plainState);

    const auto presetFile = processor.presetManager->getUserFolder().getChildFile ("Concurrent.qel");
    ASSERT_TRUE (presetFile.replaceWithText (stateWith (processor, { { "fx", 1.0 }, { "outGainDb", -1.5 } }).toXmlString()));

    const auto saveTarget = processor.presetManager->makeUserPresetTarget ("Saved While Running");
    ASSERT_TRUE (saveTarget.isValid());

    std::atomic<bool> stop { false };
    std::atomic<int> automationSteps { 0 };

    // The audio thread: host automation of the release (within one comparison text) and of the bypass.
    std::thread automation ([&]
    {
        auto* release = processor.parameters.getParameter ("releaseMs");
        auto* bypass = processor.parameters.getParameter ("bypassOn");
        const float releaseValues[] = { release->convertTo0to1 (150.001f), release->convertTo0to1 (150.004f) };

        for (int i = 0; ! stop.load(); ++i)
        {
            release->setValueNotifyingHost (releaseValues[i & 1]);

            if (i % 16 == 0)
                bypass->setValueNotifyingHost ((i / 16) % 2 == 0 ? 1.0f : 0.0f);

            automationSteps.fetch_add (1);
        }
    });

    // The message thread: the editor's slot operations. An edit is made under the slot-operation lock
    // and outside any hold-off, so that it and its change mark reach a host save together.
    std::thread editor ([&]
    {
        std::mt19937 random (17);
        auto& lock = processor.getSlotOperationLock();

        for (int step = 0; step < 400; ++step)
        {
            const auto slot = static_cast<int> (random() % 2);

            switch (random() % 8)
            {
                case 0:  processor.switchToSlotA(); break;
                case 1:  processor.switchToSlotB(); break;
                case 2:  processor.copySlot (slot, 1 - slot); break;
                case 3:  processor.resetSlotToDefaults (slot); break;

                case 4:
                {
                    const juce::ScopedLock paste (lock);
                    const auto which = random() % 2;

                    if (processor.storeSlotState (slot, pasteBlobs[which]))
                        processor.applySlotMetadata (slot, which == 0 ? "User/X" : "User/Y", true, true, defaultBaseline);
                    break;
                }

                case 5:
                {
                    // The editor's preset actions, each one slot operation of the processor.
                    if (random() % 2 == 0)
                        processor.loadPresetIntoActiveSlot (presetFile, "User/Concurrent");
                    else
                        processor.saveActiveSlotAsPreset (saveTarget);
                    break;
                }

                default:
                {
                    const juce::ScopedLock edit (lock);

                    while (processor.isInChangeHoldOff()) {}

                    auto* parameter = processor.parameters.getParameter (random() % 2 == 0 ? "inGainDb" : "fx");
                    parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.25f : 0.75f);
                    break;
                }
            }
        }
    });

    // The host's own thread: saves, and now and then restores something it saved before.
    std::vector<juce::MemoryBlock> documents;

    std::thread host ([&]
    {
        std::mt19937 random (29);

        for (int step = 0; step < 300; ++step)
        {
            juce::MemoryBlock document;
            processor.getStateInformation (document);
            documents.push_back (document);

            if (step % 7 == 3)
            {
                const auto& earlier = documents[random() % documents.size()];
                processor.setStateInformation (earlier.getData(), static_cast<int> (earlier.getSize()));
            }
            else if (step % 50 == 49)
            {
                processor.setStateInformation (plainState.getData(), static_cast<int> (plainState.getSize()));
            }
        }
    });

    editor.join();
    host.join();
    stop = true;
    automation.join();

    EXPECT_GT (automationSteps.load(), 0);
    expectMasksAgreeWithARecompute (processor, "the live instance");

    for (size_t i = 0; i < documents.size(); ++i)
    {
        const auto context = "document " + juce::String (static_cast<int> (i));
        PivraAudioProcessor restored;
        expectDocumentIsWhole (documents[i], restored, context);

        restored.setStateInformation (documents[i].getData(), static_cast<int> (documents[i].getSize()));

        juce::MemoryBlock again;
        restored.getStateInformation (again);
        EXPECT_EQ (again, documents[i]) << context;

        expectMasksAgreeWithARecompute (restored, context);
    }
}
