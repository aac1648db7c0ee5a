#pragma once

#include "plugin/ParameterIds.h"

#include <array>
#include <atomic>

// The parameter values and expert settings one block runs with, read once at its start without a lock.
struct BlockSettings
{
    using RawParameterValues = std::array<std::atomic<float>*, static_cast<size_t> (RawParameter::count)>;

    float inGainDb = 0.0f, outGainDb = 0.0f, clampCeilDb = 0.0f, releaseMs = 150.0f;
    float highPassHz = 0.0f, lowPassHz = 20001.0f;
    bool highPassOn = false, lowPassOn = false;
    bool bypass = false, warm = false, clara = false, trafo = false, tube = false, grit = false, fx = false;
    int mode = 0, limiterMode = 0, linkMode = 0;
    // False while the expert switch skips the input filters.
    bool filtersActive = true;
    // The clipper's knee: 0 hard, 1 over the top 0.08 of the ceiling, 2 over the top 0.18.
    int kneeStyle = 0;

    static BlockSettings read (const RawParameterValues& raw, const std::atomic<int>& clipShapeOne,
                               const std::atomic<int>& inputFilterBypass) noexcept;
};
