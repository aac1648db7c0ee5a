#pragma once

#include "presets/PresetSaveResult.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The preset store of one processor: the preset folders under the user's application-data folder,
// the factory presets installed there once per process, listing, name resolution, loading and saving.
// A preset name is a file's path below the preset root without ".qel", with '/' between folders
// ("Factory/Default", "User/My Preset", "Live").
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& parameterTree, const juce::String& productName);

    // As above with the application-data folder given; an empty path leaves the store inactive:
    // no folders, no presets, and saving reports a folder error.
    PresetManager (juce::AudioProcessorValueTreeState& parameterTree, const juce::String& productName,
                   const juce::File& applicationDataFolder);

    juce::StringArray listPresets() const;
    juce::File resolvePresetFile (const juce::String& presetName) const;
    void loadPresetFile (const juce::File& file);

    PresetSaveResult saveUserPreset (const juce::String& rawName, juce::String& savedName);
    PresetSaveResult writePresetFileAtomically (const juce::File& target);

    static bool findParamById (const juce::ValueTree& tree, const juce::String& id);
    void ensureParamPresent (juce::ValueTree& tree, const juce::String& id) const;

    const juce::File& getPresetRoot() const noexcept { return presetRoot; }
    const juce::File& getFactoryFolder() const noexcept { return factoryFolder; }
    const juce::File& getUserFolder() const noexcept { return userFolder; }
    bool isActive() const noexcept { return presetRoot != juce::File(); }

    // Whether this process has installed the factory presets; the installation runs once per process.
    static bool haveFactoryPresetsBeenInstalled() noexcept;

private:
    void installFactoryPresets();
    void keepMissingParametersAsTheyAre (juce::ValueTree& tree) const;
    bool isInsidePresetRoot (const juce::File& file) const;

    juce::AudioProcessorValueTreeState* parameterTree;
    juce::File presetRoot, factoryFolder, userFolder;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};

// Creates the target's folder when missing and checks write access to the target (or its folder).
PresetSaveResult ensurePresetParentDirectory (const juce::File& target);

// A file true to its name: it exists, is not a folder and is not empty.
bool isNonEmptyFile (const juce::File& file);

// A temporary file beside the target that never ends in ".qel", so that a file left behind by a crash
// is not taken for a preset.
juce::File makeTemporarySiblingFor (const juce::File& target, bool hidden);
