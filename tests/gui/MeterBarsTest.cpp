/*
 * Tests the segment meter bars against a processor driven as a host would drive it: Host prepares
 * a PivraAudioProcessor and feeds it constant-level blocks, and the meters read its published
 * output peaks and per-channel gain entries when the shared QelUiTicker ticks them. The free
 * functions meterSegmentCurve and updateMeterSegments are checked first with worked numbers. The
 * later tests cover the meters' ballistics, the stale-host rest, mono mirroring, values that are
 * not numbers, segment geometry, repaint quieting and snapshots. Each test calls
 * ticker.tickClients() itself after its blocks, so the order of blocks and ticks decides what each
 * tick sees.
 */
#include "GuiTestSupport.h"
#include "plugin/ParameterIds.h"
#include "plugin/PluginProcessor.h"
#include "toolkit/MeterBars.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/ThemeColours.h"
#include "tools/imagemaker/EditorGeometry.h"

#include <EmbeddedResources.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // A processor as a host runs it: prepared, then fed blocks on this thread.
    struct Host
    {
        // Input and output buses get the same channel set, and the rate and block size are set
        // before prepareToPlay so that preparation sees them.
        explicit Host (int numChannels = 2)
        {
            const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            processor.setBusesLayout (layout);
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        ~Host() { processor.releaseResources(); }

        // Converts the plain value through the parameter's own range to 0..1 before setting it. It
        // returns *this so that calls can be chained.
        Host& set (const char* id, float value)
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            return *this;
        }

        // One block of a constant signal per channel, at the given levels in dB (-100 for silence).
        void block (float leftDb, float rightDb)
        {
            const auto channels = processor.getTotalNumOutputChannels();
            juce::AudioBuffer<float> buffer (channels, blockSize);
            const float levels[] { leftDb, rightDb };

            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), juce::Decibels::decibelsToGain (levels[c], -100.0f), blockSize);

            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        void block (float db) { block (db, db); }

        float peakDb (int channel) const { return processor.outputPeakDb[(size_t) channel].load(); }
        // Entries 6 and 7 of stageGainDb are read as the left and right reduction. The min with 0
        // keeps any gain above unity from counting as reduction.
        float reductionDb (int channel) const { return std::min (processor.stageGainDb[6 + (size_t) channel].load(), 0.0f); }

        PivraAudioProcessor processor;
    };

    // This subclass and the next count their paint calls, which lets the repaint test see whether
    // a tick caused any drawing.
    struct CountingLevelMeter final : LevelMeterBar
    {
        using LevelMeterBar::LevelMeterBar;
        void paint (juce::Graphics& g) override { ++paints; LevelMeterBar::paint (g); }
        int paints = 0;
    };

    struct CountingReductionMeter final : GainReductionMeterBar
    {
        using GainReductionMeterBar::GainReductionMeterBar;
        void paint (juce::Graphics& g) override { ++paints; GainReductionMeterBar::paint (g); }
        int paints = 0;
    };

    // A meter counts as dark only when every segment in both columns is exactly zero, not merely
    // dim.
    bool allDark (const SegmentMeterBar& meter)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < SegmentMeterBar::numSegments; ++i)
                if (meter.getSegmentLevel (c, i) != 0.0f)
                    return false;

        return true;
    }

    // The level meter's thresholds, segment 0 first; the reduction meter's are the negated geometry table.
    std::array<float, 15> levelThresholds() { return imagemaker::geometry::levelThresholds; }

    std::array<float, 15> reductionThresholds()
    {
        // Each geometry threshold is negated, in the form used when the inverted flag is set.
        auto t = imagemaker::geometry::reductionThresholds;
        for (auto& v : t)
            v = -v;
        return t;
    }

    // Brightnesses once the smoothing has settled on a steady level.
    std::array<float, 15> converged (float level, const std::array<float, 15>& thresholds, bool inverted)
    {
        std::array<float, 15> s {};
        // 200 steps is far more than settling needs. Rising at 45 % needs about 11 steps to get
        // within 0.002, where the value snaps; falling at 15 % needs about 38.
        for (int i = 0; i < 200; ++i)
            updateMeterSegments (level, thresholds, s, inverted);
        return s;
    }

    class MeterBars : public GuiTestCase
    {
    protected:
        // The ticker is a process-wide instance that the meters join when they are constructed.
        // The tests drive it by hand instead of waiting for real time.
        QelUiTicker& ticker = QelUiTicker::getInstance();
    };
}

