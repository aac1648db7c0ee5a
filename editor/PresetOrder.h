#pragma once

#include <juce_core/juce_core.h>

#include <map>

// One preset of the editor's list. `name` is the preset's path below the preset root ("Factory/Default",
// "User/My Preset", "Loose"); `displayName` is the name itself in the flat list and the leaf inside a folder.
struct PresetListEntry
{
    juce::String name;
    juce::String displayName;
    bool isFactory = false;
};

// The list grouped by its first path component. Folders are keyed case-sensitively, so "User" and "user"
// are two folders; names without a folder part are root entries.
struct PresetGroups
{
    std::map<juce::String, juce::Array<PresetListEntry>> folders;
    juce::Array<PresetListEntry> rootEntries;
};

// The one order in which presets are listed and stepped through: case-insensitive natural order, the
// "Factory" folder first with "Factory/Default" at its top, the "User" folder and then the loose presets
// last.
//
// Names that differ only in case (possible on case-sensitive file systems: "User/kick" and "User/Kick")
// compare equal in the natural order; every comparator then falls back to the exact names, so sorting
// gives one order whatever order the files were listed in, and every preset stays reachable by stepping.
namespace PresetOrder
{
    inline const juce::String defaultPresetName { "Factory/Default" };

    PresetListEntry makeDefaultEntry();

    bool comparePresetNames (const PresetListEntry& a, const PresetListEntry& b);
    bool comparePresetEntries (const PresetListEntry& a, const PresetListEntry& b, bool factoryFirst);
    bool compareFolderNames (const juce::String& a, const juce::String& b);
    bool compareRootEntries (const PresetListEntry& a, const PresetListEntry& b);

    // The first and last components of a preset name ("User/Sub/x" gives "User" and "x"); false for a
    // name without both (a bare name, "/x", "x/", "a/b/").
    bool splitPresetPath (const juce::String& path, juce::String& folder, juce::String& leaf);

    // The editor's flat list from the store's listing, sorted; the default preset alone when it is empty.
    juce::Array<PresetListEntry> makePresetList (const juce::StringArray& presetNames);

    PresetGroups groupPresetsByFolder (const juce::Array<PresetListEntry>& presetList);

    // The folders of the groups in display order: sorted, with the first "Factory" (any case) in front.
    juce::StringArray orderFolderNames (const PresetGroups& groups);

    // Every preset of the list by its full name, in the order "<" and ">" walk: the factory folder, the
    // other folders, every "User" folder ("User" itself first, then any that differ from it only in case),
    // then the loose presets.
    juce::StringArray buildPresetStepOrder (const juce::Array<PresetListEntry>& presetList);

    // The index of the current preset in a step order: its exact name, else the first name equal to it
    // ignoring case, else -1.
    int indexInStepOrder (const juce::StringArray& order, const juce::String& current);

    // The name that one step (direction > 0 forward, otherwise back) from the current preset reaches,
    // wrapping at both ends. The current name is trimmed, and an empty one is the default preset; one that is
    // not in the order counts as the first. Empty when the order is.
    juce::String stepFrom (const juce::StringArray& order, const juce::String& current, int direction);
}
