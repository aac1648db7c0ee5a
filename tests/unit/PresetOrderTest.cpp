/*
 * Checks how the editor's preset names are ordered. A listing of names goes through makePresetList
 * into entries carrying a full name, a display name and a factory flag. Those entries are then
 * either turned into the flat order walked by "<" and ">" or grouped by top folder, with loose
 * names kept as root entries. splitPresetPath decides which top folder a name belongs to, and
 * stepFrom moves through a finished order with wrap-around. Orders are compared as strings joined
 * with '|', so a failure prints the whole sequence.
 */
#include "editor/PresetOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
    // Builds a StringArray from literals so cases can be written inline, including the empty list.
    juce::StringArray names (std::initializer_list<const char*> list)
    {
        juce::StringArray result;

        for (auto* n : list)
            result.add (n);

        return result;
    }

    juce::StringArray stepOrderOf (const juce::StringArray& listing)
    {
        // Chains both stages so each case checks the path from raw listing to final step order.
        return PresetOrder::buildPresetStepOrder (PresetOrder::makePresetList (listing));
    }

    // Keeps only display names, such as Default for Factory/Default, so a folder group compares as
    // its leaf texts.
    juce::StringArray displayNamesOf (const juce::Array<PresetListEntry>& entries)
    {
        juce::StringArray result;

        for (const auto& e : entries)
            result.add (e.displayName);

        return result;
    }
}

// The walk of "<" and ">" for listings of the shapes a preset folder can take. Every listing is also fed in
// reversed and shuffled: the order must not depend on the order the files were found in.
TEST (PresetOrder, StepOrderOfListings)
{
    struct Case
    {
        const char* what;
        juce::StringArray listing;
        juce::StringArray expected;
    };

    // The expected orders carry the rules. Factory/Default comes first. Within a group, digit runs
    // compare by value (Preset 2 before Preset 10) and case is ignored. Names equal but for case
    // all stay, as KICK, Kick, kick. Factory leads, then other folders, then User, then loose
    // presets, and names splitPresetPath rejects count as loose.
    const Case cases[] {
        { "empty listing: the default alone", {}, names ({ "Factory/Default" }) },
        { "natural order, digits by value, case ignored",
          names ({ "User/Preset 10", "User/Beta", "User/Preset 2", "User/alpha" }),
          names ({ "User/alpha", "User/Beta", "User/Preset 2", "User/Preset 10" }) },
        { "Factory first, then other folders, then User, then loose presets",
          names ({ "Loose", "zeta/z", "User/u", "Alpha/a", "Factory/Drum Bus", "Factory/Default", "another" }),
          names ({ "Factory/Default", "Factory/Drum Bus", "Alpha/a", "zeta/z", "User/u", "another", "Loose" }) },
        { "only the factory folder moves its default first, in any case",
          names ({ "User/Default", "User/Abc", "factory/default", "factory/808" }),
          names ({ "factory/default", "factory/808", "User/Abc", "User/Default" }) },
        { "a nested preset is in its top folder under its full name",
          names ({ "User/Sub/x", "User/m" }),
          names ({ "User/m", "User/Sub/x" }) },
        { "names that differ only in case: both, in one order",
          names ({ "User/kick", "User/Kick", "User/KICK" }),
          names ({ "User/KICK", "User/Kick", "User/kick" }) },
        { "a folder named like User in another case stays in the walk, after User",
          names ({ "user/lower", "User/upper", "Bare", "Factory/Default" }),
          names ({ "Factory/Default", "User/upper", "user/lower", "Bare" }) },
        { "two factory folders: one leads, the other keeps its sorted place",
          names ({ "factory/b", "Factory/a", "Mid/m" }),
          names ({ "Factory/a", "factory/b", "Mid/m" }) },
        { "names the path splitter rejects are loose presets",
          names ({ "/x", "a/b/", "User/y" }),
          names ({ "User/y", "/x", "a/b/" }) },
    };

    // Seed 7 makes the shuffle the same on every run, so a failure can be reproduced.
    std::mt19937 random (7);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (stepOrderOf (c.listing).joinIntoString ("|"), c.expected.joinIntoString ("|"));

        // Reversed and shuffled copies must give the same result, proving the order comes from
        // sorting rather than from the order the listing arrived in.
        auto shuffled = c.listing;
        std::reverse (shuffled.begin(), shuffled.end());
        EXPECT_EQ (stepOrderOf (shuffled).joinIntoString ("|"), c.expected.joinIntoString ("|"));
        std::shuffle (shuffled.begin(), shuffled.end(), random);
        EXPECT_EQ (stepOrderOf (shuffled).joinIntoString ("|"), c.expected.joinIntoString ("|"));
    }
}

