/*
 * Exercises the processor's two parameter slots: switching between them, copying, pasting a stored
 * blob with its metadata, resetting to defaults, refusing incompatible blobs and naming presets.
 * Each test drives the fixture's processor through the SlotTestSupport helpers, which set and read
 * plain parameter values and the per-slot dirty mask, one bit per parameter that differs from the
 * slot's baseline. Edits made just after a switch or a load are preceded by pastHoldOff, which
 * moves the hand-run clock by a second so they fall outside the change hold-off.
 */
#include "SlotTestSupport.h"

using namespace SlotTestSupport;

class SlotOperations : public SlotFixture
{
protected:
    // A's live state moved away from its baseline in two parameters; bits 2 and 6.
    static constexpr juce::int32 outGainAndWarm = (1 << 2) | (1 << 6);

    // Sets the output gain to 3 dB and warm to 1 and asserts that both bits are marked; the tests
    // that call it rely on this starting point.
    void changeSlotA()
    {
        setPlain (processor, "outGainDb", 3.0f);
        setPlain (processor, "warm", 1.0f);
        ASSERT_EQ (mask (processor, 0), outGainAndWarm);
    }

    // Returns the bytes stored for a slot, the same bytes a state clipboard copy would hold.
    juce::MemoryBlock storedBlob (int slot)
    {
        juce::MemoryBlock blob;
        processor.readSlotState (slot, blob);
        return blob;
    }
};

TEST_F (SlotOperations, SwitchingKeepsEachSlotsValuesWhileTheBypassStaysShared)
{
    changeSlotA();
    // Bypass is turned on while in A to show that it belongs to neither slot.
    setPlain (processor, "bypassOn", 1.0f);

    processor.switchToSlotB();
    EXPECT_FALSE (processor.isStateA.load());
    EXPECT_EQ (processor.activeSlot.load(), 1);
    // B holds its own values, not A's edits, so the gain and warm read their defaults and B's mask
    // is clear.
    EXPECT_EQ (plain (processor, "outGainDb"), 0.0f);
    EXPECT_EQ (plain (processor, "warm"), 0.0f);
    EXPECT_EQ (plain (processor, "bypassOn"), 1.0f);
    EXPECT_EQ (mask (processor, 1), 0);

    // The clock moves past the hold-off started by the switch, so the following edits count
    // against B's baseline.
    pastHoldOff();
    setPlain (processor, "outGainDb", -6.0f);
    setPlain (processor, "bypassOn", 0.0f);

    processor.switchToSlotA();
    EXPECT_TRUE (processor.isStateA.load());
    EXPECT_EQ (processor.activeSlot.load(), 0);
    EXPECT_EQ (plain (processor, "outGainDb"), 3.0f);
    EXPECT_EQ (plain (processor, "warm"), 1.0f);
    EXPECT_EQ (plain (processor, "bypassOn"), 0.0f);
    EXPECT_EQ (mask (processor, 0), outGainAndWarm);
    // B's mask kept its output-gain bit after leaving B.
    EXPECT_EQ (mask (processor, 1), 1 << 2);

    processor.switchToSlotB();
    EXPECT_EQ (plain (processor, "outGainDb"), -6.0f);
}

TEST_F (SlotOperations, SwitchingToTheActiveSlotDoesNothing)
{
    pastHoldOff();
    // The counter is read after the hold-off, so any change a real switch made would show.
    const auto counter = processor.stateChangeCounter.load();

    processor.switchToSlotA();

    // A switch to the slot already active neither counts a state change nor starts a hold-off.
    EXPECT_EQ (processor.stateChangeCounter.load(), counter);
    EXPECT_FALSE (processor.isInChangeHoldOff());
    EXPECT_TRUE (processor.isStateA.load());
}

