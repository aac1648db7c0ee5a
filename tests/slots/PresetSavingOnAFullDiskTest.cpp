#include "plugin/PluginProcessor.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

// A small tmpfs of the test's own, filled up, so that a write comes up short without touching any other disk.
// Mounting it needs root (as CI runs); elsewhere the cases are skipped.
class PresetSavingOnAFullDisk : public ::testing::Test
{
protected:
    static constexpr juce::int64 pageBytes = 4096;

    void SetUp() override
    {
        disk = TestEnvironment::homeFolder().getChildFile ("small-disk");
        disk.createDirectory();

        if (! run ({ "mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", disk.getFullPathName() }))
            GTEST_SKIP() << "Could not mount a small tmpfs (this needs root on Linux), so a full disk cannot be made here.";

        mounted = true;
    }

    void TearDown() override
    {
        if (mounted && ! run ({ "umount", disk.getFullPathName() }))
            run ({ "umount", "-l", disk.getFullPathName() });
    }

    static bool run (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        return process.start (command, 0) && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
    }

    // Fills the disk and frees one page again, so that a write of more than a page comes up short.
    void fillLeavingOnePage() const
    {
        juce::FileOutputStream filler (disk.getChildFile ("filler"));
        const juce::MemoryBlock chunk (16 * pageBytes, true);

        while (filler.write (chunk.getData(), chunk.getSize()))
            ;

        filler.setPosition (filler.getPosition() - pageBytes);
        filler.truncate();
    }

    static juce::MemoryBlock contentsOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    juce::File disk;
    bool mounted = false;
};

TEST_F (PresetSavingOnAFullDisk, AShortWriteIsReportedAndTheEarlierPresetStays)
{
    PivraAudioProcessor processor (disk);
    auto& store = *processor.presetManager;
    const auto good = store.getUserFolder().getChildFile ("Good.qel");

    juce::String saved;
    ASSERT_TRUE (store.saveUserPreset ("Good", saved).wasOk());
    const auto goodBytes = contentsOf (good);

    // The root's properties are written as attributes: this makes the next save about two pages long.
    processor.parameters.state.setProperty ("note", juce::String::repeatedString ("x", 7000), nullptr);
    fillLeavingOnePage();
    ASSERT_EQ (disk.getBytesFreeOnVolume(), pageBytes);

    const auto result = store.saveUserPreset ("Good", saved);

    EXPECT_EQ (result.kind, PresetSaveError::writeError);
    EXPECT_EQ (result.message, "Failed while writing temporary preset file.");
    EXPECT_TRUE (saved.isEmpty());
    EXPECT_EQ (contentsOf (good), goodBytes);

    // No temporary file is left behind, hidden or not.
    EXPECT_EQ (store.getUserFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"),
               juce::Array<juce::File> { good });
}
