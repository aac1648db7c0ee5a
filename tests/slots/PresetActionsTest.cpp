// The core behind the editor's preset actions: resolving listed names, deleting, save targets, and
// loading and saving the active slot's preset, on a real processor with files in the temporary home.
#include "SlotTestSupport.h"
#include "TestEnvironment.h"

#include <map>

using namespace SlotTestSupport;

namespace
{
    // Creates the parent folders first, so presets can be written into nested folders that do not
    // exist yet; returns the file so a test can keep it.
    juce::File writePreset (const juce::File& file, const juce::String& params)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PivraParams>\n" + params + "</PivraParams>\n");
        return file;
    }

    // Produces one indented PARAM line for writePreset; the value goes through juce::String's
    // double formatting.
    juce::String param (const char* id, double value)
    {
        return "  <PARAM id=\"" + juce::String (id) + "\" value=\"" + juce::String (value) + "\"/>\n";
    }

    // Every entry below the home folder (links not followed), with each file's content.
    std::map<juce::String, juce::String> snapshotOfHome()
    {
        const auto home = TestEnvironment::homeFolder();
        std::map<juce::String, juce::String> entries;

        // Links are listed but not followed, so a linked folder is one entry and does not add its
        // target's contents a second time.
        for (const auto& f : home.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            entries[f.getRelativePathFrom (home)] = f.existsAsFile() ? f.loadFileAsString() : juce::String ("<folder>");

        return entries;
    }

    class PresetActions : public SlotFixture
    {
    protected:
        // Fields are initialised after the SlotFixture base, so the processor already exists; the
        // root and user folder are read once per test.
        PresetManager& store = *processor.presetManager;
        const juce::File root = store.getPresetRoot();
        const juce::File userFolder = store.getUserFolder();

        int activeSlot() const { return processor.isStateA.load() ? 0 : 1; }

        // A user edit outside the hold-off: the active slot is then marked as changed.
        void editOutGain (float plainValue)
        {
            // Leaving the hold-off first makes the parameter change count as a user edit, so it
            // sets the active slot's mask.
            pastHoldOff();
            setPlain (processor, "outGainDb", plainValue);
        }
    };
}

TEST_F (PresetActions, ListedNamesResolveExactlyAndUnlistedBareNamesKeepTheUserLookup)
{
    // The same file name at the root and under User, with different values, so it is clear which
    // of the two a lookup returned.
    const auto rootLive = writePreset (root.getChildFile ("Live.qel"), param ("outGainDb", 1.0));
    const auto userLive = writePreset (userFolder.getChildFile ("Live.qel"), param ("outGainDb", 2.0));
    const auto userKick = writePreset (userFolder.getChildFile ("Kick.qel"), {});
    // The "./" parts must not show up in the listed names; they are expected as "~x" and
    // "Drums/~y".
    writePreset (root.getChildFile ("./~x.qel"), {});
    writePreset (root.getChildFile ("Drums/./~y.qel"), {});
    // A second Kick deeper under User, so the bare lookup of "Kick" must prefer the top-level user
    // file.
    writePreset (userFolder.getChildFile ("Deep/Kick.qel"), {});

    // Every listed name leads back to the file it was listed from, "~" names included.
    const auto names = store.listPresets();
    ASSERT_TRUE (names.contains ("~x") && names.contains ("Drums/~y") && names.contains ("Live"));

    // A round trip for every listed name: name to file, back to the same name, and findPresetFile
    // agrees with the listed resolution.
    for (const auto& name : names)
    {
        const auto file = store.resolveListedPresetFile (name);
        EXPECT_TRUE (file.existsAsFile()) << name;
        EXPECT_TRUE (file.isAChildOf (root)) << name;
        EXPECT_EQ (store.getPresetNameOf (file), name);
        EXPECT_EQ (store.findPresetFile (name), file) << name;
    }

    EXPECT_EQ (store.resolveListedPresetFile ("Live"), rootLive);
    EXPECT_EQ (store.resolveListedPresetFile ("User/Live"), userLive);
    // With both files present, resolvePresetFile prefers the User copy; resolveListedPresetFile
    // takes "Live" as the root file.
    EXPECT_EQ (store.resolvePresetFile ("Live"), userLive);   // the lookup for names of unknown origin

    // A name that is not listed keeps the lookup: a bare name finds the user preset.
    EXPECT_EQ (store.findPresetFile ("Kick"), userKick);

    // Empty, absolute, trailing-slash, doubled-slash, parent, dot, drive-like and backslash names
    // all resolve to an empty File rather than to a guess.
    for (const auto* bad : { "", "/Live", "Live/", "a//b", "../Live", "User/../Live", "./Live", "C:x", "User\\Live" })
        EXPECT_EQ (store.resolveListedPresetFile (bad), juce::File()) << bad;

    // A slot named after the root preset counts that file as its own.
    processor.storeSlotPresetPath (0, "Live");
    // Once a slot holds "Live", findPresetFile treats it as a listed name and returns the root
    // file, not the User one that resolvePresetFile picks.
    EXPECT_EQ (store.findPresetFile (processor.getSlotPresetPath (0)), rootLive);
}

