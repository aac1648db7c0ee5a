#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// The host's test signal and what it measures of a signal.
namespace DemoSignal
{
    // Kick-like pulses at 120 BPM over a harmonic 220/330 Hz chord (the channels differ in phase),
    // scaled to a peak of -6 dBFS. The same arguments always give the same samples.
    juce::AudioBuffer<float> make (int numChannels, double sampleRate, double seconds);

    juce::String describe();

    // Levels in dBFS, -100 for silence.
    float peakDb (const juce::AudioBuffer<float>& audio, int channel, int startSample = 0);
    float rmsDb (const juce::AudioBuffer<float>& audio, int channel, int startSample = 0);

    bool allFinite (const juce::AudioBuffer<float>& audio);

    // A 32-bit float WAV file; false with a reason when it cannot be written.
    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);
}
