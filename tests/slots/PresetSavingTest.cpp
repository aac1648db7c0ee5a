/*
 * Checks how typed preset names become file names, that temporary files beside a preset never
 * carry the preset extension, and how the preset manager writes and refuses user presets. The name
 * rows feed sanitisePresetName, and every accepted name goes back through the name a save dialog
 * would offer. The PresetSaving fixture builds one processor, borrows its preset manager and user
 * folder, and sends every save through saveUserPreset. The failure rows rebuild the user folder
 * before each row and let an arrange step put an obstacle in the way.
 */
#include "plugin/PluginProcessor.h"
#include "presets/PresetNameRules.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

TEST (PresetNames, TypedNamesAreCleanedIntoFileNames)
{
    // Thirty-six characters. The rows expect longer names to be cut to this length, so "ABCD"
    // after it is dropped. Likewise 34 A's plus " .tail" is cut to 34 A's plus " .", and that
    // trailing space and dot then go as well.
    const juce::String thirtySix ("abcdefghijklmnopqrstuvwxyz0123456789");
    // The two refusal messages. Input that is blank after trimming whitespace gives the first;
    // input that cleans to nothing, or to a reserved device name, gives the second.
    const juce::String empty ("Preset name cannot be empty."), invalid ("Invalid preset name.");

    // Each row gives the typed text, the clean name expected (empty means refused) and the message
    // expected (empty means accepted). Reserved names are refused only as the whole word before
    // any dot and only in the listed forms, so "Con.Final" and "LPT1" fail while "COM10", "LPT0"
    // and "Console" pass. One trailing extension is stripped in any letter case.
    const struct { juce::String typed; juce::String clean; juce::String message; } rows[] = {
        { "",                                   {},                 empty },
        { "    ",                               {},                 empty },
        { "\t\t",                               {},                 empty },
        { "???",                                {},                 invalid },
        { "...",                                {},                 invalid },
        { " . ",                                {},                 invalid },
        { "My: Preset?",                        "My Preset",        {} },
        { "a/b\\c",                             "a b c",            {} },
        { "Kick.qel",                           "Kick",             {} },
        { "Kick.QEL   ",                        "Kick",             {} },
        { "Kick.qel.qel",                       "Kick.qel",         {} },   // one extension goes, not every one
        { "Kick .qel .QEL",                     "Kick .qel",        {} },
        { "Mix ...",                            "Mix",              {} },
        { "a\tb",                               "a b",              {} },
        { "con",                                {},                 invalid },
        { "Con.Final",                          {},                 invalid },
        { "nul",                                {},                 invalid },
        { "LPT1",                               {},                 invalid },
        { "COM10",                              "COM10",            {} },
        { "LPT0",                               "LPT0",             {} },
        { "Console",                            "Console",          {} },
        { juce::CharPointer_UTF8 ("W\xc3\xa4rme \xe6\x97\xa5"), juce::CharPointer_UTF8 ("W\xc3\xa4rme \xe6\x97\xa5"), {} },
        { thirtySix + "ABCD",                   thirtySix,          {} },
        { juce::String::repeatedString ("A", 34) + " .tail", juce::String::repeatedString ("A", 34), {} },
        { "a..b",                               "a..b",             {} },
    };

    for (const auto& row : rows)
    {
        // Both outputs start as "stale" so the checks also prove the call overwrites them,
        // clearing the message on success and the clean name on refusal.
        juce::String clean ("stale"), message ("stale");
        const auto accepted = sanitisePresetName (row.typed, clean, message);

        // Acceptance is expected exactly when a clean name is expected.
        EXPECT_EQ (accepted, row.clean.isNotEmpty()) << row.typed;
        EXPECT_EQ (clean, row.clean) << row.typed;
        EXPECT_EQ (message, row.message) << row.typed;

        // The name a save dialog offers for this preset names it again.
        if (accepted)
        {
            juce::String again, againMessage;
            // Typing "Kick.qel" alone cleans to "Kick", so for the clean name "Kick.qel" this
            // round trip only holds if the offered name keeps that ending from being stripped as
            // an extension.
            EXPECT_TRUE (sanitisePresetName (typedNameForCleanName (clean), again, againMessage)) << row.typed;
            EXPECT_EQ (again, clean) << row.typed;
        }
    }
}

