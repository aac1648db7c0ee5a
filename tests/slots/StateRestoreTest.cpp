/*
 * Checks the processor's saved document: a PivraState root whose attributes carry the active slot,
 * the shortcut switch, the bypass, both preset paths, both dirty masks and the plugin version,
 * with STATE_A, STATE_B, BASELINE_A and BASELINE_B children. Most tests save the fixture's
 * processor, turn the bytes into XML with toXml, alter one attribute or child, turn it back with
 * toBinary and restore it into a fresh processor through restored. They then read slots, masks and
 * baselines. Other tests restore a bare PivraParams parameter state, or hand-built text, into the
 * fixture's processor directly.
 */
#include "SlotTestSupport.h"
#include "state/StateEncoding.h"
#include "TestEnvironment.h"

#include <cmath>

using namespace SlotTestSupport;

class StateRestore : public SlotFixture
{
protected:
    // A: "User/A" with the output gain and warm changed; B (active): "User/B" with the ceiling changed;
    // bypass on, shortcuts off.
    void arrangeBothSlots()
    {
        processor.setSlotPresetPath (0, "User/A");
        setPlain (processor, "outGainDb", 3.0f);
        setPlain (processor, "warm", 1.0f);

        processor.switchToSlotB();
        pastHoldOff();
        processor.setSlotPresetPath (1, "User/B");
        setPlain (processor, "clampCeilDb", -3.0f);
        setPlain (processor, "bypassOn", 1.0f);
        processor.uiShortcutsEnabled = false;
    }

    // Reads a slot's baseline into a fresh array so two processors can be compared by value.
    static juce::Array<float> baselineOf (PivraAudioProcessor& p, int slot)
    {
        juce::Array<float> values;
        p.getSlotBaseline (slot, values);
        return values;
    }

    // A fresh processor on the test clock, restored from the state.
    std::unique_ptr<PivraAudioProcessor> restored (const juce::MemoryBlock& state)
    {
        // The fresh processor is put on the test clock before restoring, so the hold-off the
        // restore starts is measured on that clock, which then moves past it.
        auto p = std::make_unique<PivraAudioProcessor>();
        p->setMillisecondClock (testClock);
        restoreState (*p, state);
        pastHoldOff();
        return p;
    }
};

TEST_F (StateRestore, SaveAndRestoreGiveTheSameInstanceAndTheSameBytes)
{
    arrangeBothSlots();
    // clipShapeOne is changed only to show that it is not saved; the restored copy reads 0.
    processor.clipShapeOne = 2;
    const auto saved = saveState (processor);

    const auto xml = toXml (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PivraState"));

    juce::StringArray attributes, children;

    for (int i = 0; i < xml->getNumAttributes(); ++i)
        attributes.add (xml->getAttributeName (i));

    for (const auto* child : xml->getChildIterator())
        children.add (child->getTagName());

    // The order is checked exactly because the re-saved bytes must equal the first save.
    EXPECT_EQ (attributes.joinIntoString (" "),
               "isStateA uiShortcutsEnabled globalBypassOn presetAPath presetBPath dirtyMaskA dirtyMaskB pluginVersion");
    EXPECT_EQ (children.joinIntoString (" "), "STATE_A STATE_B BASELINE_A BASELINE_B");
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), "1.3.1");
    // A baseline is stored as its byte count, a dot and base-64 text: 15 floats of 4 bytes each
    // give 60.
    EXPECT_TRUE (xml->getChildByName ("BASELINE_A")->getAllSubText().startsWith ("60."));

    auto copy = restored (saved);

    EXPECT_FALSE (copy->isStateA.load());
    EXPECT_EQ (plain (*copy, "clampCeilDb"), -3.0f);
    // B is active, so A's output gain edit is not live, while the shared bypass is.
    EXPECT_EQ (plain (*copy, "outGainDb"), 0.0f);
    EXPECT_EQ (plain (*copy, "bypassOn"), 1.0f);
    EXPECT_FALSE (copy->uiShortcutsEnabled.load());
    EXPECT_EQ (copy->clipShapeOne.load(), 0);

    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_EQ (copy->getSlotPresetPath (slot), processor.getSlotPresetPath (slot));
        EXPECT_EQ (mask (*copy, slot), mask (processor, slot));
        EXPECT_EQ (baselineOf (*copy, slot), baselineOf (processor, slot));
    }

    // Saving the restored copy gives the same bytes as the first save.
    EXPECT_EQ (saveState (*copy), saved);

    copy->switchToSlotA();
    EXPECT_EQ (plain (*copy, "outGainDb"), 3.0f);
    EXPECT_EQ (plain (*copy, "warm"), 1.0f);
    EXPECT_EQ (plain (*copy, "bypassOn"), 1.0f);
    // Output gain is bit 2 and warm is bit 6 of A's mask.
    EXPECT_EQ (mask (*copy, 0), (1 << 2) | (1 << 6));
}

