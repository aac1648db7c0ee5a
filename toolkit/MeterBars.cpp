/*
 * Turns decibel levels read from the audio processor into the brightness of fifteen round segments
 * in each of two columns, drawn either as a level meter or as a gain-reduction meter.
 * updateMeterSegments gives each segment a target from its threshold and eases the stored
 * brightness toward it. SegmentMeterBar keeps two channels of held levels, brightness and segment
 * bounds, and registers as a QelUiTicker client for its lifetime. Each subclass tick reads the
 * processor's atomics, applies hold-and-fall or hold-and-recover, drops to rest once the
 * processor's block counter stops advancing, and repaints only the squares that changed.
 */
#include "toolkit/MeterBars.h"

#include "plugin/PluginProcessor.h"
#include "toolkit/ThemeColours.h"

#include <algorithm>
#include <cmath>

// Maps a level's position within a segment's band to a partial brightness. Positions whose
// smoothStep is below 0.08 stay dark, and the rest map linearly from 0.08..1 onto 0.1..0.92, so a
// partly reached segment never looks fully lit. For example, s = 0.54 gives 0.46 / 0.92 × 0.82 +
// 0.1 = 0.51.
float meterSegmentCurve (float position) noexcept
{
    const auto s = smoothStep (juce::jlimit (0.0f, 1.0f, position));

    if (s < 0.08f)
        return 0.0f;

    return std::min (0.92f, (s - 0.08f) / 0.92f * 0.82f + 0.1f);
}

bool updateMeterSegments (float level, const std::array<float, 15>& thresholds, std::array<float, 15>& segments,
                          bool inverted) noexcept
{
    bool changed = false;

    for (size_t i = 0; i < segments.size(); ++i)
    {
        auto target = 0.0f;

        // A level at or past a segment's threshold lights it fully. Otherwise only the segment
        // whose band, between the previous threshold and its own, holds the level lights partly:
        // -47.5 between -50 and -45 gives position 0.5. Segment 0 has no band and is only on or
        // off, and max keeps a zero-width band from dividing by zero.
        if (inverted ? level <= thresholds[i] : level >= thresholds[i])
        {
            target = 1.0f;
        }
        else if (i > 0)
        {
            const auto previous = thresholds[i - 1], current = thresholds[i];

            if (! inverted && previous < level && level < current)
                target = meterSegmentCurve ((level - previous) / std::max (current - previous, 0.001f));
            else if (inverted && current < level && level < previous)
                target = meterSegmentCurve ((previous - level) / std::max (previous - current, 0.001f));
        }

        // Lighting up is quicker than dimming, so short peaks still show.
        const auto old = segments[i];
        // From 0 toward 1 the first step reaches 0.45, while from 1 toward 0 it reaches 0.85.
        auto v = old + (target - old) * (target > old ? 0.45f : 0.15f);

        // Snapping within 0.002 lets the easing settle exactly on the target.
        if (std::abs (v - target) < 0.002f)
            v = target;

        v = juce::jlimit (0.0f, 1.0f, v);
        segments[i] = v;
        // Moves of 0.003 or less are stored but do not count as a change, so on their own they do
        // not trigger a repaint.
        changed = changed || std::abs (v - old) > 0.003f;
    }

    return changed;
}

//==============================================================================
SegmentMeterBar::SegmentMeterBar (PivraAudioProcessor& processorToRead, const std::array<float, numSegments>& segmentThresholds,
                                  float restingLevel, bool segmentZeroAtTop, const std::array<juce::Colour, numSegments>& segmentColours)
    : processor (processorToRead),
      thresholds (segmentThresholds),
      restValue (restingLevel),
      fromTop (segmentZeroAtTop),
      onColours (segmentColours)
{
    // Levels are reset before registering, so the first tick starts from rest and from the current
    // block counter.
    resetLevels();
    QelUiTicker::getInstance().addClient (this);
}

SegmentMeterBar::~SegmentMeterBar()
{
    QelUiTicker::getInstance().removeClient (this);
}

void SegmentMeterBar::resetLevels()
{
    heldLevel.fill (restValue);

    for (auto& channel : segmentLevels)
        channel.fill (0.0f);

    // Taking the current block counter as the baseline restarts the stopped-host count from zero.
    lastBlockCounter = processor.meterBlockCounter.load();
    staleTicks = 0;
}