TEST_F (SlotOperations, AnEmptySlotTakesTheLiveStateUntilPrepareToPlaySeedsIt)
{
    // Built with an empty File and never prepared, so slot B has no stored state yet.
    PivraAudioProcessor unseeded { juce::File() };
    unseeded.setMillisecondClock (testClock);
    setPlain (unseeded, "outGainDb", 3.0f);

    // Entering the empty slot keeps the live values, so B starts from A's edited gain.
    unseeded.switchToSlotB();
    EXPECT_EQ (plain (unseeded, "outGainDb"), 3.0f);
    EXPECT_EQ (mask (unseeded, 1), 1 << 2);     // against B's baseline, which equals A's

    PivraAudioProcessor seeded { juce::File() };
    seeded.setMillisecondClock (testClock);
    // prepareToPlay stores the current state into B before the edit, so B later reads the default
    // 0 dB.
    seeded.prepareToPlay (48000.0, 512);
    setPlain (seeded, "outGainDb", 3.0f);

    seeded.switchToSlotB();
    EXPECT_EQ (plain (seeded, "outGainDb"), 0.0f);
    EXPECT_EQ (mask (seeded, 1), 0);
}

TEST_F (SlotOperations, CopyCarriesStateNameAndChangedMarkAndTheTargetRecomputesOnEntry)
{
    processor.setSlotPresetPath (0, "User/Mine");
    changeSlotA();
    const auto counter = processor.stateChangeCounter.load();

    // Copying a slot onto itself is reported as done but counts no state change.
    EXPECT_TRUE (processor.copySlot (0, 0));
    EXPECT_EQ (processor.stateChangeCounter.load(), counter);

    EXPECT_TRUE (processor.copySlot (0, 1));
    EXPECT_EQ (processor.getSlotPresetPath (1), "User/Mine");
    // The target carries only a changed mark of 1; its full mask is recomputed when it is entered.
    EXPECT_EQ (mask (processor, 1), 1);
    EXPECT_EQ (plain (processor, "outGainDb"), 3.0f);      // the live state is A's still

    processor.switchToSlotB();
    EXPECT_EQ (plain (processor, "outGainDb"), 3.0f);
    EXPECT_EQ (plain (processor, "warm"), 1.0f);
    EXPECT_EQ (mask (processor, 1), outGainAndWarm);
}

TEST_F (SlotOperations, CopyFromAnEmptySlotFailsAndLeavesTheTarget)
{
    PivraAudioProcessor unseeded { juce::File() };
    // A path is given to slot A so the failed copy can be seen to leave it.
    unseeded.storeSlotPresetPath (0, "User/Kept");
    setPlain (unseeded, "outGainDb", 3.0f);

    // Slot B of an unprepared processor is empty, so copying from it returns false and touches
    // neither the live values nor A's path.
    EXPECT_FALSE (unseeded.copySlot (1, 0));
    EXPECT_EQ (plain (unseeded, "outGainDb"), 3.0f);
    EXPECT_EQ (unseeded.getSlotPresetPath (0), "User/Kept");
}

TEST_F (SlotOperations, PastingAChangedSlotIntoTheActiveSlotMarksEveryDifference)
{
    changeSlotA();
    // The input gain is changed as well, so the pasted state differs from A's baseline in three
    // parameters.
    setPlain (processor, "inGainDb", 2.0f);

    // What the state clipboard holds after a copy of A.
    const auto blob = storedBlob (0);
    juce::Array<float> baseline;
    // Slot A's baseline from before the edits, as the clipboard would carry it.
    processor.getSlotBaseline (0, baseline);

    processor.switchToSlotB();
    {
        // The lock is held across storing the blob and applying its metadata, so no other slot
        // operation runs between the two steps.
        const juce::ScopedLock paste (processor.getSlotOperationLock());
        ASSERT_TRUE (processor.storeSlotState (1, blob));
        processor.applySlotMetadata (1, "User/Pasted", true, true, baseline);
    }

    EXPECT_EQ (plain (processor, "outGainDb"), 3.0f);
    // A paste into the active slot recomputes the mask against the pasted baseline: output gain,
    // warm, and the 1 bit, which the next step shows belongs to the input gain.
    EXPECT_EQ (mask (processor, 1), outGainAndWarm | 1);

    // Taking the input gain back to its baseline leaves the other differences marked.
    pastHoldOff();
    setPlain (processor, "inGainDb", 0.0f);
    EXPECT_TRUE (processor.isSlotDirty (1));
    EXPECT_EQ (mask (processor, 1), outGainAndWarm);
}

