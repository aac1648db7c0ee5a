#pragma once

#include <juce_core/juce_core.h>

namespace QelDialog
{
    enum class PresetRowKind : int
    {
        folderHeader = 0,
        preset = 1,
        separator = 2,
        saveAction = 3,   // "Save Preset"
        deleteAction = 4  // "Delete Current Preset"
    };

    // One row of the preset call-out.
    struct PresetRow
    {
        PresetRowKind kind = PresetRowKind::preset;
        juce::String key;    // preset: the name handed back when chosen; folder: its open-state key
        juce::String label;  // preset: display name; folder: caption
        bool isCurrent = false;
        bool isFactory = false;

        // A folder row's key in the open-state map; its caption when it has no key.
        const juce::String& openStateKey() const noexcept { return key.isNotEmpty() ? key : label; }
    };
}
