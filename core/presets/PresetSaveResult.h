#pragma once

#include <juce_core/juce_core.h>

// The failure kinds of saving a preset; the editor chooses its error dialog by the kind alone.
enum PresetSaveError : juce::int32
{
    none = 0,
    invalidName = 1,
    presetFolderError = 2,
    noWriteAccess = 3,
    temporaryFileError = 4,
    writeError = 5,
    commitError = 6,
    serialiseError = 7
};

struct PresetSaveResult
{
    PresetSaveError kind = PresetSaveError::none;
    juce::String message;

    bool wasOk() const noexcept { return kind == PresetSaveError::none; }

    static PresetSaveResult ok() { return {}; }
    static PresetSaveResult fail (PresetSaveError kind, const juce::String& message) { return { kind, message }; }
};

// Where a typed name would be saved: the clean name, its preset name ("User/" + clean name) and the one
// file that both the overwrite question and the save use. `result` holds the failure when the typed
// name gives no such file.
struct PresetSaveTarget
{
    PresetSaveResult result;
    juce::String cleanName, presetName;
    juce::File file;

    bool isValid() const noexcept { return result.wasOk() && file != juce::File(); }

    // Whether saving would replace a preset that is there now (the question to ask first).
    bool wouldOverwrite() const { return isValid() && file.existsAsFile(); }
};
