#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The sixteen host parameters in four groups, their ranges and their texts.
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();

std::unique_ptr<juce::AudioParameterFloat> makeInputGainParameter (juce::NormalisableRange<float> range, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> makeOutputGainParameter (juce::NormalisableRange<float> range, float defaultValue);
std::unique_ptr<juce::AudioParameterBool> makeBypassParameter (bool defaultValue);
std::unique_ptr<juce::AudioParameterFloat> makeClampCeilingParameter (juce::NormalisableRange<float> range, float defaultValue);
std::unique_ptr<juce::AudioParameterFloat> makeReleaseParameter (juce::NormalisableRange<float> range, float defaultValue);
std::unique_ptr<juce::AudioParameterChoice> makeLimiterModeParameter (const juce::StringArray& choices, int defaultIndex);
std::unique_ptr<juce::AudioParameterChoice> makeClampLinkParameter (const juce::StringArray& choices, int defaultIndex);
std::unique_ptr<juce::AudioParameterChoice> makeModeParameter (const juce::StringArray& choices, int defaultIndex);
std::unique_ptr<juce::AudioParameterBool> makeFxParameter (bool defaultValue);
std::unique_ptr<juce::AudioParameterBool> makeSwitchParameter (const char* id, const juce::String& name, bool defaultValue = false);

// The input filters' frequency ranges: the lower half of the live span is linear from 10 Hz to the centre,
// the upper half logarithmic from the centre to 20 kHz; a small zone at one end is "OFF".
juce::NormalisableRange<float> makeHighPassRange();
juce::NormalisableRange<float> makeLowPassRange();
juce::NormalisableRange<float> makeReleaseRange();

float snapHighPassFrequency (float value) noexcept;
float snapLowPassFrequency (float value) noexcept;

float releaseFromNormalised (float proportion) noexcept;
float releaseToNormalised (float milliseconds) noexcept;

juce::String highPassValueToText (float value, int maximumLength = 0);
float highPassValueFromText (const juce::String& text);
juce::String lowPassValueToText (float value, int maximumLength = 0);
float lowPassValueFromText (const juce::String& text);

namespace FilterRange
{
    inline constexpr float minimumHz = 10.0f;
    inline constexpr float maximumHz = 20000.0f;
    inline constexpr float highPassOff = 0.0f;
    inline constexpr float lowPassOff = 20001.0f;
}