float SegmentMeterBar::getSegmentLevel (int channel, int segment) const noexcept
{
    // The segment index is clamped to the valid range.
    return segmentLevels[index (channel)][(size_t) juce::jlimit (0, numSegments - 1, segment)];
}

juce::Rectangle<float> SegmentMeterBar::getSegmentBounds (int channel, int segment) const noexcept
{
    return segmentBounds[index (channel)][(size_t) juce::jlimit (0, numSegments - 1, segment)];
}

void SegmentMeterBar::resized()
{
    // The layout is scaled from a reference height of 276 px, is never enlarged, and has a 1 px
    // margin. A height of 140 gives h = 138, k = 0.5, 8.5 px squares and 0.75 px gaps, with 15
    // rows and 14 gaps centred vertically and two columns centred horizontally.
    const auto h = std::max (0.0f, (float) getHeight() - 2.0f);
    const auto w = std::max (0.0f, (float) getWidth() - 2.0f);
    const auto k = std::min (h / 276.0f, 1.0f);
    const auto gap = 1.5f * k, size = 17.0f * k, pitch = size + gap;
    const auto leftX = (w - (2.0f * size + gap)) * 0.5f + 1.0f;
    const auto topY = (h - (14.0f * gap + 15.0f * size)) * 0.5f + 1.0f;

    for (int i = 0; i < numSegments; ++i)
    {
        // fromTop puts segment 0 in the top row; otherwise segment 0 is at the bottom, as the
        // level meter uses.
        const auto row = (float) (fromTop ? i : numSegments - 1 - i);
        const auto y = topY + row * pitch;
        segmentBounds[0][(size_t) i] = { leftX, y, size, size };
        segmentBounds[1][(size_t) i] = { leftX + pitch, y, size, size };
    }

    // Levels from before a resize would be drawn in the wrong places for a moment: start blank.
    resetLevels();
}

void SegmentMeterBar::paint (juce::Graphics& g)
{
    const auto off = offColour.withAlpha ((juce::uint8) 230);

    for (size_t i = 0; i < (size_t) numSegments; ++i)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            const auto& square = segmentBounds[c][i];

            // Squares outside the repainted region are skipped.
            if (! g.clipRegionIntersects (square.getSmallestIntegerContainer()))
                continue;

            // A clip of the one square keeps each circle's fill from being intersected with the whole
            // repainted region.
            const juce::Graphics::ScopedSaveState clipped (g);
            g.reduceClipRegion (square.getSmallestIntegerContainer());

            // Each circle is inset by 0.08 px on every side. The dim circle is always drawn, and
            // the lit colour is drawn over it with alpha equal to the brightness.
            const juce::Rectangle<float> r { square.getX() + 0.08f, square.getY() + 0.08f,
                                             std::max (0.0f, square.getWidth() - 0.16f),
                                             std::max (0.0f, square.getHeight() - 0.16f) };
            g.setColour (off);
            g.fillEllipse (r);

            const auto b = juce::jlimit (0.0f, 1.0f, segmentLevels[c][i]);

            if (b > 0.001f)
            {
                g.setColour (onColours[i].withAlpha (b));
                g.fillEllipse (r);
            }
        }
    }
}

bool SegmentMeterBar::hostHasStopped() noexcept
{
    // An advancing block counter shows that audio is still being processed. staleTicks counts
    // ticks without a new block, and the bar reads as stopped once the count passes
    // staleTickLimit.
    const auto counter = processor.meterBlockCounter.load();

    if (counter != lastBlockCounter)
    {
        lastBlockCounter = counter;
        staleTicks = 0;
        return false;
    }

    // Only whether the limit is passed matters: counting on for as long as the host stays stopped would
    // overflow after about a year.
    staleTicks = std::min (staleTicks + 1, staleTickLimit + 1);
    return staleTicks > staleTickLimit;
}

bool SegmentMeterBar::isStereo() const noexcept
{
    // With one output channel, the right column copies the left.
    return processor.getTotalNumOutputChannels() > 1;
}

