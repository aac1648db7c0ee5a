#pragma once

// Gains computed once when the module loads.
extern const float clipCeilingTrim;        // -0.001 dB: the clip ceiling (and the Grit reference) under the Clamp setting
extern const float levellerThresholdTrim;  // -0.05 dB: where the Clamp leveller starts
extern const float safeLimiterThreshold;   // -0.01 dB
extern const float safeLimiterCeiling;     // -0.003 dB: the safe limiter's output clip

namespace ChainConstants
{
    // A stage whose mix is at or below this is skipped for the sample.
    inline constexpr float stageOnMix = 1.0e-4f;
    // A block whose input peaks at or below this is silent.
    inline constexpr float silenceLevel = 1.0e-6f;
    // A jump in the output this small (-100 dBFS) cannot be heard.
    inline constexpr float inaudibleStep = 1.0e-5f;
    // A pending stage reset is carried out while the stage's mix is at or below this.
    inline constexpr float stageRestMix = 0.001f;
    // Input samples beyond this (+120 dBFS) come from a broken upstream, not from a signal: they are taken as
    // 0 like NaN and infinity, before they can overflow a filter.
    inline constexpr float absurdSampleLevel = 1.0e6f;
}
