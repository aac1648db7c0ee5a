#pragma once

#include "plugin/PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Runs the real processor over generated signals, block by block, and keeps a meter snapshot per block.
namespace ChainTest
{
    struct MeterSnapshot
    {
        juce::int32 counter = 0;
        std::array<float, 2> peakDb {};
        std::array<float, 8> stageDb {};
    };

    class Harness
    {
    public:
        explicit Harness (int numChannels = 2, double sampleRate = 48000.0, int maximumBlockSize = 512);

        // Sets a parameter as a host does, by its plain value (a choice by its index, a switch by 0 or 1):
        // normalised through the parameter object, which notifies its listeners.
        Harness& set (const char* id, float value);
        // Every character stage on or off.
        Harness& allStages (bool on);
        void prepare();
        void prepare (double sampleRate, int maximumBlockSize);

        // Processes the signal in blocks of blockSize samples and returns the output.
        juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int blockSize = 512);
        // Processes one block in place.
        void process (juce::AudioBuffer<float>& block);

        MeterSnapshot meters() const;

        PivraAudioProcessor processor;
        std::vector<MeterSnapshot> snapshots;
        double sampleRate;
        int maximumBlockSize;
        int numChannels;
    };

    // Signal generators; every channel gets the same signal unless said.
    juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate, double hz, float amplitude,
                                   double phase = 0.3);
    juce::AudioBuffer<float> dc (int numChannels, int numSamples, float value);
    juce::AudioBuffer<float> square (int numChannels, int numSamples, double sampleRate, double hz, float amplitude);
    juce::AudioBuffer<float> impulse (int numChannels, int numSamples, float amplitude, int position = 0);
    juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, juce::int64 seed);
    juce::AudioBuffer<float> silence (int numChannels, int numSamples);
    // A mix of tones, an envelope and noise that behaves a little like music.
    juce::AudioBuffer<float> musicLike (int numChannels, int numSamples, double sampleRate, float amplitude, juce::int64 seed);
    // The two buffers one after the other.
    juce::AudioBuffer<float> concatenate (const juce::AudioBuffer<float>& first, const juce::AudioBuffer<float>& second);

    float peak (const juce::AudioBuffer<float>& buffer, int startSample = 0, int numSamples = -1);
    bool allFinite (const juce::AudioBuffer<float>& buffer);
    // The largest sample difference between two buffers of the same shape.
    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int startSample = 0);
    bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
}
