#pragma once

#include "dsp/ChainConstants.h"
#include "dsp/ChunkContext.h"
#include "dsp/ParameterRamp.h"
#include "dsp/stages/LinkedLeveller.h"

#include <array>

// Clamp: a leveller with an instant attack that holds peaks at 0.05 dB under the ceiling, then a clipper
// at the ceiling whose knee is hard, 0.08 or 0.18 of the ceiling wide. A change of knee cross-fades the two
// curves over 30 ms, with the mode's other stages; Grit moves the curve towards the widest knee.
class ClampStage
{
public:
    void prepare (double sampleRate, int kneeStyle, int capacity);
    void reset() noexcept { clampLinkedEnv = clampEnvL = clampEnvR = 1.0; }
    void switchedOn() noexcept {}
    void switchedOff() noexcept {}
    void bypassed() noexcept { reset(); }

    // Once per block: the knee the clipper moves to.
    void setKneeStyle (int kneeStyle) noexcept;
    int getKneeStyle() const noexcept { return kneeStyle; }
    // Once per chunk, after the parameter ramps; returns whether the knees are being cross-faded.
    bool fillKneeWeights (int numSamples) noexcept;

    // A change of link mode hands the gain over, so the level does not jump.
    void linkModeChanged (bool toDualMono) noexcept;

    template <int NumChannels>
    void process (float* const* channels, const ChunkContext&, bool gritBendsClip, bool kneeBlending, MeterMinima&) noexcept;

    double clampLinkedEnv = 1.0, clampEnvL = 1.0, clampEnvR = 1.0;

private:
    template <int NumChannels, bool GritBends, bool KneeBlending>
    void level (float* const* channels, const ChunkContext&, MeterMinima&) noexcept;
    template <int NumChannels, bool GritBends, bool KneeBlending, LinkBranch Branch>
    void levelOnBranch (float* const* channels, const ChunkContext&, MeterMinima&) noexcept;

    int kneeStyle = 0;
    std::array<LinearRamp, 3> kneeWeight { LinearRamp { 1.0f }, LinearRamp { 0.0f }, LinearRamp { 0.0f } };
};
