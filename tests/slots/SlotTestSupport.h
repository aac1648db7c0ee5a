#pragma once

#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>

// A processor on a clock that the test moves by hand, so change hold-offs are exact and never wait.
namespace SlotTestSupport
{
    inline std::atomic<juce::uint32> clockNow { 0 };
    inline juce::uint32 testClock() noexcept { return clockNow.load(); }

    inline void setPlain (PivraAudioProcessor& processor, const char* id, float plainValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    inline float plain (PivraAudioProcessor& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    inline juce::int32 mask (PivraAudioProcessor& processor, int slot)
    {
        return processor.slotDirtyMask[static_cast<size_t> (slot)].load();
    }

    inline juce::MemoryBlock saveState (PivraAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    inline void restoreState (PivraAudioProcessor& processor, const juce::MemoryBlock& state)
    {
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    // The saved document as XML, to be edited into variants, and back.
    inline std::unique_ptr<juce::XmlElement> toXml (const juce::MemoryBlock& state)
    {
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    }

    inline juce::MemoryBlock toBinary (const juce::XmlElement& xml)
    {
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (xml, state);
        return state;
    }

    // Text in the framework's binary XML frame ("VC2!", length, text, terminating zero), unparsed.
    inline juce::MemoryBlock binaryOfText (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()) + 1);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    inline void setChildText (juce::XmlElement& root, const char* child, const juce::String& text)
    {
        auto* element = root.getChildByName (child);
        element->deleteAllChildElements();
        element->addTextElement (text);
    }

    // A parameter-state blob as a slot stores it, with the given plain values over the defaults.
    inline juce::MemoryBlock makeSlotBlob (const std::vector<std::pair<const char*, double>>& values,
                                           const juce::String& rootTag = "PivraParams")
    {
        juce::XmlElement root (rootTag);

        for (const auto& [id, value] : values)
        {
            auto* param = root.createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", value);
        }

        return toBinary (root);
    }

    // Every test starts on the hand-moved clock, well past the hold-off of the constructor's preset load.
    class SlotFixture : public ::testing::Test
    {
    protected:
        SlotFixture()
        {
            clockNow = juce::Time::getMillisecondCounter() + 10'000'000u;
            processor.setMillisecondClock (testClock);
        }

        void advance (juce::uint32 milliseconds) { clockNow += milliseconds; }
        void pastHoldOff() { advance (1000); }

        PivraAudioProcessor processor;
    };
}