TEST_F (StateRestore, AttributesAreReadWithTheirOwnRules)
{
    const auto original = saveState (processor);

    // The rows expect isStateA to read " yes" as true and a missing attribute as true.
    // uiShortcutsEnabled reads as a number, so "true" counts as false and "2" as true. A missing
    // presetAPath gives Factory/Default, an empty one stays empty, and a 12,000-character path is
    // refused. dirtyMaskB keeps only its low 15 bits: -1 gives 0x7fff, 98304 sets only bits 15 and
    // 16 and gives 0, and -2147483648 sets only bit 31 and gives 0.
    const struct { const char* attribute; const char* value; std::function<void (PivraAudioProcessor&)> check; } rows[] = {
        { "isStateA", "true",  [] (auto& p) { EXPECT_TRUE (p.isStateA.load()); } },
        { "isStateA", " yes",  [] (auto& p) { EXPECT_TRUE (p.isStateA.load()); } },
        { "isStateA", "0",     [] (auto& p) { EXPECT_FALSE (p.isStateA.load()); EXPECT_EQ (p.activeSlot.load(), 1); } },
        { "isStateA", "false", [] (auto& p) { EXPECT_FALSE (p.isStateA.load()); } },
        { "isStateA", nullptr, [] (auto& p) { EXPECT_TRUE (p.isStateA.load()); } },
        { "uiShortcutsEnabled", "true", [] (auto& p) { EXPECT_FALSE (p.uiShortcutsEnabled.load()); } },
        { "uiShortcutsEnabled", "2",    [] (auto& p) { EXPECT_TRUE (p.uiShortcutsEnabled.load()); } },
        { "uiShortcutsEnabled", nullptr, [] (auto& p) { EXPECT_TRUE (p.uiShortcutsEnabled.load()); } },
        { "globalBypassOn", "1",     [] (auto& p) { EXPECT_EQ (plain (p, "bypassOn"), 1.0f); } },
        { "globalBypassOn", nullptr, [] (auto& p) { EXPECT_EQ (plain (p, "bypassOn"), 0.0f); } },
        { "presetAPath", nullptr, [] (auto& p) { EXPECT_EQ (p.getSlotPresetPath (0), "Factory/Default"); } },
        { "presetAPath", "",      [] (auto& p) { EXPECT_EQ (p.getSlotPresetPath (0), ""); } },
        { "presetBPath", "User/Drums/Kick", [] (auto& p) { EXPECT_EQ (p.getSlotPresetPath (1), "User/Drums/Kick"); } },
        { "presetBPath", "long", [] (auto& p) { EXPECT_EQ (p.getSlotPresetPath (1), "Factory/Default"); } },
        { "dirtyMaskB", "3",           [] (auto& p) { EXPECT_EQ (mask (p, 1), 3); } },
        { "dirtyMaskB", "-1",          [] (auto& p) { EXPECT_EQ (mask (p, 1), 0x7fff); } },
        { "dirtyMaskB", "98304",       [] (auto& p) { EXPECT_EQ (mask (p, 1), 0); } },         // bits above 15 only
        { "dirtyMaskB", "-2147483648", [] (auto& p) { EXPECT_EQ (mask (p, 1), 0); } },
    };

    for (const auto& row : rows)
    {
        // Each row edits a fresh copy of the original XML, so edits never build up across rows.
        auto xml = toXml (original);

        if (row.value == nullptr)
            xml->removeAttribute (row.attribute);
        else if (juce::String (row.value) == "long")
            xml->setAttribute (row.attribute, juce::String::repeatedString ("User/x", 2000));
        else
            xml->setAttribute (row.attribute, row.value);

        // Names the attribute and value on any failure of the row's check.
        SCOPED_TRACE (juce::String (row.attribute) + "=" + (row.value != nullptr ? row.value : "(missing)"));
        auto copy = restored (toBinary (*xml));
        row.check (*copy);
    }
}

