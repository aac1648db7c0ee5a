#pragma once

#include "dsp/ParameterRamp.h"

#include <vector>

// Every parameter ramp of the chain with its per-sample buffer. A chunk's ramps are filled once
// (fillParameterRamps) and the stages then read each sample's values with plain loads.
struct ChainRamps
{
    LinearRamp inGainRamp { 1.0f }, outGainRamp { 1.0f };
    MultiplicativeRamp hpfCutoffRamp { 10.0f }, lpfCutoffRamp { 20000.0f };
    LinearRamp hpfOnRamp { 0.0f }, lpfOnRamp { 0.0f };
    LinearRamp ceilingGainRamp { 1.0f }, releaseCoeffRamp { 0.0f };
    LinearRamp warmRamp { 0.0f }, claraRamp { 0.0f }, trafoRamp { 0.0f }, tubeRamp { 0.0f }, gritRamp { 0.0f }, fxRamp { 0.0f };
    LinearRamp modeRamp { 0.0f }, wetRamp { 1.0f };
    LinearRamp safeOnRamp { 0.0f }, safeCoeffRamp { 0.0f }, linkRamp { 0.0f };

    // Derived from the ceiling gain, sample by sample.
    std::vector<float> clipCeiling, levellerThreshold;

    int rampCapacity = 0;

    void setLengths (double sampleRate) noexcept;
    // Sizes every buffer for chunks of up to numSamples (not on the audio thread).
    void allocateParameterRamps (int numSamples);
    void fillParameterRamps (int numSamples) noexcept;

private:
    template <typename Function>
    void forEachRamp (Function&&);

    juce::uint32 derivedCeilingBits = 0;
    int derivedCeilingCount = 0;
};