void SegmentMeterBar::updateSegmentsAndRepaint (bool inverted)
{
    // Both channels are always updated, so neither column lags behind the other.
    const auto before = segmentLevels;
    // Cleared first so it stays empty when nothing moved.
    lastRepaintArea = {};
    const auto leftMoved = updateMeterSegments (heldLevel[0], thresholds, segmentLevels[0], inverted);
    const auto rightMoved = updateMeterSegments (heldLevel[1], thresholds, segmentLevels[1], inverted);

    if (! (leftMoved || rightMoved))
        return;

    // Only the segments that changed are painted again: a level moving through music changes a few rows,
    // and each segment painted costs two anti-aliased circles over the background.
    juce::Rectangle<float> changed;

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < (size_t) numSegments; ++i)
            if (segmentLevels[c][i] != before[c][i])
                changed = changed.isEmpty() ? segmentBounds[c][i] : changed.getUnion (segmentBounds[c][i]);

    // Expanded by 1 px to cover anti-aliased edges and clipped to the component.
    lastRepaintArea = changed.getSmallestIntegerContainer().expanded (1).getIntersection (getLocalBounds());
    repaint (lastRepaintArea);
}

//==============================================================================
namespace
{
    std::array<juce::Colour, 15> levelColours()
    {
        std::array<juce::Colour, 15> colours;
        colours.fill (ThemeColours::white);
        // Segments 11 to 13 are pink, the top segment is red and the rest are white.
        colours[11] = colours[12] = colours[13] = ThemeColours::pink;
        colours[14] = ThemeColours::red;
        return colours;
    }

    std::array<juce::Colour, 15> reductionColours()
    {
        std::array<juce::Colour, 15> colours;
        colours.fill (ThemeColours::accentPink);
        return colours;
    }
}

LevelMeterBar::LevelMeterBar (PivraAudioProcessor& processorToRead)
    : SegmentMeterBar (processorToRead,
                       { -65.0f, -50.0f, -45.0f, -40.0f, -35.0f, -30.0f, -26.0f, -22.0f, -18.0f, -15.0f, -12.0f, -10.0f, -7.0f, -3.0f, -0.5f },
                       restingLevel, false, levelColours())
{
}

void LevelMeterBar::tick()
{
    // A value that is not a number of decibels reads as silence; tested before the clamp, which would
    // otherwise turn an infinite peak into a full meter.
    const auto read = [] (float db) { return std::isfinite (db) ? juce::jlimit (restingLevel, 6.0f, db) : restingLevel; };

    std::array<float, 2> value { read (processor.outputPeakDb[0].load()), 0.0f };
    value[1] = isStereo() ? read (processor.outputPeakDb[1].load()) : value[0];

    if (hostHasStopped())
        value.fill (restingLevel);

    for (size_t c = 0; c < 2; ++c)
        heldLevel[c] = value[c] >= heldLevel[c] ? value[c] : std::max (heldLevel[c] - fallPerTick, value[c]);

    updateSegmentsAndRepaint (false);
}

//==============================================================================
GainReductionMeterBar::GainReductionMeterBar (PivraAudioProcessor& processorToRead)
    : SegmentMeterBar (processorToRead,
                       { -0.5f, -1.0f, -2.0f, -3.0f, -4.0f, -5.0f, -6.0f, -8.0f, -10.0f, -12.0f, -14.0f, -16.0f, -18.0f, -20.0f, -24.0f },
                       restingLevel, true, reductionColours())
{
}

void GainReductionMeterBar::tick()
{
    // Entries 6 and 7 are the block's total gain change per channel; they may come from two different
    // blocks, which the display tolerates.
    std::array<float, 2> value { std::min (processor.stageGainDb[6].load (std::memory_order_relaxed), 0.0f), 0.0f };
    value[1] = isStereo() ? std::min (processor.stageGainDb[7].load (std::memory_order_relaxed), 0.0f) : value[0];

    if (hostHasStopped())
        value.fill (restingLevel);

    for (size_t c = 0; c < 2; ++c)
    {
        // A NaN or infinite reading rests the meter instead of pinning it at deepestLevel.
        // Reduction deepens at once and recovers toward rest by at most recoveryPerTick per tick.
        const auto v = std::isfinite (value[c]) ? juce::jlimit (deepestLevel, restingLevel, value[c]) : restingLevel;
        heldLevel[c] = heldLevel[c] >= v ? v : std::min (heldLevel[c] + recoveryPerTick, v);
    }

    updateSegmentsAndRepaint (true);
}
