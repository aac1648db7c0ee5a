#pragma once

#include <juce_core/juce_core.h>

// A factory preset as a host can select it: the module installs its factory presets into the user's
// preset folder, and the processor accepts a plain parameter state, so the preset file's document,
// in the framework's binary XML form, is a state the component can be given.
namespace FactoryPresetState
{
    // The "Factory" folder that the module installs into for the current user.
    juce::File installedFolder();

    // The installed file of a factory preset named "Drum Bus", "Factory/Drum Bus" or "Drum Bus.qel".
    juce::File fileFor (const juce::String& presetName);

    juce::StringArray installedNames();

    // The preset as a component state; empty with a reason when the file holds no parameter state.
    juce::MemoryBlock readAsComponentState (const juce::File& presetFile, juce::String& error);
}