TEST_F (SlotOperations, ResettingTheActiveSlotAppliesDefaultsAndKeepsTheBypass)
{
    processor.setSlotPresetPath (0, "User/Mine");
    changeSlotA();
    setPlain (processor, "bypassOn", 1.0f);

    // Resetting the active slot applies the defaults at once, names the slot Factory/Default and
    // records a fresh baseline, while the shared bypass stays on.
    ASSERT_TRUE (processor.resetSlotToDefaults (0));

    EXPECT_EQ (plain (processor, "outGainDb"), 0.0f);
    EXPECT_EQ (plain (processor, "warm"), 0.0f);
    EXPECT_EQ (plain (processor, "bypassOn"), 1.0f);
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
    EXPECT_TRUE (processor.hasBaseline (0));
    EXPECT_EQ (mask (processor, 0), 0);
}

TEST_F (SlotOperations, ResettingTheInactiveSlotLeavesTheLiveStateAndRecordsItsBaselineOnEntry)
{
    processor.switchToSlotB();
    pastHoldOff();
    processor.setSlotPresetPath (1, "User/B");
    setPlain (processor, "outGainDb", -6.0f);
    processor.switchToSlotA();
    pastHoldOff();
    changeSlotA();

    // Resetting B while A is active leaves the live values and A's mask alone. B gets the default
    // path and no baseline until it is entered.
    ASSERT_TRUE (processor.resetSlotToDefaults (1));

    EXPECT_EQ (plain (processor, "outGainDb"), 3.0f);
    EXPECT_EQ (mask (processor, 0), outGainAndWarm);
    EXPECT_EQ (processor.getSlotPresetPath (1), "Factory/Default");
    EXPECT_FALSE (processor.hasBaseline (1));
    EXPECT_EQ (mask (processor, 1), 0);

    processor.switchToSlotB();
    EXPECT_EQ (plain (processor, "outGainDb"), 0.0f);
    EXPECT_EQ (plain (processor, "warm"), 0.0f);
    // Entering B applied its defaults and recorded them as its baseline.
    EXPECT_TRUE (processor.hasBaseline (1));
    EXPECT_EQ (mask (processor, 1), 0);
}

TEST_F (SlotOperations, IncompatibleBlobsAreNeverStoredOrApplied)
{
    juce::MemoryBlock random (256);
    // A fixed seed keeps the random bytes the same on every run.
    juce::Random (7).fillBitsRandomly (random.getData(), random.getSize());

    const auto deeplyNested = "<PivraParams>" + juce::String::repeatedString ("<a>", 40)
                            + juce::String::repeatedString ("</a>", 40) + "</PivraParams>";

    // Each row is expected to be refused. They are: no bytes; bytes that are not the framework's
    // binary XML frame; bare XML text without the frame; a root tag other than PivraParams,
    // including one that differs only in letter case; nesting 40 levels deep; and a document with
    // an entity declaration.
    const struct { const char* name; juce::MemoryBlock blob; } rows[] = {
        { "empty",                {} },
        { "random bytes",         random },
        { "plain text",           juce::MemoryBlock ("<PivraParams/>", 14) },
        { "foreign root",         makeSlotBlob ({ { "outGainDb", 9.0 } }, "OtherPlugin") },
        { "root in another case", makeSlotBlob ({ { "outGainDb", 9.0 } }, "pivraparams") },
        { "nested too deep",      binaryOfText (deeplyNested) },
        { "entity declarations",  binaryOfText ("<!DOCTYPE PivraParams [<!ENTITY v '9'>]>"
                                                "<PivraParams><PARAM id='outGainDb' value='&v;'/></PivraParams>") },
    };

    setPlain (processor, "outGainDb", 3.0f);
    // B's stored bytes before the rows, compared after each row to prove nothing was written.
    const auto storedB = storedBlob (1);

    for (const auto& row : rows)
    {
        EXPECT_FALSE (processor.isCompatibleState (row.blob)) << row.name;
        EXPECT_FALSE (processor.storeSlotState (0, row.blob)) << row.name;
        EXPECT_FALSE (processor.storeSlotState (1, row.blob)) << row.name;
        EXPECT_EQ (plain (processor, "outGainDb"), 3.0f) << row.name;
        EXPECT_EQ (storedBlob (1), storedB) << row.name;
    }
}

