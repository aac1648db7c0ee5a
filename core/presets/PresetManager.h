#pragma once

#include "presets/PresetDeleteResult.h"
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

    // The lookup for a name of unknown origin: a bare name means the file in "User" when there is one,
    // else the file in the preset root. Empty when the name is rejected; the file need not exist.
    juce::File resolvePresetFile (const juce::String& presetName) const;

    // A name exactly as listPresets() gave it: preset root / name + ".qel", with no lookup ("Live" is the
    // file in the root even when "User" holds one of that name). Empty when the name cannot be a file
    // inside the root.
    juce::File resolveListedPresetFile (const juce::String& listedName) const;

    // A slot's preset path: exact when the listing holds the name, otherwise resolvePresetFile's lookup.
    juce::File findPresetFile (const juce::String& presetName) const;

    // The name that listPresets() gives a file inside the root; empty for any other file.
    juce::String getPresetNameOf (const juce::File& file) const;

    // The file's parameter state ready for replaceState: the bypass and any parameter the file does not
    // name keep their live values, older presets get both filters off. Invalid when the file cannot be read.
    juce::ValueTree readPresetState (const juce::File& file) const;

    // Applies readPresetState (file); false, with nothing changed, when the file cannot be read.
    bool loadPresetFile (const juce::File& file);

    // The target of a typed name in "User"; ask about overwriting when its file exists, then save to it.
    PresetSaveTarget makeUserPresetTarget (const juce::String& rawName) const;

    // Writes the live state to exactly the target's file, which must still lie directly in "User". The
    // target's own failure comes back unchanged.
    PresetSaveResult saveUserPresetTo (const PresetSaveTarget& target);
    PresetSaveResult saveUserPreset (const juce::String& rawName, juce::String& savedName);
    PresetSaveResult writePresetFileAtomically (const juce::File& target);

    // Deletes this one file after checking it again: a regular ".qel" file inside the preset root but not
    // in "Factory", and so is the real file behind it once links are followed.
    PresetDeleteResult deletePresetFile (const juce::File& file);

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
    PresetSaveResult checkUserPresetTarget (const juce::File& file) const;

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