TEST_F (StateRestore, ABaselineThatIsNotFifteenFiniteFloatsIsRecordedAgain)
{
    // The output gain is changed so A's saved mask has bit 2; a restore that records a new
    // baseline must clear it.
    setPlain (processor, "outGainDb", 3.0f);
    const auto original = saveState (processor);
    ASSERT_EQ (mask (processor, 0), 1 << 2);

    // Fifteen floats, all zero except a NaN at index 4: the right size, yet not all finite.
    std::array<float, 15> withNan {};
    withNan[4] = std::nanf ("");
    juce::MemoryBlock block (60, true);
    std::memcpy (block.getData(), withNan.data(), 60);

    // Each row replaces A's baseline text. 56 and 64 bytes are not 60, "-1." gives a negative
    // count, and "60.AAAA" claims more bytes than its text holds.
    const struct { const char* name; juce::String text; } rows[] = {
        { "56 bytes",     juce::MemoryBlock (56, true).toBase64Encoding() },
        { "64 bytes",     juce::MemoryBlock (64, true).toBase64Encoding() },
        { "not a number", block.toBase64Encoding() },
        { "negative count", "-1." },
        { "count beyond the text", "60.AAAA" },
    };

    for (const auto& row : rows)
    {
        auto xml = toXml (original);
        setChildText (*xml, "BASELINE_A", row.text);

        auto copy = restored (toBinary (*xml));
        // Each bad baseline is recorded again from the restored values: A has a baseline, its mask
        // is clear, and its third entry equals the output gain's normalised value.
        EXPECT_TRUE (copy->hasBaseline (0)) << row.name;
        EXPECT_EQ (mask (*copy, 0), 0) << row.name;
        EXPECT_EQ (baselineOf (*copy, 0)[2], copy->parameters.getParameter ("outGainDb")->getValue()) << row.name;
    }
}

TEST_F (StateRestore, AnInactiveSlotWithoutBaselineRecordsItsOwnWhenEntered)
{
    arrangeBothSlots();
    // A is made active, so B is the inactive slot whose baseline is removed below.
    processor.switchToSlotA();
    const auto original = saveState (processor);

    auto xml = toXml (original);
    xml->deleteAllChildElementsWithTagName ("BASELINE_B");
    auto copy = restored (toBinary (*xml));

    // Without a baseline, B reads as unchanged, even though its ceiling was edited before the
    // save.
    EXPECT_FALSE (copy->hasBaseline (1));
    EXPECT_EQ (mask (*copy, 1), 0);

    copy->switchToSlotB();
    // Entering B applies its stored ceiling of -3 dB and records that as the baseline, so nothing
    // is marked.
    EXPECT_EQ (plain (*copy, "clampCeilDb"), -3.0f);
    EXPECT_EQ (mask (*copy, 1), 0);

    // Saved while B has no baseline, and restored again: B still reads as unchanged.
    copy->switchToSlotA();
    auto again = toXml (saveState (*copy));
    auto third = restored (toBinary (*again));
    third->switchToSlotB();
    EXPECT_EQ (mask (*third, 1), 0);

    // A slot reset while inactive behaves the same across a save.
    copy->resetSlotToDefaults (1);
    auto afterReset = restored (saveState (*copy));
    afterReset->switchToSlotB();
    // The reset stored defaults in B, so entering it after the restore gives 0 dB and a clear
    // mask.
    EXPECT_EQ (plain (*afterReset, "clampCeilDb"), 0.0f);
    EXPECT_EQ (mask (*afterReset, 1), 0);
}

