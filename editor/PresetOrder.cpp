/*
 * Turns the preset store's names into the editor's sorted flat list, its folder groups and the
 * single step order that "<" and ">" walk. makePresetList feeds groupPresetsByFolder, which splits
 * each name at its first slash and sorts each folder; orderFolderNames ranks the folders, and
 * buildPresetStepOrder joins the folders and then the loose presets into one list. stepFrom looks
 * up the current name in that list and moves one place with wraparound. std::sort is not stable,
 * so every comparator ends in exact comparisons to make the result independent of listing order.
 */
#include "editor/PresetOrder.h"

#include <algorithm>

namespace PresetOrder
{
    namespace
    {
        // Natural order compares digit runs by value, so "Pad 2" comes before "Pad 10"; the false
        // argument makes it ignore case.
        int naturalCompare (const juce::String& a, const juce::String& b)
        {
            return a.compareNatural (b, false);
        }

        // The last word between two presets that the natural order calls equal: their exact names, then
        // their display names.
        bool exactlyBefore (const PresetListEntry& a, const PresetListEntry& b)
        {
            // These are case-sensitive comparisons, so "User/Kick" sorts before "User/kick"
            // because 'K' is below 'k'.
            if (const auto byName = a.name.compare (b.name); byName != 0)
                return byName < 0;

            return a.displayName.compare (b.displayName) < 0;
        }

        bool isDefaultPreset (const juce::String& name)
        {
            return name.equalsIgnoreCase (defaultPresetName);
        }

        // The comparator is passed as a function pointer so that each caller picks which of this
        // file's orderings applies.
        void sortEntries (juce::Array<PresetListEntry>& entries, bool (*less) (const PresetListEntry&, const PresetListEntry&))
        {
            std::sort (entries.begin(), entries.end(), less);
        }

        void sortFolderEntries (const juce::String& folderName, juce::Array<PresetListEntry>& entries)
        {
            // Any case of "Factory" counts, so a folder named "factory" also puts the default
            // preset first.
            const auto factoryFirst = folderName.equalsIgnoreCase ("Factory");
            std::sort (entries.begin(), entries.end(),
                       [factoryFirst] (const PresetListEntry& a, const PresetListEntry& b) { return comparePresetEntries (a, b, factoryFirst); });
        }

        void appendNames (juce::StringArray& order, const juce::Array<PresetListEntry>& entries)
        {
            for (const auto& entry : entries)
                order.add (entry.name);
        }
    }

    PresetListEntry makeDefaultEntry()
    {
        return { defaultPresetName, "Default", true };
    }

    bool comparePresetNames (const PresetListEntry& a, const PresetListEntry& b)
    {
        if (const auto c = naturalCompare (a.name, b.name); c != 0)
            return c < 0;

        return exactlyBefore (a, b);
    }

    bool comparePresetEntries (const PresetListEntry& a, const PresetListEntry& b, bool factoryFirst)
    {
        // isDefaultPreset tests the full name, which folder entries keep, so "Factory/Default"
        // matches while its leaf "Default" alone would not.
        if (factoryFirst)
        {
            const auto aIsDefault = isDefaultPreset (a.name);

            if (aIsDefault != isDefaultPreset (b.name))
                return aIsDefault;
        }

        // Inside a folder, entries are ranked by their leaf display name rather than by their full
        // path.
        if (const auto c = naturalCompare (a.displayName.toLowerCase(), b.displayName.toLowerCase()); c != 0)
            return c < 0;

        return exactlyBefore (a, b);
    }

    bool compareFolderNames (const juce::String& a, const juce::String& b)
    {
        if (const auto c = naturalCompare (a.toLowerCase(), b.toLowerCase()); c != 0)
            return c < 0;

        return a.compare (b) < 0;
    }

    bool compareRootEntries (const PresetListEntry& a, const PresetListEntry& b)
    {
        if (const auto c = naturalCompare (a.name.toLowerCase(), b.name.toLowerCase()); c != 0)
            return c < 0;

        return exactlyBefore (a, b);
    }

    bool splitPresetPath (const juce::String& path, juce::String& folder, juce::String& leaf)
    {
        const auto firstSlash = path.indexOfChar ('/');

        // A slash at index 0 means the folder part is empty, and a slash at the last index means
        // nothing follows it.
        if (firstSlash <= 0 || firstSlash >= path.length() - 1)
            return false;

        folder = path.substring (0, firstSlash);
        leaf = path.fromLastOccurrenceOf ("/", false, false);
        // A name like "a/b/" passes the check above, but the text after its last slash is empty,
        // so it fails here.
        return folder.isNotEmpty() && leaf.isNotEmpty();
    }

