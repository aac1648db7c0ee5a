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