TEST_F (StateRestore, AMissingMaskOfTheActiveSlotIsRecomputed)
{
    arrangeBothSlots();
    auto xml = toXml (saveState (processor));
    // B is active; its mask is removed while A's is set to 5.
    xml->removeAttribute ("dirtyMaskB");
    xml->setAttribute ("dirtyMaskA", 5);

    auto copy = restored (toBinary (*xml));

    // B's mask is recomputed from its live values against its baseline, and only the ceiling, bit
    // 1, differs. A's inactive mask is taken as given.
    EXPECT_EQ (mask (*copy, 1), 1 << 1);
    EXPECT_EQ (mask (*copy, 0), 5);
}

TEST_F (StateRestore, AnEmptyPathMetOnEntryFallsBackAlongThePresetList)
{
    const auto root = TestEnvironment::presetRoot();

    // Rows run in order, and each arrange step changes the preset folder for the rows after it.
    // The second deletes Factory/Default.qel and writes a bare Default.qel, the third deletes that
    // too, and the fourth deletes the Factory folder. The expected path so falls from
    // Factory/Default to Default, then to the first entry of the preset list, and back to
    // Factory/Default when nothing is left.
    const struct { const char* name; std::function<void()> arrange; const char* expected; } rows[] = {
        { "default preset",   [] {}, "Factory/Default" },
        { "bare Default",     [root] { root.getChildFile ("Factory/Default.qel").deleteFile();
                                       root.getChildFile ("Default.qel").replaceWithText ("<PivraParams/>"); }, "Default" },
        { "first listed",     [root] { root.getChildFile ("Default.qel").deleteFile(); }, "Factory/808 Texture" },
        { "nothing at all",   [root] { root.getChildFile ("Factory").deleteRecursively(); }, "Factory/Default" },
    };

    auto xml = toXml (saveState (processor));
    // B gets an empty path and no baseline, so entering B must find a preset and record a
    // baseline.
    xml->setAttribute ("presetBPath", "");
    xml->deleteAllChildElementsWithTagName ("BASELINE_B");

    for (const auto& row : rows)
    {
        row.arrange();
        auto copy = restored (toBinary (*xml));
        copy->switchToSlotB();
        EXPECT_EQ (copy->getSlotPresetPath (1), row.expected) << row.name;
        EXPECT_TRUE (copy->hasBaseline (1)) << row.name;
    }
}

TEST_F (StateRestore, APlainParameterStateBecomesBothSlots)
{
    arrangeBothSlots();

    // Here the root tag is matched without regard to letter case, unlike in isCompatibleState, and
    // the live tree is renamed PivraParams.
    for (const auto* rootTag : { "PivraParams", "pivraPARAMS" })
    {
        const auto state = makeSlotBlob ({ { "outGainDb", 5.0 }, { "bypassOn", 0.0 }, { "grit", 1.0 } }, rootTag);
        restoreState (processor, state);

        EXPECT_EQ (processor.parameters.copyState().getType().toString(), "PivraParams") << rootTag;
        EXPECT_TRUE (processor.isStateA.load());
        EXPECT_EQ (plain (processor, "outGainDb"), 5.0f);
        EXPECT_EQ (plain (processor, "grit"), 1.0f);
        EXPECT_EQ (plain (processor, "bypassOn"), 0.0f);
        // Both slots take the same values, the default path and a clear mask.
        EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
        EXPECT_EQ (processor.getSlotPresetPath (1), "Factory/Default");
        EXPECT_EQ (mask (processor, 0), 0);
        EXPECT_EQ (mask (processor, 1), 0);

        pastHoldOff();
        processor.switchToSlotB();
        EXPECT_EQ (plain (processor, "outGainDb"), 5.0f) << rootTag;
        EXPECT_EQ (mask (processor, 1), 0);
        // Back in A and past the hold-off, so the second root tag starts from the same slot.
        processor.switchToSlotA();
        pastHoldOff();
    }
}