    juce::Array<PresetListEntry> makePresetList (const juce::StringArray& presetNames)
    {
        juce::Array<PresetListEntry> list;

        for (const auto& name : presetNames)
            list.add ({ name, name, name.startsWithIgnoreCase ("Factory/") });

        sortEntries (list, comparePresetNames);

        // The fallback entry keeps the list from ever being empty.
        if (list.isEmpty())
            list.add (makeDefaultEntry());

        return list;
    }

    PresetGroups groupPresetsByFolder (const juce::Array<PresetListEntry>& presetList)
    {
        PresetGroups groups;

        for (const auto& entry : presetList)
        {
            juce::String folder, leaf;

            // Middle path parts are not shown: "User/Sub/x" goes into folder "User" with the
            // display name "x", but its name stays the full path.
            if (splitPresetPath (entry.name, folder, leaf))
                groups.folders[folder].add ({ entry.name, leaf, entry.isFactory });
            else
                groups.rootEntries.add (entry);
        }

        for (auto& [folderName, entries] : groups.folders)
            sortFolderEntries (folderName, entries);

        sortEntries (groups.rootEntries, comparePresetNames);

        // The default entry is added only when there are neither folders nor root entries.
        if (groups.folders.empty() && groups.rootEntries.isEmpty())
            groups.rootEntries.add (makeDefaultEntry());

        return groups;
    }

    juce::StringArray orderFolderNames (const PresetGroups& groups)
    {
        std::vector<juce::String> names;

        for (const auto& folder : groups.folders)
            names.push_back (folder.first);

        std::sort (names.begin(), names.end(), compareFolderNames);

        const auto factory = std::find_if (names.begin(), names.end(),
                                           [] (const juce::String& name) { return name.equalsIgnoreCase ("Factory"); });

        // The rotate moves the first Factory-like name to the front and keeps the rest in sorted
        // order. For example, ["Bass", "Factory", "Pads"] becomes ["Factory", "Bass", "Pads"].
        if (factory != names.end())
            std::rotate (names.begin(), factory, std::next (factory));

        juce::StringArray ordered;

        for (const auto& name : names)
            ordered.add (name);

        return ordered;
    }

    juce::StringArray buildPresetStepOrder (const juce::Array<PresetListEntry>& presetList)
    {
        auto groups = groupPresetsByFolder (presetList);
        const auto folderOrder = orderFolderNames (groups);
        juce::StringArray order;

        // Every name in folderOrder is a key of groups.folders, so operator[] only looks up and
        // never inserts.
        for (const auto& folderName : folderOrder)
            if (! folderName.equalsIgnoreCase ("User"))
                appendNames (order, groups.folders[folderName]);

        // "User" last among the folders; a folder named like it in another case ("user", possible where
        // file names are case-sensitive) follows it rather than dropping out of the walk.
        if (const auto user = groups.folders.find ("User"); user != groups.folders.end())
            appendNames (order, user->second);

        for (const auto& folderName : folderOrder)
            if (folderName.equalsIgnoreCase ("User") && folderName != "User")
                appendNames (order, groups.folders[folderName]);

        // The root entries are copied because the step order ranks them with compareRootEntries,
        // not with the display sort.
        auto roots = groups.rootEntries;
        sortEntries (roots, compareRootEntries);
        appendNames (order, roots);
        return order;
    }

    int indexInStepOrder (const juce::StringArray& order, const juce::String& current)
    {
        // The false argument makes this an exact match; the second lookup accepts a name that
        // differs only in case.
        if (const auto exact = order.indexOf (current, false); exact >= 0)
            return exact;

        return order.indexOf (current, true);
    }

    juce::String stepFrom (const juce::StringArray& order, const juce::String& current, int direction)
    {
        const auto n = order.size();

        if (n == 0)
            return {};

        auto name = current.trim();

        if (name.isEmpty())
            name = defaultPresetName;

        // A name that is not found (-1) is treated as index 0.
        const auto k = std::max (indexInStepOrder (order, name), 0);
        const auto step = direction > 0 ? 1 : -1;
        // Adding n keeps the sum non-negative. With n = 5, stepping back from index 0 gives
        // (0+5-1)%5 = 4, and stepping forward from index 4 gives (4+5+1)%5 = 0.
        return order[(k + n + step) % n];
    }
}
