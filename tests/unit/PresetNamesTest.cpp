#include "ProcessorTestHelpers.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace ProcessorTestHelpers;

namespace
{
    class PresetNamesTest : public PresetStoreFixture
    {
    protected:
        const juce::File root = store.getPresetRoot();
    };
}

TEST_F (PresetNamesTest, StoreLivesInTheUsersApplicationDataFolder)
{
    EXPECT_EQ (root, TestEnvironment::presetRoot());
    EXPECT_EQ (store.getFactoryFolder(), root.getChildFile ("Factory"));
    EXPECT_EQ (store.getUserFolder(), root.getChildFile ("User"));
    EXPECT_TRUE (store.getUserFolder().isDirectory());
}

// Every name resolves to a file inside the preset root or to nothing; a name that would leave the root
// (parent steps, drive colons, '~' which this platform reads as a home folder) gives an empty path.
TEST_F (PresetNamesTest, ResolvesNamesInsideThePresetRootOnly)
{
    writeTextFile (root.getChildFile ("User/Live.qel"), presetText ({}));

    struct Resolution { const char* name; const char* relativePath; };

    const Resolution resolutions[] = {
        { "Factory/Default",          "Factory/Default.qel" },
        { "  Factory/Default \t",     "Factory/Default.qel" },
        { "/Factory/Default",         "Factory/Default.qel" },
        { "///Factory//Default",      "Factory/Default.qel" },
        { "Factory/Default.QEL",      "Factory/Default.qel" },
        { "Factory/Default .qel ",    "Factory/Default.qel" },
        { "Factory\\Default",         "Factory/Default.qel" },
        { "User\\My Preset",          "User/My Preset.qel" },
        { "User/Drums/Kick",          "User/Drums/Kick.qel" },
        { "Live",                     "User/Live.qel" },   // a bare name prefers an existing user preset
        { "Loose",                    "Loose.qel" },       // and otherwise lies directly in the root
        { "/etc/passwd",              "etc/passwd.qel" },  // leading separators make nothing absolute
        { "",                         nullptr },
        { "   ",                      nullptr },
        { ".qel",                     nullptr },
        { "..",                       nullptr },
        { "../outside",               nullptr },
        { "Factory/../../../x",       nullptr },
        { "User\\..\\..\\x",          nullptr },
        { "C:/Windows/win",           nullptr },
        { "C:x",                      nullptr },
        { "User/a:b",                 nullptr },
        { "~",                        nullptr },
        { "~/x",                      nullptr },
        { "~root",                    nullptr },
        { "~root/x",                  nullptr },
    };

    for (const auto& r : resolutions)
    {
        const auto file = store.resolvePresetFile (r.name);

        if (r.relativePath == nullptr)
        {
            EXPECT_EQ (file, juce::File()) << "'" << r.name << "' gave " << file.getFullPathName();
            continue;
        }

        EXPECT_TRUE (file.isAChildOf (root)) << "'" << r.name << "' gave " << file.getFullPathName();
        EXPECT_EQ (file, root.getChildFile (r.relativePath)) << "'" << r.name << "'";
    }
}

TEST_F (PresetNamesTest, ListsPresetNamesInCaseInsensitiveOrder)
{
    // A store of its own beside the installed one: this process has already installed the factory presets.
    const PresetManager other (processor.parameters, "Pivra", TestEnvironment::homeFolder().getChildFile ("other"));
    const auto otherRoot = other.getPresetRoot();

    for (const auto* path : { "Factory/Default.qel", "User/b.qel", "User/A.qel", "Loose.qel" })
        writeTextFile (otherRoot.getChildFile (path), presetText ({}));

    EXPECT_EQ (other.listPresets(), juce::StringArray ({ "Factory/Default", "Loose", "User/A", "User/b" }));

    // Deeper folders and hidden files count; other extensions, folders named like presets, a file named
    // only ".qel" in the root and a temporary file left by a crash do not.
    writeTextFile (otherRoot.getChildFile ("User/Drums/Kick.qel"), presetText ({}));
    writeTextFile (otherRoot.getChildFile ("User/.Hidden.qel"), presetText ({}));
    writeTextFile (otherRoot.getChildFile ("User/notes.txt"), "x");
    writeTextFile (otherRoot.getChildFile (".qel"), presetText ({}));
    writeTextFile (makeTemporarySiblingFor (otherRoot.getChildFile ("User/b.qel"), true), "x");
    otherRoot.getChildFile ("User/Folder.qel").createDirectory();

    EXPECT_EQ (other.listPresets(),
               juce::StringArray ({ "Factory/Default", "Loose", "User/.Hidden", "User/A", "User/b", "User/Drums/Kick" }));
}

TEST_F (PresetNamesTest, ListingDoesNotFollowSymlinkCycles)
{
    const auto before = store.listPresets();
    ASSERT_EQ (before.size(), 15);

    const auto loop = root.getChildFile ("User/loop");
    ASSERT_TRUE (root.createSymbolicLink (loop, true));
    ASSERT_TRUE (loop.isSymbolicLink());

    EXPECT_EQ (store.listPresets(), before);
}

TEST (PresetStoreWithoutFolder, StaysInactiveAndWritesNothing)
{
    const juce::File filesystemRoot ("/Kobrix");
    ASSERT_FALSE (filesystemRoot.exists());

    PivraAudioProcessor processor { juce::File() };
    auto& store = *processor.presetManager;

    EXPECT_FALSE (store.isActive());
    EXPECT_EQ (store.getPresetRoot(), juce::File());
    EXPECT_TRUE (store.listPresets().isEmpty());
    EXPECT_EQ (store.resolvePresetFile ("Factory/Default"), juce::File());
    EXPECT_EQ (store.resolvePresetFile ("Live"), juce::File());

    juce::String savedName ("unchanged");
    const auto result = store.saveUserPreset ("Mine", savedName);
    EXPECT_EQ (result.kind, PresetSaveError::presetFolderError);
    EXPECT_TRUE (savedName.isEmpty());

    EXPECT_FALSE (filesystemRoot.exists());
    EXPECT_FALSE (PresetManager::haveFactoryPresetsBeenInstalled());

    // The inactive store did not use up the process's installation.
    const PivraAudioProcessor withFolder;
    EXPECT_TRUE (PresetManager::haveFactoryPresetsBeenInstalled());
    EXPECT_TRUE (TestEnvironment::presetRoot().getChildFile ("Factory/Default.qel").existsAsFile());
}
