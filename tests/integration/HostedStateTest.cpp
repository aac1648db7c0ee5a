#include "HostedModule.h"
#include "SlotTestSupport.h"
#include "state/StateEncoding.h"

#include <map>

using namespace SlotTestSupport;

namespace
{
    constexpr auto maximumBlobBytes = size_t (1) << 20;

    constexpr juce::int32 bitOf (const char* id) { return juce::int32 (1) << baselineIndexOf (id); }

    // A slot's stored parameter values, by id, from a saved document.
    std::map<juce::String, double> slotParameters (const juce::XmlElement& document, const char* child)
    {
        std::map<juce::String, double> values;
        juce::MemoryBlock blob;

        if (const auto* element = document.getChildByName (child);
            element != nullptr && StateEncoding::decodeBlock (element->getAllSubText(), maximumBlobBytes, blob))
            if (const auto state = toXml (blob))
                for (const auto* param : state->getChildWithTagNameIterator ("PARAM"))
                    values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");

        return values;
    }

    std::array<float, numBaselineParameters> baselineIn (const juce::XmlElement& document, const char* child)
    {
        std::array<float, numBaselineParameters> values {};
        const auto* element = document.getChildByName (child);
        EXPECT_TRUE (element != nullptr && StateEncoding::decodeBaseline (element->getAllSubText(), values)) << child;
        return values;
    }

    std::array<float, numBaselineParameters> baselineOf (PivraAudioProcessor& processor, int slot)
    {
        juce::Array<float> values;
        processor.getSlotBaseline (slot, values);
        std::array<float, numBaselineParameters> result {};
        std::copy (values.begin(), values.end(), result.begin());
        return result;
    }
}

// The saved document of an in-process processor (on a hand-moved clock, so that its change marking is
// exact) is the state that the first hosted instance is given.
class HostedState : public SlotFixture
{
protected:
    // A named "User/Alpha" with the input gain and the mode changed; B (active) with the release moved
    // before it was named "Factory/Drum Bus", so that its baseline differs from A's, then the ceiling,
    // Warm and the output gain changed; shortcuts off.
    juce::MemoryBlock arrangeBothSlots()
    {
        pastHoldOff();
        processor.setSlotPresetPath (0, "User/Alpha");
        setPlain (processor, ParameterIds::inGainDb, 4.0f);
        setPlain (processor, ParameterIds::mode, 1.0f);

        processor.switchToSlotB();
        pastHoldOff();
        setPlain (processor, ParameterIds::releaseMs, 300.0f);
        processor.setSlotPresetPath (1, "Factory/Drum Bus");
        setPlain (processor, ParameterIds::clampCeilDb, -6.0f);
        setPlain (processor, ParameterIds::warm, 1.0f);
        setPlain (processor, ParameterIds::outGainDb, -3.0f);
        processor.uiShortcutsEnabled = false;

        return saveState (processor);
    }

    static constexpr juce::int32 maskA = bitOf (ParameterIds::inGainDb) | bitOf (ParameterIds::mode);
    static constexpr juce::int32 maskB = bitOf (ParameterIds::clampCeilDb) | bitOf (ParameterIds::warm) | bitOf (ParameterIds::outGainDb);
};

TEST_F (HostedState, BothSlotsSurviveASaveAndARestoreIntoAFreshInstance)
{
    const auto document = arrangeBothSlots();
    ASSERT_EQ (mask (processor, 0), maskA);
    ASSERT_EQ (mask (processor, 1), maskB);

    const auto first = loadBuiltModule();
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (first->setComponentState (document));
    const auto saved = first->saveState();

    const auto second = loadBuiltModule();
    ASSERT_NE (second, nullptr);
    second->restoreState (saved);
    EXPECT_EQ (second->saveState(), saved) << "the fresh instance saves other bytes than the one it was restored from";

    const auto restored = toXml (second->saveComponentState());
    const auto source = toXml (document);
    ASSERT_NE (restored, nullptr);

    EXPECT_EQ (restored->getIntAttribute ("isStateA", -1), 0);
    EXPECT_EQ (restored->getIntAttribute ("uiShortcutsEnabled", -1), 0);
    EXPECT_EQ (restored->getIntAttribute ("globalBypassOn", -1), 0);
    EXPECT_EQ (restored->getStringAttribute ("presetAPath"), "User/Alpha");
    EXPECT_EQ (restored->getStringAttribute ("presetBPath"), "Factory/Drum Bus");
    EXPECT_EQ (restored->getIntAttribute ("dirtyMaskA", -1), maskA);
    EXPECT_EQ (restored->getIntAttribute ("dirtyMaskB", -1), maskB);

    // Both slots' parameters as the in-process processor stored them, and as arranged.
    for (const auto* slot : { "STATE_A", "STATE_B" })
        EXPECT_EQ (slotParameters (*restored, slot), slotParameters (*source, slot)) << slot;

    const auto a = slotParameters (*restored, "STATE_A");
    const auto b = slotParameters (*restored, "STATE_B");
    EXPECT_EQ (a.at (ParameterIds::inGainDb), 4.0);
    EXPECT_EQ (a.at (ParameterIds::mode), 1.0);
    EXPECT_EQ (a.at (ParameterIds::warm), 0.0);
    EXPECT_EQ (b.at (ParameterIds::inGainDb), 0.0);
    EXPECT_EQ (b.at (ParameterIds::clampCeilDb), -6.0);
    EXPECT_EQ (b.at (ParameterIds::warm), 1.0);
    EXPECT_NEAR (b.at (ParameterIds::releaseMs), 300.0, 1.0e-3);

    EXPECT_EQ (baselineIn (*restored, "BASELINE_A"), baselineOf (processor, 0));
    EXPECT_EQ (baselineIn (*restored, "BASELINE_B"), baselineOf (processor, 1));

    const auto release = static_cast<size_t> (baselineIndexOf (ParameterIds::releaseMs));
    const auto* releaseParameter = processor.parameters.getParameter (ParameterIds::releaseMs);
    EXPECT_FLOAT_EQ (baselineIn (*restored, "BASELINE_B")[release], releaseParameter->convertTo0to1 (300.0f));
    EXPECT_FLOAT_EQ (baselineIn (*restored, "BASELINE_A")[release], releaseParameter->getDefaultValue());

    // The live parameters of the restored instance are slot B's, which the source has live too.
    const auto& hosted = second->instance().getParameters();
    const auto& own = processor.getParameters();

    for (int i = 0; i < own.size(); ++i)
    {
        EXPECT_EQ (hosted[i]->getCurrentValueAsText(), own[i]->getCurrentValueAsText()) << own[i]->getName (64);
        EXPECT_NEAR (hosted[i]->getValue(), own[i]->getValue(), 1.0e-6f) << own[i]->getName (64);
    }
}