TEST_F (SlotOperations, MetadataIsCleanedAndTheMaskFollowsTheFlags)
{
    // A blank path falls back to Factory/Default, and a three-value baseline is taken in as
    // fifteen values.
    processor.applySlotMetadata (1, "  ", true, true, juce::Array<float> { 0.5f, 2.0f, -1.0f });

    EXPECT_EQ (processor.getSlotPresetPath (1), "Factory/Default");
    EXPECT_TRUE (processor.hasBaseline (1));
    EXPECT_EQ (mask (processor, 1), 1);

    juce::Array<float> baseline;
    processor.getSlotBaseline (1, baseline);
    // The baseline is clamped and padded: 0.5 stays, 2.0 becomes 1.0, -1.0 becomes 0.0, and the
    // twelve missing entries read 0.0.
    ASSERT_EQ (baseline.size(), 15);
    EXPECT_EQ (baseline[0], 0.5f);
    EXPECT_EQ (baseline[1], 1.0f);
    EXPECT_EQ (baseline[2], 0.0f);
    EXPECT_EQ (baseline[14], 0.0f);

    // With the fourth argument false the slot keeps no baseline and its mask is cleared; the path
    // is trimmed.
    processor.applySlotMetadata (1, " User/X ", true, false, baseline);
    EXPECT_EQ (processor.getSlotPresetPath (1), "User/X");
    EXPECT_FALSE (processor.hasBaseline (1));
    EXPECT_EQ (mask (processor, 1), 0);
}

TEST_F (SlotOperations, NamingAPresetRecordsTheLoadedValuesAsBaseline)
{
    changeSlotA();

    // setSlotPresetPath trims the path and records the current edited values as A's baseline, so
    // the mask clears.
    processor.setSlotPresetPath (0, "  User/Loaded ");

    EXPECT_EQ (processor.getSlotPresetPath (0), "User/Loaded");
    EXPECT_EQ (mask (processor, 0), 0);

    setPlain (processor, "outGainDb", 0.0f);
    // Setting the gain back to 0 dB now differs from the new 3 dB baseline.
    EXPECT_EQ (mask (processor, 0), 1 << 2);

    const auto counter = processor.stateChangeCounter.load();
    // storeSlotPresetPath counts a state change only when the path differs from the stored one.
    processor.storeSlotPresetPath (0, "User/Loaded");
    EXPECT_EQ (processor.stateChangeCounter.load(), counter);
    processor.storeSlotPresetPath (0, "User/Renamed");
    EXPECT_EQ (processor.stateChangeCounter.load(), counter + 1);
}

TEST_F (SlotOperations, ASlotWithoutBaselineCopiedIntoTheActiveSlotStillMarksEdits)
{
    ASSERT_TRUE (processor.resetSlotToDefaults (1));
    ASSERT_FALSE (processor.hasBaseline (1));
    changeSlotA();

    // Copying a slot that has no baseline into the active slot gives the target a baseline from
    // the copied values, so later edits are still marked.
    ASSERT_TRUE (processor.copySlot (1, 0));
    EXPECT_TRUE (processor.hasBaseline (0));
    EXPECT_EQ (mask (processor, 0), 0);

    pastHoldOff();
    setPlain (processor, "outGainDb", 5.0f);
    EXPECT_EQ (mask (processor, 0), 1 << 2);
}