TEST_F (StateRestore, AnEmptySlotSavesAsZeroBytesAndStaysEmpty)
{
    PivraAudioProcessor unseeded { juce::File() };
    const auto saved = saveState (unseeded);
    // An empty slot is saved as zero bytes, written as "0.".
    EXPECT_EQ (toXml (saved)->getChildByName ("STATE_B")->getAllSubText(), "0.");

    PivraAudioProcessor copy { juce::File() };
    setPlain (copy, "outGainDb", 3.0f);
    copy.prepareToPlay (48000.0, 512);     // seeds B, which the restore then empties again
    restoreState (copy, saved);

    copy.switchToSlotB();
    // B is empty after the restore, so entering it keeps the live 0 dB from A rather than the 3 dB
    // set before the prepare.
    EXPECT_EQ (plain (copy, "outGainDb"), 0.0f);
    setPlain (copy, "outGainDb", 3.0f);
    copy.switchToSlotA();
    copy.switchToSlotB();
    // Leaving B stored its 3 dB, so B is no longer empty.
    EXPECT_EQ (plain (copy, "outGainDb"), 3.0f);
}

// Text that is not a number as a whole counts as no number at all.
TEST_F (StateRestore, ValuesThatAreNotFiniteNumbersGiveTheDefaultAndHugeOnesTheRangeEnd)
{
    // The rows expect values that are not finite after parsing to give the default 0 dB. 1e39 is
    // too big for a float but finite as a double and is pulled to the 30 dB range end, while
    // -1e400 is beyond even a double and so gives the default. "12abc", "1.5.2" and "0x10" are not
    // whole numbers; surrounding spaces are allowed, so " 3.5 " gives 3.5.
    const struct { const char* value; float outGain; } rows[] = {
        { "nan", 0.0f }, { "inf", 0.0f }, { "-inf", 0.0f }, { "1e39", 30.0f }, { "-1e400", 0.0f }, { "-1e39", -30.0f },
        { "", 0.0f }, { " ", 0.0f }, { "12abc", 0.0f }, { "1.5.2", 0.0f }, { "0x10", 0.0f }, { " 3.5 ", 3.5f },
    };

    for (const auto& row : rows)
    {
        const auto text = juce::String ("<PivraParams><PARAM id=\"inGainDb\" value=\"") + row.value + "\"/>"
                          "<PARAM id=\"outGainDb\" value=\"" + row.value + "\"/></PivraParams>";

        // As the active slot's state of a saved document, and as a plain parameter state.
        auto xml = toXml (saveState (processor));
        // The same text is put in the binary frame, base-64 encoded, as A's stored state.
        setChildText (*xml, "STATE_A", binaryOfText (text).toBase64Encoding());

        for (const auto& state : { toBinary (*xml), binaryOfText (text) })
        {
            // The gain is moved to 2 dB before each restore, so a result of 0 dB shows that the
            // restore wrote the default.
            setPlain (processor, "outGainDb", 2.0f);
            restoreState (processor, state);

            EXPECT_EQ (plain (processor, "outGainDb"), row.outGain) << row.value;
            // The input gain only has to come out finite.
            EXPECT_TRUE (std::isfinite (plain (processor, "inGainDb"))) << row.value;
        }
    }
}
