#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Counts what a host hears of one parameter: its gestures and its value changes, from any thread.
struct GestureCounter final : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? starts : ends); }
    void reset() { starts = ends = changes = 0; }

    juce::AudioProcessorParameter& parameter;
    std::atomic<int> starts { 0 }, ends { 0 }, changes { 0 };
};