TEST_F (PresetActions, DeletionRemovesOnlyACheckedPresetFileOutsideFactory)
{
    const auto userPreset = writePreset (userFolder.getChildFile ("Mine.qel"), {});
    const auto deepPreset = writePreset (userFolder.getChildFile ("Drums/Kick.qel"), {});
    const auto rootPreset = writePreset (root.getChildFile ("Live.qel"), {});

    EXPECT_EQ (store.deletePresetFile (userPreset), PresetDeleteResult::deleted);
    EXPECT_EQ (store.deletePresetFile (deepPreset), PresetDeleteResult::deleted);
    // The root-level preset is reached through its listed name, so deleting outside User is
    // allowed when the file is not under Factory.
    EXPECT_EQ (store.deletePresetFile (store.resolveListedPresetFile ("Live")), PresetDeleteResult::deleted);

    for (const auto& f : { userPreset, deepPreset, rootPreset })
        EXPECT_FALSE (f.exists()) << f.getFullPathName();

    // Deleting Drums/Kick.qel leaves its now-empty folder in place.
    EXPECT_TRUE (userFolder.getChildFile ("Drums").isDirectory());  // only the file goes

    // Files outside the root, reached through a linked folder inside "User" and a linked file.
    const auto outside = TestEnvironment::homeFolder().getChildFile ("Elsewhere");
    const auto outsideFile = writePreset (outside.getChildFile ("Precious.qel"), param ("inGainDb", 1.0));
    writePreset (outside.getChildFile ("Loose.qel"), {});
    // Linked folder and linked files live inside User but point outside the root or into Factory;
    // deletion must look at where they lead.
    ASSERT_TRUE (outside.createSymbolicLink (userFolder.getChildFile ("Linked"), true));
    ASSERT_TRUE (outsideFile.createSymbolicLink (userFolder.getChildFile ("Link.qel"), true));
    ASSERT_TRUE (store.getFactoryFolder().getChildFile ("Default.qel")
                     .createSymbolicLink (userFolder.getChildFile ("FactoryLink.qel"), true));
    writePreset (userFolder.getChildFile ("notes.txt"), {});
    userFolder.getChildFile ("Folder.qel").createDirectory();

    // Each refusal names the result kind, so a refusal for the wrong reason also fails.
    const struct { const char* what; juce::File file; PresetDeleteResult expected; } refusals[] = {
        { "factory preset",          store.resolveListedPresetFile ("Factory/Default"),       PresetDeleteResult::refusedFactory },
        { "factory folder",          store.getFactoryFolder(),                                PresetDeleteResult::refusedFactory },
        { "empty path",              juce::File(),                                            PresetDeleteResult::outsideRoot },
        { "file outside the root",   outsideFile,                                             PresetDeleteResult::outsideRoot },
        { "the root itself",         root,                                                    PresetDeleteResult::outsideRoot },
        { "through a linked folder", userFolder.getChildFile ("Linked/Loose.qel"),            PresetDeleteResult::outsideRoot },
        { "link to an outside file", userFolder.getChildFile ("Link.qel"),                    PresetDeleteResult::outsideRoot },
        { "link into Factory",       userFolder.getChildFile ("FactoryLink.qel"),             PresetDeleteResult::refusedFactory },
        { "not a preset",            userFolder.getChildFile ("notes.txt"),                   PresetDeleteResult::notPresetFile },
        { "a folder",                userFolder.getChildFile ("Folder.qel"),                  PresetDeleteResult::notPresetFile },
        { "missing file",            userFolder.getChildFile ("Gone.qel"),                    PresetDeleteResult::notFound },
    };

    for (const auto& r : refusals)
    {
        // The home is snapshotted before each attempt, so any file, folder or link that a refusal
        // touched shows up as a difference.
        const auto before = snapshotOfHome();
        EXPECT_EQ (store.deletePresetFile (r.file), r.expected) << r.what;
        EXPECT_EQ (snapshotOfHome(), before) << r.what;
    }

    // Checks that the file reached through the link still has its content.
    EXPECT_TRUE (outsideFile.loadFileAsString().contains ("inGainDb"));
}