//==============================================================================
TEST_F (MeterBars, SegmentCurveTable)
{
    struct Case { float position, brightness; };
    // The expected values are written out as the curve itself: zero while the eased position is
    // below 0.08, otherwise (eased - 0.08) / 0.92 * 0.82 + 0.1. At 1 that gives 0.92 / 0.92 * 0.82
    // + 0.1 = 0.92, which also holds above 1.
    const Case cases[] {
        { -1.0f, 0.0f }, { 0.0f, 0.0f },
        { 0.16f, 0.0f },                                   // eased position 0.069: still dark
        { 0.2f, (0.104f - 0.08f) / 0.92f * 0.82f + 0.1f }, // eased position 0.104: just lit
        { 0.5f, (0.5f - 0.08f) / 0.92f * 0.82f + 0.1f },   // 0.474
        { 1.0f, 0.92f }, { 3.0f, 0.92f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (meterSegmentCurve (c.position), c.brightness, 1.0e-5f) << c.position;

    // This cross-checks the closed form against a literal: (0.5 - 0.08) / 0.92 * 0.82 + 0.1 is
    // about 0.4743.
    EXPECT_NEAR (meterSegmentCurve (0.5f), 0.474f, 0.001f);
}

TEST_F (MeterBars, SegmentsSettleOnWhatTheLevelShows)
{
    const auto partial = meterSegmentCurve (0.5f);

    struct Case { const char* what; float level; bool inverted; std::array<float, 15> expected; };
    // Brace lists shorter than 15 leave the remaining segments at zero. For example, { 1, 1,
    // partial } means segments 0 and 1 are fully lit, segment 2 sits at meterSegmentCurve (0.5),
    // and the rest are dark.
    const Case cases[] {
        { "-65 dB lights segment 0 alone", -65.0f, false, { 1 } },
        { "-0.5 dB lights all fifteen", -0.5f, false, { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
        { "-47.5 dB lights segment 2 in part", -47.5f, false, { 1, 1, partial } },
        { "just above a threshold the next segment stays dark", -49.9f, false, { 1, 1 } },
        { "below the first threshold, segment 0 is never lit in part", -66.0f, false, {} },
        { "+6 dB", 6.0f, false, { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
        { "no reduction", 0.0f, true, {} },
        { "0.5 dB of reduction", -0.5f, true, { 1 } },
        { "1.5 dB of reduction", -1.5f, true, { 1, 1, partial } },
        { "24 dB of reduction", -24.0f, true, { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto s = converged (c.level, c.inverted ? reductionThresholds() : levelThresholds(), c.inverted);

        for (size_t i = 0; i < 15; ++i)
            EXPECT_NEAR (s[i], c.expected[i], 1.0e-6f) << "segment " << i;
    }
}

TEST_F (MeterBars, SmoothingRisesFasterThanItFallsAndSnapsToItsTarget)
{
    const auto thresholds = levelThresholds();
    std::array<float, 15> s {};

    // Rising: 45 % of the remaining distance per step.
    EXPECT_TRUE (updateMeterSegments (-65.0f, thresholds, s, false));
    EXPECT_FLOAT_EQ (s[0], 0.45f);
    updateMeterSegments (-65.0f, thresholds, s, false);
    EXPECT_FLOAT_EQ (s[0], 0.45f + 0.55f * 0.45f);

    // Falling: 15 %.
    s[0] = 1.0f;
    updateMeterSegments (-100.0f, thresholds, s, false);
    // Falling from 1 toward 0 gives 1 - 0.15 * 1 = 0.85.
    EXPECT_FLOAT_EQ (s[0], 0.85f);

    // Within 0.002 of the target it lands there; a move of no more than 0.003 is not a change.
    s[0] = 0.999f;
    // 0.999 is within 0.002 of the target 1, so it snaps there. That move of 0.001 is not counted
    // as a change.
    EXPECT_FALSE (updateMeterSegments (-65.0f, thresholds, s, false));
    EXPECT_EQ (s[0], 1.0f);
    s[0] = 0.006f;
    // 0.006 falls to 0.006 * 0.85 = 0.0051. That is still more than 0.002 from 0, so it does not
    // snap, and a move of 0.0009 is not a change.
    EXPECT_FALSE (updateMeterSegments (-100.0f, thresholds, s, false));
    EXPECT_NEAR (s[0], 0.0051f, 1.0e-6f);
    s[0] = 0.03f;
    // 0.03 falls by 0.0045, which is more than 0.003, so it reports a change.
    EXPECT_TRUE (updateMeterSegments (-100.0f, thresholds, s, false));
}

//==============================================================================
TEST_F (MeterBars, TheLevelRisesAtOnceAndFallsAFixedStepPerTick)
{
    Host host;
    LevelMeterBar meter (host.processor);
    meter.setSize (48, 272);
    EXPECT_TRUE (ticker.isRegistered (&meter));

    host.block (-10.0f);
    ASSERT_NEAR (host.peakDb (0), -10.0f, 0.001f);
    ticker.tickClients();
    // Exact equality after a single tick shows the rise is not smoothed.
    EXPECT_EQ (meter.getHeldLevel (0), host.peakDb (0));
    EXPECT_EQ (meter.getHeldLevel (1), host.peakDb (1));

    // 60 more blocks let the segment smoothing settle. At -10 dB, segment 11 ends fully lit and
    // segment 12 dark.
    for (int i = 0; i < 60; ++i)
    {
        host.block (-10.0f);
        ticker.tickClients();
    }

    ASSERT_EQ (meter.getSegmentLevel (0, 11), 1.0f);
    ASSERT_EQ (meter.getSegmentLevel (0, 12), 0.0f);

    // Silence from now on, a block per tick: the held level falls 1.3125 dB per tick.
    auto held = meter.getHeldLevel (0);

    // From -10 dB at 1.3125 dB per tick, the held level reaches the -100 floor at tick 69 (90 /
    // 1.3125 is about 68.6), so 70 ticks end at rest.
    for (int tickCount = 1; tickCount <= 70; ++tickCount)
    {
        host.block (-100.0f);
        ticker.tickClients();
        held = std::max (held - 1.3125f, -100.0f);
        ASSERT_FLOAT_EQ (meter.getHeldLevel (0), held) << tickCount;
        ASSERT_FLOAT_EQ (meter.getHeldLevel (1), held) << tickCount;

        if (tickCount == 1)
            EXPECT_LT (meter.getSegmentLevel (0, 11), 1.0f) << "segment 11 (-10 dB) dims on the first tick";

        // At tick 41 the level is -10 - 41 * 1.3125 = -63.81, still above -65. At tick 42 it is
        // -65.125, just below.
        if (tickCount == 41)
            EXPECT_GT (meter.getHeldLevel (0), -65.0f);

        if (tickCount == 42)
            EXPECT_LT (meter.getHeldLevel (0), -65.0f);
    }

    EXPECT_EQ (meter.getHeldLevel (0), -100.0f);

    // A new peak is shown at once, whatever the fall.
    host.block (-3.0f, -20.0f);
    ticker.tickClients();
    EXPECT_EQ (meter.getHeldLevel (0), host.peakDb (0));
    EXPECT_EQ (meter.getHeldLevel (1), host.peakDb (1));
    EXPECT_NEAR (meter.getHeldLevel (1), -20.0f, 0.001f);
}

TEST_F (MeterBars, TheReductionShowsAtOnceAndRecoversAFixedStepPerTick)
{
    Host host;
    // A -20 dB ceiling holds a full-scale signal well down, and a 1 ms release lets the
    // processor's own reduction vanish almost at once in silence.
    host.set (ParameterIds::clampCeilDb, -20.0f).set (ParameterIds::releaseMs, 1.0f);
    GainReductionMeterBar meter (host.processor);
    meter.setSize (48, 272);
    EXPECT_TRUE (ticker.isRegistered (&meter));

    for (int i = 0; i < 4; ++i)
        host.block (0.0f);

    const auto deepest = host.reductionDb (0);
    ASSERT_LT (deepest, -12.0f) << "the clamp must hold the full-scale signal well down";
    ticker.tickClients();
    EXPECT_EQ (meter.getHeldLevel (0), deepest);
    EXPECT_EQ (meter.getHeldLevel (1), host.reductionDb (1));

    // Silence: the processor's reduction is gone within a block or two; the meter's recovers 0.6 dB per tick.
    auto held = meter.getHeldLevel (0);
    int steadyTicks = 0;

    for (int tickCount = 1; held < 0.0f; ++tickCount)
    {
        ASSERT_LT (tickCount, 100);
        host.block (-100.0f);
        const auto published = host.reductionDb (0);
        ticker.tickClients();
        // Each tick the meter recovers at most 0.6 dB, and never to less reduction than the
        // processor currently publishes.
        held = std::min (held + 0.6f, published);
        ASSERT_FLOAT_EQ (meter.getHeldLevel (0), held) << tickCount;

        if (published == 0.0f)
            ++steadyTicks;
    }

    // More than 15 ticks pass with the processor already at 0 while the meter is still recovering.
    // This shows the meter's fixed step, not the processor, sets the pace.
    EXPECT_GT (steadyTicks, 15);
    EXPECT_EQ (meter.getHeldLevel (1), 0.0f);
}

TEST_F (MeterBars, AStoppedHostBringsBothMetersToRestAfterFiveStillTicks)
{
    Host host;
    host.set (ParameterIds::clampCeilDb, -20.0f);
    LevelMeterBar level (host.processor);
    GainReductionMeterBar reduction (host.processor);

    // Two blocks are fed so the clamp has built up reduction by the time the meters first read it.
    host.block (-10.0f);
    host.block (-10.0f);
    ticker.tickClients();
    const auto peak = level.getHeldLevel (0), depth = reduction.getHeldLevel (0);
    ASSERT_LT (depth, -0.5f);

    // Five ticks without a block keep showing the last one.
    for (int still = 1; still <= 5; ++still)
    {
        ticker.tickClients();
        EXPECT_EQ (level.getStaleTicks(), still);
        EXPECT_EQ (level.getHeldLevel (0), peak);
        EXPECT_EQ (reduction.getHeldLevel (0), depth);
    }

    // The sixth falls back to rest, with the usual ballistics.
    ticker.tickClients();
    // The sixth still tick starts the fall by one step: -1.3125 dB for the level meter and +0.6 dB
    // for the reduction meter.
    EXPECT_FLOAT_EQ (level.getHeldLevel (0), peak - 1.3125f);
    EXPECT_FLOAT_EQ (reduction.getHeldLevel (0), depth + 0.6f);

    // However long the host stays stopped, the count stops where it matters (it once grew without end).
    for (int i = 0; i < 500; ++i)
        ticker.tickClients();

    // The count stays at 6 no matter how long the host is stopped.
    EXPECT_EQ (level.getStaleTicks(), 6);
    EXPECT_EQ (reduction.getStaleTicks(), 6);
    EXPECT_EQ (level.getHeldLevel (0), -100.0f);
    EXPECT_EQ (reduction.getHeldLevel (0), 0.0f);
    EXPECT_TRUE (allDark (level));
    EXPECT_TRUE (allDark (reduction));

    // The next block counts as fresh at once.
    host.block (-10.0f);
    ticker.tickClients();
    EXPECT_EQ (level.getStaleTicks(), 0);
    EXPECT_EQ (level.getHeldLevel (0), host.peakDb (0));
    EXPECT_LT (reduction.getHeldLevel (0), -0.5f);
}

TEST_F (MeterBars, WithOneOutputChannelBothColumnsShowTheLeft)
{
    Host mono (1);
    mono.set (ParameterIds::clampCeilDb, -20.0f);
    LevelMeterBar level (mono.processor);
    GainReductionMeterBar reduction (mono.processor);

    // Whatever sits in the right entries, a mono processor's meters show the left channel twice.
    for (int i = 0; i < 3; ++i)
        mono.block (-6.0f);

    // The right-hand entries are overwritten with values unlike the left's: -60 dB and no
    // reduction. A meter that read them would differ between its columns.
    mono.processor.outputPeakDb[1].store (-60.0f);
    mono.processor.stageGainDb[7].store (0.0f);
    ticker.tickClients();

    EXPECT_EQ (level.getHeldLevel (0), mono.peakDb (0));
    EXPECT_GT (level.getHeldLevel (0), -30.0f);
    EXPECT_EQ (level.getHeldLevel (1), level.getHeldLevel (0));
    EXPECT_LT (reduction.getHeldLevel (0), -0.5f);
    EXPECT_EQ (reduction.getHeldLevel (1), reduction.getHeldLevel (0));

    for (int i = 0; i < SegmentMeterBar::numSegments; ++i)
    {
        EXPECT_EQ (level.getSegmentLevel (1, i), level.getSegmentLevel (0, i));
        EXPECT_EQ (reduction.getSegmentLevel (1, i), reduction.getSegmentLevel (0, i));
    }

    // A stereo processor's right column is its own.
    Host stereo;
    // With a stereo processor, -6 dB and -40 dB in the two channels show up separately in the two
    // columns.
    LevelMeterBar both (stereo.processor);
    stereo.block (-6.0f, -40.0f);
    ticker.tickClients();
    EXPECT_NEAR (both.getHeldLevel (0), -6.0f, 0.001f);
    EXPECT_NEAR (both.getHeldLevel (1), -40.0f, 0.001f);
}

TEST_F (MeterBars, ValuesThatAreNotNumbersReadAsRest)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    for (const auto odd : { nan, inf, -inf })
    {
        SCOPED_TRACE (odd);
        Host host;
        LevelMeterBar level (host.processor), risenLevel (host.processor);
        GainReductionMeterBar reduction (host.processor);

        // One meter already shows -10 dB: it falls from there as it would into silence.
        host.block (-10.0f);
        // Only this meter is ticked, so it alone holds -10 dB before the non-finite values arrive.
        risenLevel.tick();
        const auto risen = risenLevel.getHeldLevel (0);
        ASSERT_NEAR (risen, -10.0f, 0.001f);

        // A real block moves the counter; the odd values then stand in for what it published.
        host.block (-10.0f);
        for (auto& peak : host.processor.outputPeakDb)
            peak.store (odd);
        host.processor.stageGainDb[6].store (odd);
        host.processor.stageGainDb[7].store (odd);

        // Non-finite values read as rest, so the two fresh meters stay at rest. The risen meter
        // falls by exactly one silence step.
        ticker.tickClients();

        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (level.getHeldLevel (c), -100.0f);
            EXPECT_EQ (reduction.getHeldLevel (c), 0.0f);
            EXPECT_FLOAT_EQ (risenLevel.getHeldLevel (c), risen - 1.3125f);
        }

        EXPECT_TRUE (allDark (level));
        EXPECT_TRUE (allDark (reduction));
    }
}

TEST_F (MeterBars, SegmentsSitInTheBackgroundsWellsAndAResizeBlanksTheMeter)
{
    namespace geometry = imagemaker::geometry;
    Host host;
    juce::Component editor;
    editor.setSize (800, 480);
    LevelMeterBar level (host.processor);
    GainReductionMeterBar reduction (host.processor);
    editor.addAndMakeVisible (level);
    editor.addAndMakeVisible (reduction);
    level.setBounds (geometry::levelMeter.toNearestInt());
    reduction.setBounds (geometry::gainReductionMeter.toNearestInt());

    for (int column = 0; column < 2; ++column)
        for (int i = 0; i < SegmentMeterBar::numSegments; ++i)
        {
            const auto expectLevel = geometry::meterSegment (geometry::levelMeter, column, i, false);
            const auto expectReduction = geometry::meterSegment (geometry::gainReductionMeter, column, i, true);
            const auto gotLevel = level.getSegmentBounds (column, i) + level.getPosition().toFloat();
            const auto gotReduction = reduction.getSegmentBounds (column, i) + reduction.getPosition().toFloat();

            // x, y and width are compared, in the parent's coordinates, against the squares the
            // geometry table places in the background's wells.
            for (const auto& [got, expected] : { std::pair { gotLevel, expectLevel }, std::pair { gotReduction, expectReduction } })
            {
                EXPECT_NEAR (got.getX(), expected.getX(), 1.0e-4f) << column << "/" << i;
                EXPECT_NEAR (got.getY(), expected.getY(), 1.0e-4f) << column << "/" << i;
                EXPECT_NEAR (got.getWidth(), expected.getWidth(), 1.0e-4f);
            }
        }

    // Full size: 17 pixel segments 1.5 apart, centred; segment 0 at the bottom of the level meter.
    level.setBounds (0, 0, 40, 278);
    EXPECT_EQ (level.getSegmentBounds (0, 14), juce::Rectangle<float> (2.25f, 1.0f, 17.0f, 17.0f));
    EXPECT_EQ (level.getSegmentBounds (1, 0), juce::Rectangle<float> (20.75f, 1.0f + 14 * 18.5f, 17.0f, 17.0f));
    // A meter too small for anything keeps empty squares.
    level.setBounds (0, 0, 1, 1);
    EXPECT_TRUE (level.getSegmentBounds (0, 0).isEmpty());

    level.setBounds (geometry::levelMeter.toNearestInt());

    for (int i = 0; i < 20; ++i)
    {
        host.block (-2.0f);
        ticker.tickClients();
    }

    ASSERT_FALSE (allDark (level));

    // A resize clears the segments and drops the held levels to rest.
    level.setBounds (geometry::levelMeter.toNearestInt().withHeight (200));
    EXPECT_TRUE (allDark (level));
    EXPECT_EQ (level.getHeldLevel (0), -100.0f);
    EXPECT_EQ (level.getHeldLevel (1), -100.0f);
}

TEST_F (MeterBars, MetersAtRestOrAtASteadyLevelStopRepainting)
{
    Host host;
    host.set (ParameterIds::clampCeilDb, -20.0f);
    juce::Component content;
    content.setSize (160, 300);
    CountingLevelMeter level (host.processor);
    CountingReductionMeter reduction (host.processor);
    content.addAndMakeVisible (reduction);
    content.addAndMakeVisible (level);
    reduction.setBounds (16, 14, 48, 272);
    level.setBounds (96, 14, 48, 272);
    GuiTest::TestWindow window (content);
    // This waits until the window's first paints have finished, so they do not count toward the
    // measured repaints.
    GuiTest::pumpUntilQuiet ([&] { return level.paints + reduction.paints; });

    // Each call zeroes the counters, then runs the given number of ticks with an optional -6 dB
    // block per tick, pumping events after each. The final longer pump lets any pending repaints
    // land before the counts are read.
    const auto tickAndPaint = [&] (int ticks, bool withBlocks)
    {
        level.paints = reduction.paints = 0;

        for (int i = 0; i < ticks; ++i)
        {
            if (withBlocks)
                host.block (-6.0f);

            ticker.tickClients();
            GuiTest::pump (5);
        }

        GuiTest::pump (60);
    };

    // Playing: the meters light up and repaint, then settle on the steady level and stop.
    tickAndPaint (10, true);
    EXPECT_GT (level.paints, 0);
    EXPECT_GT (reduction.paints, 0);
    tickAndPaint (80, true);
    tickAndPaint (30, true);
    // After 120 ticks at a steady -6 dB, the last 30 must cause no paint at all.
    EXPECT_EQ (level.paints, 0);
    EXPECT_EQ (reduction.paints, 0);

    // The host stops: both fall to rest, repainting on the way, and then stay still.
    tickAndPaint (10, false);
    EXPECT_GT (level.paints, 0);
    // 150 ticks cover the 5 still ticks plus the level's fall from about -6 dB to -100, which
    // takes about 72 steps of 1.3125, and the reduction's recovery at 0.6 dB per tick.
    tickAndPaint (150, false);
    ASSERT_EQ (level.getHeldLevel (0), -100.0f);
    ASSERT_EQ (reduction.getHeldLevel (0), 0.0f);
    ASSERT_TRUE (allDark (level));
    ASSERT_TRUE (allDark (reduction));
    tickAndPaint (30, false);
    EXPECT_EQ (level.paints, 0);
    EXPECT_EQ (reduction.paints, 0);
}

//==============================================================================
namespace
{
    // The meters over the part of the plain background that holds their wells.
    struct MeterScene final : juce::Component
    {
        explicit MeterScene (PivraAudioProcessor& p) : level (p), reduction (p)
        {
            background = juce::ImageCache::getFromMemory (EmbeddedResources::PIVRA_BG_png, EmbeddedResources::PIVRA_BG_pngSize);
            setSize (crop.getWidth(), crop.getHeight());
            addAndMakeVisible (reduction);
            addAndMakeVisible (level);
            // The meters are placed at their editor positions shifted by the crop origin, so they
            // land over the wells in the cropped background.
            reduction.setBounds (imagemaker::geometry::gainReductionMeter.toNearestInt() - crop.getPosition());
            level.setBounds (imagemaker::geometry::levelMeter.toNearestInt() - crop.getPosition());
        }

        void paint (juce::Graphics& g) override
        {
            // The full 800 by 480 background is drawn shifted by minus the crop's origin, so the
            // cropped region falls at the scene's origin.
            g.drawImage (background, juce::Rectangle<int> (0, 0, 800, 480).toFloat() - crop.getPosition().toFloat(),
                         juce::RectanglePlacement::stretchToFit);
        }

        const juce::Rectangle<int> crop { 600, 112, 160, 304 };
        juce::Image background;
        LevelMeterBar level;
        GainReductionMeterBar reduction;
    };
}

TEST_F (MeterBars, SnapshotsOverTheWells)
{
    struct Scene { const char* name; float leftDb, rightDb, reductionDb; };
    const Scene scenes[] { { "meters-rest", -100.0f, -100.0f, 0.0f },
                           { "meters-moderate", -47.5f, -24.0f, -1.5f },
                           { "meters-loud", -2.0f, -0.3f, -9.0f },
                           { "meters-overload", 0.0f, 0.0f, -30.0f } };

    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        Host host;
        MeterScene view (host.processor);

        for (int i = 0; i < 60; ++i)
        {
            host.block (scene.leftDb, scene.rightDb);
            // The scene's reduction in place of the block's: the picture needs exact figures.
            host.processor.stageGainDb[6].store (scene.reductionDb);
            host.processor.stageGainDb[7].store (scene.reductionDb);
            ticker.tickClients();
        }

        // The snapshot is taken at scale 2, which is why the segment centres below are doubled
        // before being read.
        const auto shot = GuiTest::saveSnapshot (view, scene.name, 2.0f);

        // Centres of segments: lit ones in their colour, dark ones dark, part-lit ones in between.
        const auto centre = [&] (const SegmentMeterBar& m, int column, int i)
        {
            const auto p = (m.getSegmentBounds (column, i).getCentre() + m.getPosition().toFloat()) * 2.0f;
            return shot.getPixelAt ((int) p.x, (int) p.y);
        };

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < SegmentMeterBar::numSegments; ++i)
            {
                for (const auto* meter : { static_cast<const SegmentMeterBar*> (&view.level), static_cast<const SegmentMeterBar*> (&view.reduction) })
                {
                    const auto b = meter->getSegmentLevel (c, i);
                    const auto isLevel = meter == &view.level;
                    // Reduction segments light in the accent pink. Level segments light in white,
                    // pink for segments 11 to 13, and red for segment 14.
                    const auto on = ! isLevel ? ThemeColours::accentPink : i == 14 ? ThemeColours::red : i >= 11 ? ThemeColours::pink : ThemeColours::white;
                    const auto pixel = centre (*meter, c, i);

                    // Fully lit segments must match their colour, and dark ones must have
                    // brightness below 0.25. A partly lit segment must look like its colour at
                    // alpha b over dark grey, within a tolerance of 24.
                    if (b == 1.0f)
                        EXPECT_TRUE (GuiTest::coloursMatch (pixel, on)) << c << "/" << i << " " << pixel.toString();
                    else if (b == 0.0f)
                        EXPECT_LT (pixel.getBrightness(), 0.25f) << c << "/" << i << " " << pixel.toString();
                    else
                        EXPECT_TRUE (GuiTest::coloursMatch (pixel, ThemeColours::darkGrey.overlaidWith (on.withAlpha (b)), 24))
                            << c << "/" << i << " " << b << " " << pixel.toString();
                }
            }
    }
}