TEST (PresetNames, TemporaryFilesNeverLookLikePresets)
{
    const auto folder = TestEnvironment::homeFolder().getChildFile ("temporary-names");

    // Names with one or two dots, an upper-case extension and no extension at all, each as a plain
    // and as a hidden temporary.
    for (const auto* name : { "Kick.qel", "a.b.qel", "Kick.QEL", "no extension" })
    {
        for (const auto hidden : { false, true })
        {
            const auto temporary = makeTemporarySiblingFor (folder.getChildFile (name), hidden);

            // Compared case-insensitively, so no temporary can be taken for a preset by its
            // extension, whatever the target's extension looked like.
            EXPECT_FALSE (temporary.getFileName().endsWithIgnoreCase (".qel")) << name;
            EXPECT_EQ (temporary.getParentDirectory(), folder) << name;
            // A hidden temporary is recognised by a leading dot in its file name.
            EXPECT_EQ (temporary.getFileName().startsWithChar ('.'), hidden) << name;
        }
    }
}

// Members initialise in declaration order, so processor exists before store takes its preset
// manager and userFolder asks store for its folder; reordering them would dereference an
// unconstructed manager.
class PresetSaving : public ::testing::Test
{
protected:
    PivraAudioProcessor processor;
    PresetManager& store = *processor.presetManager;
    juce::File userFolder = store.getUserFolder();

    // saved receives the listed name of the written preset, such as "User/My Preset"; the failure
    // rows expect it to be emptied when the save fails.
    PresetSaveResult save (const juce::String& name, juce::String& saved)
    {
        return store.saveUserPreset (name, saved);
    }
};

