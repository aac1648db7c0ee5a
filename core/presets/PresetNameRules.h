#pragma once

#include <juce_core/juce_core.h>

// Cleans a typed preset name into a valid file name. True with the clean name and an empty message,
// or false with an empty clean name and "Preset name cannot be empty." or "Invalid preset name.".
bool sanitisePresetName (const juce::String& rawName, juce::String& cleanName, juce::String& message);

// What the user would type to name the preset of this clean name again. The rules drop one extension from
// a typed name, so a name that itself ends in the extension is given one more.
juce::String typedNameForCleanName (const juce::String& cleanName);

// A device name that Windows reserves (compared with the upper-case part of a name before its first dot).
bool isReservedPresetName (const juce::String& upperCaseName);

namespace PresetNameRules
{
    inline constexpr int maximumLength = 36;
    inline constexpr const char* extension = ".qel";

    // The preset of every new slot, and of a slot after a reset.
    inline constexpr const char* defaultPresetName = "Factory/Default";
}
