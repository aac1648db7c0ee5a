/*
 * Test harness around the real processor. The constructor fixes a mono or stereo bus layout. set
 * and allStages change parameters by plain value, and prepare passes rate and block size on. run
 * slices a signal into blocks; each block goes through process, which appends a meter snapshot, so
 * snapshots[i] holds the meters after block i and only grows. The free functions make
 * deterministic test signals and compare buffers.
 */
#include "ChainHarness.h"

#include "plugin/ParameterIds.h"

namespace ChainTest
{
// Only the layout is set here; callers set parameters first and call prepare before running.
Harness::Harness (int channels, double rate, int blockSize)
    : sampleRate (rate), maximumBlockSize (blockSize), numChannels (channels)
{
    // Any channel count other than 1 gets stereo.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
}

// Returns *this so settings can be chained before prepare.
Harness& Harness::set (const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return *this;
}

// Covers six switches, Grit and FX included, each set to 1 or 0.
Harness& Harness::allStages (bool on)
{
    for (const auto* id : { ParameterIds::warm, ParameterIds::clara, ParameterIds::trafo, ParameterIds::tube,
                            ParameterIds::grit, ParameterIds::fx })
        set (id, on ? 1.0f : 0.0f);

    return *this;
}

void Harness::prepare()
{
    // Repeats the rate and block size stored by the constructor or the last prepare.
    prepare (sampleRate, maximumBlockSize);
}

void Harness::prepare (double rate, int blockSize)
{
    // Stored so that a later prepare() repeats them.
    sampleRate = rate;
    maximumBlockSize = blockSize;
    // Gives the processor its rate and block size before prepareToPlay, so its own getters agree
    // with what prepareToPlay was handed.
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

void Harness::process (juce::AudioBuffer<float>& block)
{
    // No MIDI: an empty buffer per block.
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    // Taken after the block, so it shows the meters that block published.
    snapshots.push_back (meters());
}

// blockSize must be above zero or start never advances. The output has the input's shape.
juce::AudioBuffer<float> Harness::run (const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    juce::AudioBuffer<float> block (input.getNumChannels(), blockSize);

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last block may be short: 9000 samples in blocks of 512 end with one of 296.
        const auto n = std::min (blockSize, input.getNumSamples() - start);
        // Shrinks the reused block to n samples without reallocating; its contents are overwritten
        // just below.
        block.setSize (input.getNumChannels(), n, false, false, true);

        for (int c = 0; c < input.getNumChannels(); ++c)
            block.copyFrom (c, 0, input, c, start, n);

        // The block is processed in place and then copied into the output at the same offset.
        process (block);

        for (int c = 0; c < input.getNumChannels(); ++c)
            output.copyFrom (c, start, block, c, 0, n);
    }

    return output;
}

// Copies the processor's published atomics one by one: the block counter, two output peaks and
// eight stage gains.
MeterSnapshot Harness::meters() const
{
    MeterSnapshot m;
    m.counter = processor.meterBlockCounter.load();

    for (size_t i = 0; i < 2; ++i)
        m.peakDb[i] = processor.outputPeakDb[i].load();

    for (size_t i = 0; i < 8; ++i)
        m.stageDb[i] = processor.stageGainDb[i].load();

    return m;
}

//==============================================================================
namespace
{
    // Calls sampleAt once per index and writes that value to every channel, so all channels are
    // identical.
    template <typename Generator>
    juce::AudioBuffer<float> generate (int numChannels, int numSamples, Generator&& sampleAt)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = sampleAt (i);

            for (int c = 0; c < numChannels; ++c)
                buffer.setSample (c, i, v);
        }

        return buffer;
    }
}

juce::AudioBuffer<float> sine (int numChannels, int numSamples, double rate, double hz, float amplitude, double phase)
{
    return generate (numChannels, numSamples, [=] (int i)
    {
        // Computed in double, with phase in radians and time as i / rate.
        return amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / rate + phase));
    });
}

juce::AudioBuffer<float> dc (int numChannels, int numSamples, float value)
{
    return generate (numChannels, numSamples, [=] (int) { return value; });
}

juce::AudioBuffer<float> square (int numChannels, int numSamples, double rate, double hz, float amplitude)
{
    // The period is rounded down to whole samples and is at least 2; at 48 kHz, 80 Hz gives 600
    // samples, 300 high and 300 low.
    const auto period = std::max (2, static_cast<int> (rate / hz));
    return generate (numChannels, numSamples, [=] (int i) { return (i % period) < period / 2 ? amplitude : -amplitude; });
}

juce::AudioBuffer<float> impulse (int numChannels, int numSamples, float amplitude, int position)
{
    // A position outside [0, numSamples) gives silence.
    return generate (numChannels, numSamples, [=] (int i) { return i == position ? amplitude : 0.0f; });
}

juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, juce::int64 seed)
{
    // Draws channel 0 fully, then channel 1, so the channels differ, but a given seed always
    // yields the same buffer.
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

juce::AudioBuffer<float> silence (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // Cleared so every sample is zero whatever the new allocation held.
    buffer.clear();
    return buffer;
}

juce::AudioBuffer<float> musicLike (int numChannels, int numSamples, double rate, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    const double tones[] { 55.0, 110.0, 220.5, 441.0, 1250.0, 3300.0 };

    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / rate;
            double v = 0.0;

            for (size_t k = 0; k < std::size (tones); ++k)
                v += std::sin (juce::MathConstants<double>::twoPi * tones[k] * t + 0.7 * static_cast<double> (k + static_cast<size_t> (c)))
                     / static_cast<double> (k + 2);

            // The envelope restarts every 0.5 s at 1.0 and decays toward 0.55; by the end of each
            // half second it is about 0.558.
            const auto beat = 0.55 + 0.45 * std::exp (-8.0 * std::fmod (t, 0.5));
            v = v * beat + 0.05 * (2.0 * random.nextDouble() - 1.0);
            // The tone weights add up to about 1.593 and the noise to 0.05, so after dividing by
            // 1.5 a sample can reach about 1.095 × amplitude.
            buffer.setSample (c, i, amplitude * static_cast<float> (v / 1.5));
        }
    }

    return buffer;
}

juce::AudioBuffer<float> concatenate (const juce::AudioBuffer<float>& first, const juce::AudioBuffer<float>& second)
{
    // Uses the first buffer's channel count; the second must have at least that many channels.
    juce::AudioBuffer<float> joined (first.getNumChannels(), first.getNumSamples() + second.getNumSamples());

    for (int c = 0; c < first.getNumChannels(); ++c)
    {
        joined.copyFrom (c, 0, first, c, 0, first.getNumSamples());
        joined.copyFrom (c, first.getNumSamples(), second, c, 0, second.getNumSamples());
    }

    return joined;
}

float peak (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // A negative count means up to the end of the buffer.
    if (numSamples < 0)
        numSamples = buffer.getNumSamples() - startSample;

    float largest = 0.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = startSample; i < startSample + numSamples; ++i)
            largest = std::max (largest, std::abs (buffer.getSample (c, i)));

    return largest;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int startSample)
{
    float largest = 0.0f;

    // Uses a's shape, so b must be at least as long and as wide. NaN differences are skipped, as
    // in peak.
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = startSample; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return largest;
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;

    return true;
}
}
