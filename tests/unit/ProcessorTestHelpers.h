#pragma once

#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <utility>

// Small helpers shared by the processor and preset-store suites.
namespace ProcessorTestHelpers
{
    // A processor in the isolated home, with its preset store.
    class PresetStoreFixture : public ::testing::Test
    {
    protected:
        PivraAudioProcessor processor;
        PresetManager& store = *processor.presetManager;
    };

    inline juce::RangedAudioParameter& parameter (PivraAudioProcessor& processor, const char* id)
    {
        auto* p = processor.parameters.getParameter (id);

        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);

        return *p;
    }

    // The plain value that the processing chain reads.
    inline float plainValue (PivraAudioProcessor& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    // Sets a plain value the way the host and the attachments do: through the normalised value.
    inline void setPlainValue (PivraAudioProcessor& processor, const char* id, float value)
    {
        auto& p = parameter (processor, id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    inline juce::File writeTextFile (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, "\n");
        return file;
    }

    // A preset document with the given root and "PARAM" elements; a null value leaves the attribute out.
    inline juce::String presetText (std::initializer_list<std::pair<const char*, const char*>> params,
                                    const juce::String& rootName = "PivraParams",
                                    const juce::String& rootAttributes = {})
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<" + rootName);

        if (rootAttributes.isNotEmpty())
            text << " " << rootAttributes;

        text << ">\n";

        for (const auto& [id, value] : params)
        {
            text << "  <PARAM id=\"" << id << "\"";

            if (value != nullptr)
                text << " value=\"" << value << "\"";

            text << "/>\n";
        }

        return text + "</" + rootName + ">\n";
    }
}
