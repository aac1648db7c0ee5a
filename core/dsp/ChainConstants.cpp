/*
 * Converts the chain's dB trims to linear gains during dynamic initialisation, when the module
 * loads, before any DSP runs.
 */
#include "dsp/ChainConstants.h"

#include <juce_audio_basics/juce_audio_basics.h>

const float clipCeilingTrim = juce::Decibels::decibelsToGain (-0.001f);
const float levellerThresholdTrim = juce::Decibels::decibelsToGain (-0.05f);
const float safeLimiterThreshold = juce::Decibels::decibelsToGain (-0.01f);
const float safeLimiterCeiling = juce::Decibels::decibelsToGain (-0.003f);
