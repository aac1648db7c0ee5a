/*
 * Checks how a processor installs the embedded factory presets into the Factory folder under the
 * isolated preset root. The first processor writes every embedded preset byte for byte, overwrites
 * edited copies and leaves other files alone, while later processors change nothing. A folder
 * standing where a preset file belongs is skipped, and temporary files never carry the preset
 * extension. embeddedPresets supplies the expected bytes from the resources, and fileNamesIn lists
 * the folder so that any leftover file shows up.
 */
#include "ProcessorTestHelpers.h"
#include "TestEnvironment.h"

#include <EmbeddedResourceFileName.h>
#include <gtest/gtest.h>

using namespace ProcessorTestHelpers;

// Each test case runs in a process of its own, so each starts before this process's installation.
namespace
{
    juce::File factoryFolder() { return TestEnvironment::presetRoot().getChildFile ("Factory"); }

    struct EmbeddedPreset
    {
        juce::String fileName;
        juce::MemoryBlock bytes;
    };

    // Picks out the preset resources by their _qel suffix and pairs each one's original file name
    // with a copy of its bytes.
    std::vector<EmbeddedPreset> embeddedPresets()
    {
        std::vector<EmbeddedPreset> presets;

        for (int i = 0; i < EmbeddedResources::namedResourceListSize; ++i)
        {
            const auto* name = EmbeddedResources::namedResourceList[i];

            if (! juce::String (name).endsWith ("_qel"))
                continue;

            int size = 0;
            const auto* data = EmbeddedResources::getNamedResource (name, size);
            presets.push_back ({ EmbeddedResources::getNamedResourceFileName (name), { data, static_cast<size_t> (size) } });
        }

        return presets;
    }

    // If the file cannot be read, the block stays empty and the byte comparison fails.
    juce::MemoryBlock contentsOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    // Every file in the folder, hidden ones included, by name.
    juce::StringArray fileNamesIn (const juce::File& folder)
    {
        juce::StringArray names;

        // Not recursive; the "*" pattern also takes folders, so a folder in place of a preset is
        // counted.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());

        // Both lists are sorted the same case-sensitive way, so the comparison does not depend on
        // the order the file system lists files in.
        names.sort (false);
        return names;
    }
}

TEST (FactoryInstall, FirstStoreOfTheProcessWritesEveryFactoryPresetAsEmbedded)
{
    // Written before any processor exists. Default.qel must be overwritten with the embedded
    // bytes, while Mine.qel matches no factory name and must survive.
    writeTextFile (factoryFolder().getChildFile ("Default.qel"), "edited by the user");
    writeTextFile (factoryFolder().getChildFile ("Mine.qel"), "kept");

    // Constructing the processor is what triggers the installation in this test.
    const PivraAudioProcessor processor;
    EXPECT_TRUE (PresetManager::haveFactoryPresetsBeenInstalled());

    const auto presets = embeddedPresets();
    // Fifteen is the number of preset entries in the resource table.
    ASSERT_EQ (presets.size(), 15u);
    juce::StringArray expectedNames ("Mine.qel");

    for (const auto& preset : presets)
    {
        EXPECT_EQ (contentsOf (factoryFolder().getChildFile (preset.fileName)), preset.bytes) << preset.fileName;
        expectedNames.add (preset.fileName);
    }

    expectedNames.sort (false);
    // expectedNames holds Mine.qel plus every factory file name, so any extra name, such as a
    // temporary file, fails.
    EXPECT_EQ (fileNamesIn (factoryFolder()), expectedNames);  // no temporary files left behind
    EXPECT_EQ (factoryFolder().getChildFile ("Mine.qel").loadFileAsString(), "kept");
}

TEST (FactoryInstall, LaterProcessorsOfTheProcessDoNotRewriteTheFactoryFiles)
{
    const PivraAudioProcessor first;
    const auto edited = factoryFolder().getChildFile ("Warm Hug.qel");
    const auto deleted = factoryFolder().getChildFile ("Drum Bus.qel");
    ASSERT_TRUE (edited.existsAsFile() && deleted.existsAsFile());

    writeTextFile (edited, "edited");
    // Both changes are made after the first installation. The second processor must neither undo
    // the edit nor restore the deleted file.
    ASSERT_TRUE (deleted.deleteFile());

    const PivraAudioProcessor second;

    EXPECT_EQ (edited.loadFileAsString(), "edited");
    EXPECT_FALSE (deleted.exists());
    // The preset listing follows the folder, so the deleted preset is not offered.
    EXPECT_FALSE (second.presetManager->listPresets().contains ("Factory/Drum Bus"));
}

// A target that cannot be replaced is skipped: the installer checks its write and goes on.
TEST (FactoryInstall, AFolderInPlaceOfAFactoryFileIsSkippedWithoutLeftovers)
{
    const auto blocked = factoryFolder().getChildFile ("Default.qel");
    // Writing a file inside the path turns Default.qel into a folder, which the installer cannot
    // replace.
    writeTextFile (blocked.getChildFile ("inside"), "x");

    PivraAudioProcessor processor;

    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (fileNamesIn (factoryFolder()).size(), 15);  // fourteen presets and the folder
    // Only the 14 written presets are listed, yet release still reads 150. Slot 0 keeps the path
    // Factory/Default even though that file was never written.
    EXPECT_EQ (processor.presetManager->listPresets().size(), 14);
    EXPECT_EQ (plainValue (processor, "releaseMs"), 150.0f);
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
}

TEST (FactoryInstall, TemporaryFilesNeverEndInThePresetExtension)
{
    const auto target = TestEnvironment::homeFolder().getChildFile ("folder/Name.qel");

    for (const auto hidden : { true, false })
    {
        // A sibling must sit in the target's folder, start with the target's stem (with a dot when
        // hidden), not end in .qel, not exist yet, and differ between calls.
        const auto temporary = makeTemporarySiblingFor (target, hidden);

        EXPECT_EQ (temporary.getParentDirectory(), target.getParentDirectory());
        EXPECT_FALSE (temporary.getFileName().endsWithIgnoreCase (".qel")) << temporary.getFileName();
        EXPECT_TRUE (temporary.getFileName().startsWith (hidden ? ".Name" : "Name")) << temporary.getFileName();
        EXPECT_FALSE (temporary.exists());
        EXPECT_NE (temporary, makeTemporarySiblingFor (target, hidden));
    }

    // A user save leaves only the preset behind.
    PivraAudioProcessor processor;
    juce::String savedName;
    ASSERT_TRUE (processor.presetManager->saveUserPreset ("Mine", savedName).wasOk());
    // After a save, the user folder holds only Mine.qel and no temporary file.
    EXPECT_EQ (fileNamesIn (processor.presetManager->getUserFolder()), juce::StringArray ("Mine.qel"));
}
