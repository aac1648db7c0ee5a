#pragma once

#include <juce_core/juce_core.h>

// A factory preset as a host can select it: the module installs its factory presets into the user's
// preset folder. The component can be given the preset file's document, in the framework's binary XML
// form, as a plain parameter state (which names no preset), or the state a saved project holds for an
// instance that has loaded the preset (which names it).
namespace FactoryPresetState
{
    // The "Factory" folder that the module installs into for the current user.
    juce::File installedFolder();

    // The installed file of a factory preset named "Drum Bus", "Factory/Drum Bus" or "Drum Bus.qel".
    juce::File fileFor (const juce::String& presetName);

    juce::StringArray installedNames();

    // The preset as a plain component state; empty with a reason when the file holds no parameter state.
    juce::MemoryBlock readAsComponentState (const juce::File& presetFile, juce::String& error);

    // The preset as a project saves it after the preset was loaded into a fresh instance: slot A active,
    // holding the preset's parameters under its name ("Factory/Drum Bus"), the bypass off; slot B is left
    // to the instance. Empty with a reason when the file holds no parameter state.
    juce::MemoryBlock readAsNamedComponentState (const juce::File& presetFile, juce::String& error);
}