TEST_F (PresetActions, TheSaveTargetIsTheFileThatIsAskedAboutAndWritten)
{
    // A null fileName marks a row that must be rejected with the given message; the others give
    // the expected file name directly in User.
    const struct { const char* typed; const char* fileName; const char* message; } rows[] = {
        { "~x",            "~x.qel",     nullptr },
        { "~",             "~.qel",      nullptr },
        { " Kick.QEL  ",   "Kick.qel",   nullptr },
        { "a/b",           "a b.qel",    nullptr },
        { "Drums/Kick",    "Drums Kick.qel", nullptr },
        { "../x",          nullptr,      "Invalid user preset path." },
        { "a..b",          nullptr,      "Invalid user preset path." },
        { "  ",            nullptr,      "Preset name cannot be empty." },
        { "con",           nullptr,      "Invalid preset name." },
    };

    for (const auto& r : rows)
    {
        const auto target = store.makeUserPresetTarget (r.typed);

        if (r.fileName == nullptr)
        {
            EXPECT_FALSE (target.isValid()) << r.typed;
            EXPECT_EQ (target.result.kind, PresetSaveError::invalidName) << r.typed;
            EXPECT_EQ (target.result.message, r.message) << r.typed;
            EXPECT_FALSE (target.wouldOverwrite()) << r.typed;
            // Passing an invalid target to save is refused with the same kind, and nothing is
            // written.
            EXPECT_EQ (processor.saveActiveSlotAsPreset (target).kind, PresetSaveError::invalidName) << r.typed;
            continue;
        }

        ASSERT_TRUE (target.isValid()) << r.typed;
        // Every valid name lands directly in the user folder, whatever its separators were.
        EXPECT_EQ (target.file.getParentDirectory(), userFolder) << r.typed;
        EXPECT_EQ (target.file.getFileName(), r.fileName) << r.typed;
        EXPECT_EQ (target.presetName, "User/" + target.cleanName) << r.typed;
        // Each row's file is distinct and not written yet, so no overwrite question is due before
        // the save.
        EXPECT_FALSE (target.wouldOverwrite()) << r.typed;

        const auto before = snapshotOfHome();
        ASSERT_TRUE (processor.saveActiveSlotAsPreset (target).wasOk()) << r.typed;

        // Exactly the one file appeared, and the question would now be asked about it.
        auto after = snapshotOfHome();
        // Exactly one more entry: the save leaves no temporary or extra file beside the target.
        EXPECT_EQ (after.size(), before.size() + 1) << r.typed;
        after.erase (target.file.getRelativePathFrom (TestEnvironment::homeFolder()));
        EXPECT_EQ (after, before) << r.typed;
        // A fresh target from the same typed text now reports an overwrite, because its file
        // exists.
        EXPECT_TRUE (store.makeUserPresetTarget (r.typed).wouldOverwrite()) << r.typed;
        EXPECT_TRUE (store.listPresets().contains (target.presetName)) << r.typed;
    }

    // A target made by hand for a file outside "User" is not written.
    PresetSaveTarget forged;
    forged.presetName = "User/Forged";
    forged.file = TestEnvironment::homeFolder().getChildFile ("Forged.qel");
    // The save checks the file's location itself; the "User/" preset name alone does not let it
    // write outside the user folder.
    EXPECT_EQ (processor.saveActiveSlotAsPreset (forged).kind, PresetSaveError::invalidName);
    EXPECT_FALSE (forged.file.exists());
}

