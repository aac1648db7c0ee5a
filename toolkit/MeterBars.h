#pragma once

#include "toolkit/QelUiTicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class PivraAudioProcessor;

// The brightness of a segment the level is part-way into, from the position within its interval (0 to 1):
// dark over the first part, then between 0.1 and 0.92 of full brightness.
float meterSegmentCurve (float position) noexcept;

// Moves one channel's fifteen segment brightnesses a step towards what the level shows: segments the level
// has passed fully lit, the one it approaches in part. Inverted meters count downwards (a reduction).
// True when some segment moved visibly.
bool updateMeterSegments (float level, const std::array<float, 15>& thresholds, std::array<float, 15>& segments,
                          bool inverted) noexcept;

// Two columns of fifteen round segments lit from the values the audio thread publishes once per block.
// Ticked by the shared ticker; reads the processor without a lock and never writes to it.
class SegmentMeterBar : public juce::Component,
                        public QelUiTicker::Client
{
public:
    static constexpr int numSegments = 15;
    // Ticks without a new block after which the host counts as stopped and the meter falls to rest.
    static constexpr int staleTickLimit = 5;

    ~SegmentMeterBar() override;

    // Both channels at rest, every segment dark, and the processor's block count taken as seen.
    void resetLevels();

    void resized() override;
    void paint (juce::Graphics& g) override;

    float getHeldLevel (int channel) const noexcept { return heldLevel[index (channel)]; }
    float getSegmentLevel (int channel, int segment) const noexcept;
    juce::Rectangle<float> getSegmentBounds (int channel, int segment) const noexcept;
    int getStaleTicks() const noexcept { return staleTicks; }
    // The area the last moving tick asked to paint again (the segments that changed).
    juce::Rectangle<int> getLastRepaintArea() const noexcept { return lastRepaintArea; }

protected:
    SegmentMeterBar (PivraAudioProcessor& processorToRead, const std::array<float, numSegments>& segmentThresholds,
                     float restingLevel, bool segmentZeroAtTop, const std::array<juce::Colour, numSegments>& segmentColours);

    // Counts a tick against the processor's block counter; true once the host has been still for too long.
    bool hostHasStopped() noexcept;
    // With one output channel the right column shows the left channel.
    bool isStereo() const noexcept;
    // Updates both channels' segments from the held levels and repaints if one moved.
    void updateSegmentsAndRepaint (bool inverted);

    PivraAudioProcessor& processor;
    std::array<float, numSegments> thresholds;
    std::array<float, 2> heldLevel {};
    std::array<std::array<float, numSegments>, 2> segmentLevels {};
    std::array<std::array<juce::Rectangle<float>, numSegments>, 2> segmentBounds {};
    juce::Colour offColour { juce::Colour::fromString ("FF2D2D2D") };
    juce::int32 lastBlockCounter = 0;
    int staleTicks = 0;

private:
    static size_t index (int channel) noexcept { return channel > 0 ? 1u : 0u; }

    juce::Rectangle<int> lastRepaintArea;
    const float restValue;
    const bool fromTop;
    const std::array<juce::Colour, numSegments> onColours;

    JUCE_DECLARE_NON_COPYABLE (SegmentMeterBar)
};

// The output level meter: lit from the bottom up, -65 dB to -0.5 dB, with a fast rise and a steady fall.
class LevelMeterBar : public SegmentMeterBar
{
public:
    explicit LevelMeterBar (PivraAudioProcessor& processorToRead);

    void tick() override;

    static constexpr float restingLevel = -100.0f;
    static constexpr float fallPerTick = 1.3125f;
};

// The gain-reduction meter: lit from the top down, 0.5 dB to 24 dB of reduction, recovering steadily.
class GainReductionMeterBar : public SegmentMeterBar
{
public:
    explicit GainReductionMeterBar (PivraAudioProcessor& processorToRead);

    void tick() override;

    static constexpr float restingLevel = 0.0f;
    static constexpr float deepestLevel = -60.0f;
    static constexpr float recoveryPerTick = 0.6f;
};