TEST_F (PresetSaving, SavesTheLiveStateUnderTheCleanNameAndReplacesAnEarlierFile)
{
    // The output gain is set to 4.5 dB and an isStateA property is put on the state tree, so the
    // written file can be checked for the value and for the absence of the property.
    auto* outGain = processor.parameters.getParameter ("outGainDb");
    outGain->setValueNotifyingHost (outGain->convertTo0to1 (4.5f));
    processor.parameters.state.setProperty ("isStateA", true, nullptr);

    juce::String saved ("stale");
    // Leading and trailing spaces go and the colon and question mark drop out, leaving "My Preset"
    // under the User prefix.
    auto result = save ("  My: Preset? ", saved);

    ASSERT_TRUE (result.wasOk()) << result.message;
    EXPECT_TRUE (result.message.isEmpty());
    EXPECT_EQ (saved, "User/My Preset");

    const auto file = userFolder.getChildFile ("My Preset.qel");
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PivraParams"));
    // The preset holds parameters only; the slot flag set on the live tree is not written.
    EXPECT_FALSE (xml->hasAttribute ("isStateA"));
    EXPECT_EQ (xml->getChildByAttribute ("id", "outGainDb")->getDoubleAttribute ("value"), 4.5);
    // The file starts with the UTF-8 declaration, a blank line with CRLF endings, and then the
    // root tag.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PivraParams"));

    outGain->setValueNotifyingHost (outGain->convertTo0to1 (-2.0f));
    // Typing the name with its extension cleans to the same name, so this save replaces the file
    // written above.
    result = save ("My Preset.qel", saved);

    ASSERT_TRUE (result.wasOk()) << result.message;
    EXPECT_EQ (juce::parseXML (file)->getChildByAttribute ("id", "outGainDb")->getDoubleAttribute ("value"), -2.0);

    // Nothing but the preset is left behind.
    EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counting hidden files too still gives one child, so no temporary, hidden or visible, is left
    // after the two saves.
    EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

// A clean name that itself ends in ".qel" is a preset of its own: saving it leaves the preset without that
// ending alone, and the saved name lists, finds and loads the file that was written.
TEST_F (PresetSaving, ANameEndingInTheExtensionIsSavedAndLoadedAsItself)
{
    auto* outGain = processor.parameters.getParameter ("outGainDb");
    juce::String saved;

    outGain->setValueNotifyingHost (outGain->convertTo0to1 (1.0f));
    ASSERT_TRUE (save ("Kick", saved).wasOk());
    ASSERT_EQ (saved, "User/Kick");

    outGain->setValueNotifyingHost (outGain->convertTo0to1 (-3.0f));
    // makeUserPresetTarget only computes the target. The clean name "Kick.qel" gets the extension
    // appended, giving "Kick.qel.qel", a different file from the "Kick.qel" that holds the preset
    // "Kick", so nothing would be overwritten.
    const auto target = store.makeUserPresetTarget ("Kick.qel.qel");
    EXPECT_EQ (target.cleanName, "Kick.qel");
    EXPECT_EQ (target.file, userFolder.getChildFile ("Kick.qel.qel"));
    EXPECT_FALSE (target.wouldOverwrite());

    ASSERT_TRUE (save ("Kick.qel.qel", saved).wasOk());
    EXPECT_EQ (saved, "User/Kick.qel");

    const auto kick = userFolder.getChildFile ("Kick.qel");
    // The earlier preset "Kick" still holds 1.0 dB.
    EXPECT_EQ (juce::parseXML (kick)->getChildByAttribute ("id", "outGainDb")->getDoubleAttribute ("value"), 1.0);
    EXPECT_TRUE (store.listPresets().contains ("User/Kick.qel"));
    EXPECT_TRUE (store.listPresets().contains ("User/Kick"));

    // The saved name resolves back to the file with the extension appended.
    const auto file = store.findPresetFile (saved);
    ASSERT_EQ (file, userFolder.getChildFile ("Kick.qel.qel"));
    // The live gain is moved to 5 dB first, so reading -3 dB afterwards proves the file's value
    // was applied.
    outGain->setValueNotifyingHost (outGain->convertTo0to1 (5.0f));
    ASSERT_TRUE (processor.loadPresetIntoActiveSlot (file, saved, {}));
    EXPECT_EQ (processor.parameters.getRawParameterValue ("outGainDb")->load(), -3.0f);
    // The active slot records the saved name as its preset path.
    EXPECT_EQ (processor.getSlotPresetPath (processor.isStateA ? 0 : 1), "User/Kick.qel");
}

TEST_F (PresetSaving, EveryFailureComesBackAsAKindWithItsMessage)
{
    // Puts a plain file where the user folder should be, so creating the folder fails.
    const auto replaceUserFolderByFile = [this]
    {
        userFolder.deleteRecursively();
        userFolder.replaceWithText ("not a folder");
    };

    // Returns an arrange step that puts a directory at the target file of the name "Taken", either
    // empty or holding a file.
    const auto folderAtTarget = [this] (bool withContent)
    {
        return [this, withContent]
        {
            const auto folder = userFolder.getChildFile ("Taken.qel");
            folder.createDirectory();

            if (withContent)
                folder.getChildFile ("inside.txt").replaceWithText ("keep me");
        };
    };

    // The row "a..b" passes sanitisePresetName, as the name rows show, yet saving refuses it with
    // a path message, so saving checks the user path beyond cleaning the name.
    const struct
    {
        const char* name;
        std::function<void()> arrange;
        juce::String typed;
        PresetSaveError kind;
        juce::String message;
    } rows[] = {
        { "empty name",            [] {}, "  ",    PresetSaveError::invalidName, "Preset name cannot be empty." },
        { "reserved name",         [] {}, "Con",   PresetSaveError::invalidName, "Invalid preset name." },
        { "dots inside the name",  [] {}, "a..b",  PresetSaveError::invalidName, "Invalid user preset path." },
        { "file for User folder",  replaceUserFolderByFile, "Mine",
                                   PresetSaveError::presetFolderError, "Failed to create preset parent directory." },
        { "folder at the target",  folderAtTarget (true), "Taken",
                                   PresetSaveError::commitError, "Failed to replace preset target with temporary file." },
        { "empty folder at target", folderAtTarget (false), "Taken",
                                   PresetSaveError::commitError, "Failed to replace preset target with temporary file." },
    };

    for (const auto& row : rows)
    {
        // Each row starts from an empty user folder. deleteRecursively clears a folder, and
        // deleteFile removes the plain file a previous row may have left in its place.
        userFolder.deleteRecursively();
        userFolder.deleteFile();
        userFolder.createDirectory();
        row.arrange();

        juce::String saved ("stale");
        const auto result = save (row.typed, saved);

        EXPECT_EQ (result.kind, row.kind) << row.name;
        EXPECT_EQ (result.message, row.message) << row.name;
        // A failed save empties the stale saved name rather than leaving it.
        EXPECT_TRUE (saved.isEmpty()) << row.name;

        // A folder that stood where the preset would go is still there.
        if (row.kind == PresetSaveError::commitError)
            EXPECT_TRUE (userFolder.getChildFile ("Taken.qel").isDirectory()) << row.name;
    }
}