TEST_F (PresetActions, AFailedLoadLeavesTheSlotAsItWas)
{
    const auto good = writePreset (userFolder.getChildFile ("Good.qel"), param ("outGainDb", 3.0));
    userFolder.getChildFile ("Folder.qel").createDirectory();
    // A preset whose PARAM tag is never closed, so the file exists but cannot be parsed.
    userFolder.getChildFile ("Corrupt.qel").replaceWithText ("<PivraParams><PARAM id=\"outGainDb\" value=\"5.0\"");

    ASSERT_TRUE (processor.loadPresetIntoActiveSlot (good, "User/Good"));
    EXPECT_EQ (processor.getSlotPresetPath (0), "User/Good");
    EXPECT_NEAR (plain (processor, "outGainDb"), 3.0f, 1e-4f);
    // A fresh load leaves the slot's mask at zero: the loaded values are the baseline.
    EXPECT_EQ (mask (processor, 0), 0);

    editOutGain (-4.0f);
    ASSERT_NE (mask (processor, 0), 0);

    // Baseline and mask are captured after the edit, so each failed load must keep the edit and
    // the changed state as they are.
    juce::Array<float> baselineBefore;
    processor.getSlotBaseline (0, baselineBefore);
    const auto maskBefore = mask (processor, 0);

    // A file that cannot be parsed, a file that does not exist, and a folder with a preset's
    // extension; each load must fail.
    for (const auto* name : { "Corrupt", "Missing", "Folder" })
    {
        EXPECT_FALSE (processor.loadPresetIntoActiveSlot (userFolder.getChildFile (name + juce::String (".qel")),
                                                          "User/" + juce::String (name))) << name;

        juce::Array<float> baseline;
        processor.getSlotBaseline (0, baseline);
        EXPECT_EQ (processor.getSlotPresetPath (0), "User/Good") << name;
        EXPECT_EQ (baseline, baselineBefore) << name;
        EXPECT_EQ (mask (processor, 0), maskBefore) << name;
        EXPECT_NEAR (plain (processor, "outGainDb"), -4.0f, 1e-4f) << name;
        // A failed load must not leave the processor in the hold-off either.
        EXPECT_FALSE (processor.isInChangeHoldOff()) << name;
    }

    // The store's own load refuses the truncated file as well, not only the processor's slot load.
    EXPECT_FALSE (store.loadPresetFile (userFolder.getChildFile ("Corrupt.qel")));
}

