/*
 * Covers the text that ParameterCompareText makes from a parameter's plain value, and how the
 * processor uses those texts to mark a slot as changed. The text tests check fixed rows, and
 * compare two-decimal values against juce::String's own formatting. The ChangeMarking tests use
 * SlotFixture's processor and its test clock (clockNow, advance, pastHoldOff). They move
 * parameters with setPlain, then read each slot's mask, the dirty flag and the state change
 * counter. A hold-off started by switching slots or by startChangeHoldOff suppresses marking until
 * its deadline, which is checked across the wrap of the 32-bit millisecond counter.
 */
#include "state/ParameterCompareText.h"
#include "SlotTestSupport.h"
#include "TestEnvironment.h"

using namespace SlotTestSupport;

namespace
{
    // Copies the result's view into a std::string so EXPECT_EQ compares text rather than pointers.
    std::string compareText (const char* id, float plainValue)
    {
        return std::string (ParameterCompareText::make (id, plainValue).view());
    }
}

TEST (ParameterCompareText, FollowsTheRuleOfEachParameter)
{
    // Gains, ceiling and release print with two decimals. Switches and choices print as rounded
    // whole numbers (0.4 gives "0", 0.6 gives "1"). The high-pass reads OFF below 9.5, and the
    // low-pass reads OFF from 20000.5 up.
    const struct { const char* id; float value; const char* text; } rows[] = {
        { "inGainDb",        0.0f,      "0.00" },
        { "inGainDb",       -0.001f,    "0.00" },      // "-0.00" reads "0.00"
        { "clampCeilDb",    -0.004f,    "0.00" },
        { "outGainDb",      -0.006f,    "-0.01" },
        { "outGainDb",       3.14159f,  "3.14" },
        { "clampCeilDb",   -12.345f,    "-12.35" },    // the float lies just beyond the half
        { "releaseMs",     150.004f,    "150.00" },
        { "releaseMs",    2000.0f,      "2000.00" },
        { "inputHpf",        0.0f,      "OFF" },
        { "inputHpf",        9.4f,      "OFF" },
        { "inputHpf",        9.5f,      "10" },        // halves away from zero decide OFF
        { "inputHpf",       10.5f,      "10" },        // the number itself rounds as the framework does
        { "inputHpf",     1234.4f,      "1234" },
        { "inputLpf",    20000.4f,      "20000" },
        { "inputLpf",    20000.5f,      "OFF" },
        { "inputLpf",    20001.0f,      "OFF" },
        { "warm",            0.4f,      "0" },
        { "grit",            1.0f,      "1" },
        { "safeLimiterMode", 2.0f,      "2" },
        { "clampLinkMode",   0.6f,      "1" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (compareText (row.id, row.value), row.text) << row.id << " " << row.value;
}

TEST (ParameterCompareText, TwoDecimalsMatchTheFrameworksText)
{
    juce::Random random (1234);

    for (int i = 0; i < 20000; ++i)
    {
        // The first 10000 values fall in [−30, 30) and the rest in [1, 2000). The fixed seed makes
        // every run draw the same values.
        const auto value = i < 10000 ? random.nextFloat() * 60.0f - 30.0f : 1.0f + random.nextFloat() * 1999.0f;
        auto expected = juce::String (value, 2);

        // The compare text never prints a negative zero, so the framework's "-0.00" is rewritten
        // before comparing.
        if (expected == "-0.00")
            expected = "0.00";

        ASSERT_EQ (compareText ("outGainDb", value), expected.toStdString()) << value;
    }
}

class ChangeMarking : public SlotFixture {};

TEST_F (ChangeMarking, EachParameterOwnsItsBitAndTextsDecideWhatChanged)
{
    // The fifteen slot parameters own bits 0 to 14. A row whose new text equals the old one
    // expects no bit at all.
    const struct { const char* id; float changed; juce::int32 bits; } rows[] = {
        { "inGainDb",        1.5f,     1 << 0 },
        { "clampCeilDb",    -3.0f,     1 << 1 },
        { "outGainDb",       2.0f,     1 << 2 },
        { "releaseMs",     300.0f,     1 << 3 },
        { "inputHpf",       80.0f,     1 << 4 },
        { "inputLpf",     8000.0f,     1 << 5 },
        { "warm",            1.0f,     1 << 6 },
        { "trafo",           1.0f,     1 << 7 },
        { "tube",            1.0f,     1 << 8 },
        { "clara",           1.0f,     1 << 9 },
        { "grit",            1.0f,     1 << 10 },
        { "fx",              1.0f,     1 << 11 },
        { "mode",            1.0f,     1 << 12 },
        { "safeLimiterMode", 2.0f,     1 << 13 },
        { "clampLinkMode",   1.0f,     1 << 14 },
        { "inGainDb",        0.004f,   0 },            // both read 0.00
        { "inGainDb",        0.006f,   1 << 0 },       // 0.01 against 0.00
        { "releaseMs",     150.004f,   0 },
        { "inputHpf",        9.0f,     0 },            // OFF both
        { "bypassOn",        1.0f,     0 },            // shared by both slots, never marked
    };

    for (const auto& row : rows)
    {
        // The value is restored at the end of each row, so the next row starts from an empty mask
        // and sees only its own bit.
        const auto original = plain (processor, row.id);

        setPlain (processor, row.id, row.changed);
        EXPECT_EQ (mask (processor, 0), row.bits) << row.id << " " << row.changed;
        // Slot 1's mask must stay empty throughout.
        EXPECT_EQ (mask (processor, 1), 0);

        setPlain (processor, row.id, original);
        EXPECT_EQ (mask (processor, 0), 0) << row.id << " moved back";
    }
}

TEST_F (ChangeMarking, NotifiesOnlyWhenTheSlotTurnsChangedOrBack)
{
    const auto counter = [this] { return processor.stateChangeCounter.load(); };
    auto before = counter();

    // Slot 0 turns from clean to changed, so the counter moves by exactly one.
    setPlain (processor, "outGainDb", 4.0f);
    EXPECT_EQ (counter() - before, 1);

    before = counter();
    // With warm still changed, moving outGainDb back leaves the slot changed, so no notice is
    // sent. Only the warm reset turns it clean, which is the next count.
    setPlain (processor, "warm", 1.0f);
    setPlain (processor, "outGainDb", 0.0f);
    EXPECT_EQ (counter(), before);
    EXPECT_TRUE (processor.isSlotDirty (0));

    setPlain (processor, "warm", 0.0f);
    EXPECT_EQ (counter() - before, 1);
    EXPECT_FALSE (processor.isSlotDirty (0));

    // Several requests before the message loop runs give one change message.
    struct Counter : juce::ChangeListener
    {
        int messages = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
    } listener;

    processor.addChangeListener (&listener);
    // Pumping first delivers anything still pending from the steps above, so the count starts from
    // this point.
    TestEnvironment::pumpMessages (50);
    listener.messages = 0;

    // Three flips (changed, clean, changed) each ask for a message, but they must arrive as one.
    setPlain (processor, "fx", 1.0f);
    setPlain (processor, "fx", 0.0f);
    setPlain (processor, "fx", 1.0f);
    TestEnvironment::pumpMessages (50);
    EXPECT_EQ (listener.messages, 1);
    processor.removeChangeListener (&listener);
}

TEST_F (ChangeMarking, HoldOffIgnoresChangesUntilItsDeadlineAcrossTheCounterWrap)
{
    // A hold-off lasts as long as it is asked to, also beyond the 250 ms that applied states take.
    const struct { juce::uint32 start; juce::uint32 holdOff; juce::uint32 elapsed; bool ignored; } rows[] = {
        { 1'000'000u,       250,  0,        true },
        { 1'000'000u,       250,  249,      true },
        { 1'000'000u,       250,  250,      false },
        { 1'000'000u,       250,  100'000,  false },
        { 0xFFFFFF80u,      250,  100,      true },      // deadline past the wrap, now before it
        { 0xFFFFFF80u,      250,  200,      true },      // both past the wrap
        { 0xFFFFFF80u,      250,  250,      false },
        { 0xFFFFFFFFu,      250,  249,      true },
        { 0xFFFFFFFFu,      250,  250,      false },
        { 0x7FFFFFF0u,      250,  200,      true },      // the signed midpoint is nothing special
        { 0x7FFFFFF0u,      250,  260,      false },
        { 1'000'000u,       900,  899,      true },
        { 1'000'000u,       900,  900,      false },
        { 0xFFFFFF80u,      900,  600,      true },
        { 0xFFFFFF80u,      900,  900,      false },
    };

    for (const auto& row : rows)
    {
        // Worked wrap: starting at 0xFFFFFF80 with 250 ms, the deadline wraps to 0x7A. After 100
        // ms, now is 0xFFFFFFE4, still before the wrap, yet the change is ignored.
        clockNow = row.start;
        processor.startChangeHoldOffFor (row.holdOff);
        clockNow = row.start + row.elapsed;

        EXPECT_EQ (processor.isInChangeHoldOff(), row.ignored) << row.start << " + " << row.elapsed << " of " << row.holdOff;

        // Inside the hold-off this change must leave slot 0 clean; once the hold-off has passed,
        // it must mark the slot.
        setPlain (processor, "outGainDb", 5.0f);
        EXPECT_EQ (processor.isSlotDirty (0), ! row.ignored) << row.start << " + " << row.elapsed;

        // Clearing the hold-off and restoring the value leaves the slot clean for the next row.
        pastHoldOff();
        setPlain (processor, "outGainDb", 0.0f);
        ASSERT_FALSE (processor.isSlotDirty (0));

        // A stale deadline from long ago must not come back to life.
        clockNow = row.start + 0x80000000u;
        // Half the counter's range after the start, the old deadline must read as past rather than
        // ahead.
        ASSERT_FALSE (processor.isInChangeHoldOff());
    }
}

TEST_F (ChangeMarking, AShorterHoldOffNeverCutsALongerOneShort)
{
    // The shorter 80 ms hold-off would end at 90 ms, yet marking is still off at 210 ms and back
    // on by 250 ms.
    processor.startChangeHoldOff();
    advance (10);
    processor.startChangeHoldOffFor (80);
    advance (200);
    EXPECT_TRUE (processor.isInChangeHoldOff());
    advance (40);
    EXPECT_FALSE (processor.isInChangeHoldOff());
}

TEST_F (ChangeMarking, AppliedStatesHoldMarkingOffAndASwitchToAnEmptySlotOnlyBriefly)
{
    // A state applied to the live parameters holds marking off for 250 ms.
    processor.switchToSlotB();
    // One millisecond before the switch's 250 ms, the change is ignored; at 250 ms it marks slot
    // 1.
    advance (249);
    setPlain (processor, "outGainDb", 5.0f);
    EXPECT_FALSE (processor.isSlotDirty (1));
    advance (1);
    setPlain (processor, "outGainDb", 6.0f);
    EXPECT_TRUE (processor.isSlotDirty (1));

    // Without a preset store there is no default preset, and B's blob stays empty until prepareToPlay:
    // the switch applies nothing and holds off for its own 80 ms only.
    PivraAudioProcessor bare { juce::File() };
    // It shares the fixture's clock, so advance moves this processor's time too. pastHoldOff
    // clears any earlier hold-off, leaving only the switch's own.
    bare.setMillisecondClock (testClock);
    pastHoldOff();
    bare.switchToSlotB();
    advance (79);
    setPlain (bare, "outGainDb", 5.0f);
    EXPECT_FALSE (bare.isSlotDirty (1));
    advance (1);
    setPlain (bare, "outGainDb", 6.0f);
    EXPECT_TRUE (bare.isSlotDirty (1));
}
