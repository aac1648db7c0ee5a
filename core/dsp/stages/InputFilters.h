#pragma once

#include "dsp/ChainConstants.h"
#include "dsp/ChunkContext.h"
#include "dsp/StateVariableFilter.h"

#include <array>

// The input gain and the input high-pass and low-pass filters (Butterworth state-variable filters). Both
// filters follow the signal on every sample, also while their on-mix is 0, so that a filter switched on
// fades in over its on-ramp without a click; only the expert switch stops them, once both on-ramps have
// fallen to 0.
class InputFilters
{
public:
    void prepare (double sampleRate, float upperCutoffLimit, float highPassHz, float lowPassHz) noexcept;
    void reset() noexcept;
    void switchedOn() noexcept {}
    // Both on-ramps have come to rest at 0 under the expert switch: the filters stop, and start again from
    // silence rather than from a stale state.
    void switchedOff() noexcept { reset(); }
    void bypassed() noexcept {}

    // The cut-offs clamped to [min(10, L), L], L = max(1, 0.49 fs).
    float clampInputCutoff (float hz) const noexcept;
    void updateInputFilterCutoffs (float highPassHz, float lowPassHz) noexcept;

    // Step b (input gain) and step c (the filters, when they run) for one chunk, in place.
    template <int NumChannels>
    void process (float* const* channels, const ChunkContext&, bool filtersRun, bool cutoffsMoving) noexcept;

private:
    template <int NumChannels, bool MixHigh, bool MixLow>
    void runFilters (float* const* channels, const ChunkContext&, bool cutoffsMoving) noexcept;

    double sampleRate = 44100.0;
    float cutoffLimit = 21609.0f;
    float highPassCutoff = -1.0f, lowPassCutoff = -1.0f;
    StateVariableDesign highPassDesign, lowPassDesign;
    // Per channel: the high-pass's two states, then the low-pass's.
    std::array<float, 2> highS1 {}, highS2 {}, lowS1 {}, lowS2 {};
};