TEST (PresetOrder, FactoryPresetsInTheirFolderOrder)
{
    // Given in reverse alphabetical order, so grouping must re-sort it, with Default pulled ahead
    // of 808 Texture, which would otherwise sort first.
    const auto listing = names ({ "Factory/Warm Hug", "Factory/Vintage Bass", "Factory/Smash N Grab", "Factory/PreMaster Warmth",
                                  "Factory/Mix Bus Rounder", "Factory/Lots Of Excitement", "Factory/Loop Goodness",
                                  "Factory/Kick Drum Helper", "Factory/Instrument Bus Is Safe", "Factory/Guitar Push",
                                  "Factory/Drum Bus", "Factory/Default", "Factory/Colourful Master Bus",
                                  "Factory/All Lights On", "Factory/808 Texture" });
    const auto groups = PresetOrder::groupPresetsByFolder (PresetOrder::makePresetList (listing));

    // ASSERT ends the test before at() if grouping did not yield exactly one folder.
    ASSERT_EQ (groups.folders.size(), 1u);
    EXPECT_TRUE (groups.rootEntries.isEmpty());
    EXPECT_EQ (displayNamesOf (groups.folders.at ("Factory")).joinIntoString ("|"),
               "Default|808 Texture|All Lights On|Colourful Master Bus|Drum Bus|Guitar Push|Instrument Bus Is Safe|"
               "Kick Drum Helper|Loop Goodness|Lots Of Excitement|Mix Bus Rounder|PreMaster Warmth|Smash N Grab|"
               "Vintage Bass|Warm Hug");

    // Every entry under Factory must carry the factory flag.
    for (const auto& entry : groups.folders.at ("Factory"))
        EXPECT_TRUE (entry.isFactory) << entry.name;
}

TEST (PresetOrder, ListAndGroupsOfAnEmptyListing)
{
    // Even an empty listing yields one entry, the factory default, so the list built for the
    // editor is never empty.
    const auto list = PresetOrder::makePresetList ({});
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].name, "Factory/Default");
    EXPECT_EQ (list[0].displayName, "Default");
    EXPECT_TRUE (list[0].isFactory);

    // No list at all (no preset store): the default is the one root entry.
    const auto groups = PresetOrder::groupPresetsByFolder ({});
    // Here the default is a root entry rather than a member of a Factory group.
    EXPECT_TRUE (groups.folders.empty());
    ASSERT_EQ (groups.rootEntries.size(), 1);
    EXPECT_EQ (groups.rootEntries[0].name, "Factory/Default");
}

TEST (PresetOrder, SplitsPresetPaths)
{
    struct Split { const char* path; bool ok; const char* folder; const char* leaf; };

    // A valid path needs text before the first slash and after the last: User/Sub/x gives User and
    // x, and a//b still gives a and b. A bare name, a leading or trailing slash, or the empty
    // string fails.
    const Split splits[] { { "Factory/Default", true, "Factory", "Default" },
                           { "User/Sub/x", true, "User", "x" },
                           { "a//b", true, "a", "b" },
                           { "Bare", false, "", "" },
                           { "/x", false, "", "" },
                           { "x/", false, "", "" },
                           { "a/b/", false, "", "" },
                           { "", false, "", "" } };

    for (const auto& s : splits)
    {
        juce::String folder, leaf;
        // folder and leaf are compared only after a successful split; what they hold after a
        // failed one is not checked.
        EXPECT_EQ (PresetOrder::splitPresetPath (s.path, folder, leaf), s.ok) << s.path;

        if (s.ok)
        {
            EXPECT_EQ (folder, s.folder) << s.path;
            EXPECT_EQ (leaf, s.leaf) << s.path;
        }
    }
}

TEST (PresetOrder, SteppingWrapsAndVisitsEveryPreset)
{
    // Two names that differ only in case sit side by side, to show that stepping from one does not
    // land back on itself.
    const auto order = names ({ "Factory/Default", "Factory/Drum Bus", "User/Kick", "User/kick", "Loose" });

    struct Step { const char* current; int direction; const char* expected; };

    // Matching tries the exact name before a trimmed, case-insensitive one. An empty or unknown
    // current name counts as position 0, so +1 gives the second entry and -1 wraps to the last.
    const Step steps[] { { "Loose", 1, "Factory/Default" },          // wraps forward
                         { "Factory/Default", -1, "Loose" },         // and back
                         { "User/Kick", 1, "User/kick" },            // exact names first: no step sticks
                         { "User/kick", 1, "Loose" },
                         { "User/kick", -1, "User/Kick" },
                         { "LOOSE", 1, "Factory/Default" },          // otherwise ignoring case
                         { "  Loose \t", 1, "Factory/Default" },     // trimmed
                         { "", 1, "Factory/Drum Bus" },              // empty is the default preset
                         { "Gone/Missing", 1, "Factory/Drum Bus" },  // unknown counts as the first
                         { "Gone/Missing", -1, "Loose" } };

    for (const auto& s : steps)
        EXPECT_EQ (PresetOrder::stepFrom (order, s.current, s.direction), s.expected) << s.current << " " << s.direction;

    // A whole lap each way visits every preset once.
    for (const auto direction : { 1, -1 })
    {
        juce::StringArray visited;
        // Starting at order[0] and taking size steps must reach each name once and end back at the
        // start, in both directions.
        juce::String current = order[0];

        for (int i = 0; i < order.size(); ++i)
        {
            current = PresetOrder::stepFrom (order, current, direction);
            // addIfNotAlreadyThere compares case-sensitively by default, so User/Kick and
            // User/kick both count as visited.
            visited.addIfNotAlreadyThere (current);
        }

        EXPECT_EQ (visited.size(), order.size());
        EXPECT_EQ (current, order[0]);
    }

    // With a single entry, both directions return that entry; with an empty order, the result is
    // the empty string.
    EXPECT_EQ (PresetOrder::stepFrom (names ({ "Only/One" }), "Only/One", 1), "Only/One");
    EXPECT_EQ (PresetOrder::stepFrom (names ({ "Only/One" }), "Only/One", -1), "Only/One");
    EXPECT_EQ (PresetOrder::stepFrom ({}, "x", 1), "");
}