TEST_F (PresetActions, LoadingNamesTheSlotAfterWhatTheAdjustmentLeft)
{
    // The preset sets tube to 1; the adjustment passed below sets it back to 0 after loading.
    const auto file = writePreset (userFolder.getChildFile ("Warm.qel"), param ("warm", 1.0) + param ("tube", 1.0));

    // An empty name makes the slot take its name from the file, shown below as "User/Warm".
    ASSERT_TRUE (processor.loadPresetIntoActiveSlot (file, {}, [this] { setPlain (processor, "tube", 0.0f); }));

    // The name defaults to the file's own; the adjustment is part of the baseline, not a change.
    EXPECT_EQ (processor.getSlotPresetPath (0), "User/Warm");
    EXPECT_EQ (plain (processor, "tube"), 0.0f);
    EXPECT_EQ (plain (processor, "warm"), 1.0f);

    // The edits below come after the hold-off, so they compare against the baseline that includes
    // the adjustment.
    pastHoldOff();
    setPlain (processor, "tube", 1.0f);
    EXPECT_NE (mask (processor, 0), 0);
    setPlain (processor, "tube", 0.0f);
    // Returning tube to 0, the adjusted value, clears the mask, so 0 and not the file's 1 is the
    // baseline.
    EXPECT_EQ (mask (processor, 0), 0);
}

TEST_F (PresetActions, LoadingAPresetNeverTouchesTheBypass)
{
    struct BypassCounter final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    };

    auto* bypass = processor.parameters.getParameter ("bypassOn");

    for (const auto live : { 0.0f, 1.0f })
    {
        // The preset's bypass is the opposite of the live value, and outGainDb changes per
        // iteration (2 then 3), so the check shows that the rest of the preset did load.
        const auto file = writePreset (userFolder.getChildFile ("Bypassed.qel"),
                                       param ("bypassOn", 1.0 - live) + param ("outGainDb", 2.0 + live));
        bypass->setValueNotifyingHost (live);

        BypassCounter counter;
        // The listener is attached after the live value is set, so it counts only changes made by
        // the two loads.
        bypass->addListener (&counter);

        ASSERT_TRUE (processor.loadPresetIntoActiveSlot (file, "User/Bypassed"));
        ASSERT_TRUE (store.loadPresetFile (file));

        bypass->removeListener (&counter);

        EXPECT_EQ (counter.changes, 0) << live;
        // The bypass keeps its live value both normalised and in plain units.
        EXPECT_EQ (bypass->getValue(), live);
        EXPECT_EQ (plain (processor, "bypassOn"), live);
        EXPECT_NEAR (plain (processor, "outGainDb"), 2.0f + live, 1e-4f);
    }
}

TEST_F (PresetActions, SavingNamesTheSlotWithoutInterruptingTheAudio)
{
    editOutGain (4.5f);
    ASSERT_NE (mask (processor, 0), 0);

    const auto target = store.makeUserPresetTarget ("Mine");
    // A save with the slot marked as changed must rename the slot and make the saved values its
    // new baseline.
    ASSERT_TRUE (processor.saveActiveSlotAsPreset (target).wasOk());

    EXPECT_FALSE (processor.isInChangeHoldOff());
    EXPECT_EQ (processor.getSlotPresetPath (0), "User/Mine");
    EXPECT_EQ (mask (processor, 0), 0);
    // The saved file is read back to confirm that the edited value, not the old baseline, was
    // written.
    EXPECT_EQ (juce::parseXML (target.file)->getChildByAttribute ("id", "outGainDb")->getDoubleAttribute ("value"), 4.5);

    // The saved values are the new baseline: moving away marks the slot, moving back clears it.
    setPlain (processor, "outGainDb", 1.0f);
    EXPECT_NE (mask (processor, 0), 0);
    setPlain (processor, "outGainDb", 4.5f);
    EXPECT_EQ (mask (processor, 0), 0);

    // A failed save leaves the slot alone.
    setPlain (processor, "outGainDb", 1.0f);
    const auto before = mask (processor, 0);
    // The user folder is replaced by a plain file of the same name, so the next save cannot create
    // its file there.
    userFolder.deleteRecursively();
    userFolder.replaceWithText ("not a folder");

    EXPECT_FALSE (processor.saveActiveSlotAsPreset (store.makeUserPresetTarget ("Other")).wasOk());
    EXPECT_EQ (processor.getSlotPresetPath (0), "User/Mine");
    // A failed save keeps both the slot's name and its changed state.
    EXPECT_EQ (mask (processor, 0), before);
}
