#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <bit>
#include <vector>

// A parameter ramp of the processing chain with its per-sample buffer. A moving ramp writes its next
// values into the buffer; a still one fills it with its target, and only when the buffer does not hold
// that value already, so that a chain whose parameters rest spends nothing on its ramps.
template <typename SmoothingType>
class ParameterRamp
{
public:
    explicit ParameterRamp (float initialValue) noexcept : value (initialValue) {}

    void setLength (double sampleRate, double seconds) noexcept { value.reset (sampleRate, seconds); }
    void jumpTo (float newValue) noexcept { value.setCurrentAndTargetValue (newValue); }
    void setTarget (float newTarget) noexcept { value.setTargetValue (newTarget); }

    bool isMoving() const noexcept { return value.isSmoothing(); }
    float getCurrent() const noexcept { return value.getCurrentValue(); }
    float getTarget() const noexcept { return value.getTargetValue(); }

    // Replaces the buffer by a zero-filled one of the given length (not on the audio thread).
    void allocate (int capacity)
    {
        samples.assign (static_cast<size_t> (std::max (1, capacity)), 0.0f);
        heldCount = static_cast<int> (samples.size());
        heldBits = 0;
    }

    // Writes the next numSamples values (at most the capacity) and returns them.
    const float* fill (int numSamples) noexcept
    {
        numSamples = std::min (numSamples, static_cast<int> (samples.size()));
        movedInChunk = value.isSmoothing();

        if (movedInChunk)
        {
            for (int i = 0; i < numSamples; ++i)
                samples[static_cast<size_t> (i)] = value.getNextValue();

            heldCount = 0;
        }
        else
        {
            const auto target = value.getTargetValue();
            const auto targetBits = std::bit_cast<juce::uint32> (target);

            if (targetBits != heldBits)
                heldCount = 0;

            if (heldCount < numSamples)
            {
                std::fill (samples.begin() + heldCount, samples.begin() + numSamples, target);
                heldCount = numSamples;
                heldBits = targetBits;
            }
        }

        return samples.data();
    }

    const float* data() const noexcept { return samples.data(); }

    // Whether the last fill was a moving one (the buffer's values may differ from sample to sample).
    bool movedInLastFill() const noexcept { return movedInChunk; }

private:
    juce::SmoothedValue<float, SmoothingType> value;
    std::vector<float> samples;
    int heldCount = 0;
    juce::uint32 heldBits = 0;
    bool movedInChunk = false;
};

using LinearRamp = ParameterRamp<juce::ValueSmoothingTypes::Linear>;
using MultiplicativeRamp = ParameterRamp<juce::ValueSmoothingTypes::Multiplicative>;