// Whatever a project holds for the component, a restore through the module leaves the instance as it
// was and takes it down with nothing.
TEST_F (HostedState, HostileComponentStatesChangeNothing)
{
    const auto hosted = loadBuiltModule();
    ASSERT_NE (hosted, nullptr);
    ASSERT_TRUE (hosted->setComponentState (arrangeBothSlots()));

    const auto before = hosted->saveState();
    const auto component = hosted->saveComponentState();

    juce::MemoryBlock random (4096);
    juce::Random (7).fillBitsRandomly (random.getData(), random.getSize());

    // The framework's binary XML header claiming two gigabytes in front of a document that stops short.
    juce::MemoryBlock hugeLength;
    {
        juce::MemoryOutputStream out (hugeLength, false);
        out.writeInt (0x21324356);
        out.writeInt (0x7fffffff);
        out << "<PivraState isStateA=\"1\"><STATE_A>2147483647.";
    }

    // The framework's own trailer: a private-data length larger than the whole state.
    juce::MemoryBlock privateDataLength;
    {
        juce::MemoryOutputStream out (privateDataLength, false);
        out << "abcdefgh";
        out.writeInt64 (0x7fffffff00);
        out << "JUCEPrivateData";
    }

    const struct { const char* name; juce::MemoryBlock data; } rows[] = {
        { "nothing",                        {} },
        { "a private-data length beyond the state", privateDataLength },
        { "cut inside the root's start tag", binaryOfText ("<PivraState isStateA=\"0\" presetAPath=\"User/Cu") },
        { "random bytes",                   random },
        { "the saved state cut in half",    juce::MemoryBlock (component.getData(), component.getSize() / 2) },
        { "a length beyond the data",       hugeLength },
        { "another plug-in's state",        binaryOfText ("<OtherPlugin isStateA=\"0\" presetAPath=\"x\"/>") },
        { "nested a hundred thousand deep", binaryOfText ("<PivraState>" + juce::String::repeatedString ("<a>", 100000)) },
    };

    for (const auto& row : rows)
    {
        hosted->restoreState (before);
        hosted->setComponentState (row.data);
        EXPECT_EQ (hosted->saveState(), before) << row.name;
    }
}

// A host saves the instance's state and restores it at once between two blocks, as its undo or preset recall
// does: the output goes on as that of an instance never restored.
TEST (HostedStateDuringPlayback, RestoringTheSameStateIsInaudible)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512, numBlocks = 60, restoreAt = 30;

    const auto restored = loadBuiltModule(), untouched = loadBuiltModule();
    ASSERT_NE (restored, nullptr);
    ASSERT_NE (untouched, nullptr);

    for (auto* host : { restored.get(), untouched.get() })
    {
        const auto& parameters = host->instance().getParameters();
        parameters[HostedIndex::warm]->setValueNotifyingHost (1.0f);
        parameters[HostedIndex::clara]->setValueNotifyingHost (1.0f);
        parameters[HostedIndex::input]->setValueNotifyingHost (parameters[HostedIndex::input]->getValueForText ("6"));
        parameters[HostedIndex::clamp]->setValueNotifyingHost (parameters[HostedIndex::clamp]->getValueForText ("-6"));
        host->prepare (rate, blockSize);
    }

    juce::AudioBuffer<float> block (2, blockSize), twin (2, blockSize);
    float largest = 0.0f;
    int position = 0;

    for (int b = 0; b < numBlocks; ++b)
    {
        if (b == restoreAt)
            restored->restoreState (restored->saveState());

        for (int i = 0; i < blockSize; ++i, ++position)
        {
            const auto t = (float) position / (float) rate;
            const auto bass = 0.6f * std::sin (juce::MathConstants<float>::twoPi * 55.0f * t)
                              + 0.2f * std::sin (juce::MathConstants<float>::twoPi * 110.0f * t + 0.4f);

            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, bass);
        }

        twin.makeCopyOf (block);
        restored->processBlock (block);
        untouched->processBlock (twin);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                largest = std::max (largest, std::abs (block.getSample (c, i) - twin.getSample (c, i)));
    }

    restored->release();
    untouched->release();

    EXPECT_LT (largest, juce::Decibels::decibelsToGain (-80.0f)) << juce::Decibels::gainToDecibels (largest) << " dBFS";
}
