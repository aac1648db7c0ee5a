/*
 * Builds one block's settings from relaxed atomic loads of the raw parameters and two expert
 * switches. It snaps the filter frequencies and derives the filter flags and the knee style.
 */
#include "dsp/BlockSettings.h"

#include "plugin/ParameterLayout.h"

#include <juce_core/juce_core.h>

BlockSettings BlockSettings::read (const RawParameterValues& rawValues, const std::atomic<int>& clipShapeOne,
                                   const std::atomic<int>& inputFilterBypass) noexcept
{
    const auto raw = [&rawValues] (RawParameter p)
    {
        return rawValues[static_cast<size_t> (p)]->load (std::memory_order_relaxed);
    };

    BlockSettings s;
    s.inGainDb = raw (RawParameter::inGainDb);
    s.outGainDb = raw (RawParameter::outGainDb);
    s.clampCeilDb = raw (RawParameter::clampCeilDb);
    s.releaseMs = raw (RawParameter::releaseMs);
    s.highPassHz = snapHighPassFrequency (raw (RawParameter::inputHpf));
    s.lowPassHz = snapLowPassFrequency (raw (RawParameter::inputLpf));
    // The high-pass is on once its snapped frequency reaches minimumHz. The low-pass is on below
    // its off value.
    s.highPassOn = s.highPassHz >= FilterRange::minimumHz;
    s.lowPassOn = s.lowPassHz < FilterRange::lowPassOff;
    // Switch parameters count as on above 0.5.
    s.bypass = raw (RawParameter::bypassOn) > 0.5f;
    s.warm = raw (RawParameter::warm) > 0.5f;
    s.clara = raw (RawParameter::clara) > 0.5f;
    s.trafo = raw (RawParameter::trafo) > 0.5f;
    s.tube = raw (RawParameter::tube) > 0.5f;
    s.grit = raw (RawParameter::grit) > 0.5f;
    s.fx = raw (RawParameter::fx) > 0.5f;
    s.mode = static_cast<int> (raw (RawParameter::mode));
    s.limiterMode = static_cast<int> (raw (RawParameter::safeLimiterMode));
    s.linkMode = static_cast<int> (raw (RawParameter::clampLinkMode));
    // The switch is clamped to 0 to 1, and 1 skips the filters. For example, 5 becomes 1 (filters
    // off) and -2 becomes 0 (filters on).
    s.filtersActive = juce::jlimit (0, 1, inputFilterBypass.load (std::memory_order_relaxed)) != 1;
    // Any non-zero mode raises the knee to at least 1. For example, clipShapeOne 0 with mode 1
    // gives 1, while clipShapeOne 2 gives 2.
    s.kneeStyle = juce::jlimit (0, 2, std::max (clipShapeOne.load (std::memory_order_relaxed), s.mode != 0 ? 1 : 0));
    return s;
}
