#pragma once

#include <array>
#include <string_view>

// Every parameter id of the plug-in, declared once; the parameter tree, the preset files, the saved state
// and the processing chain all use these.
namespace ParameterIds
{
    inline constexpr const char* inGainDb = "inGainDb";
    inline constexpr const char* outGainDb = "outGainDb";
    inline constexpr const char* bypassOn = "bypassOn";
    inline constexpr const char* clampCeilDb = "clampCeilDb";
    inline constexpr const char* releaseMs = "releaseMs";
    inline constexpr const char* inputHpf = "inputHpf";
    inline constexpr const char* inputLpf = "inputLpf";
    inline constexpr const char* warm = "warm";
    inline constexpr const char* trafo = "trafo";
    inline constexpr const char* tube = "tube";
    inline constexpr const char* clara = "clara";
    inline constexpr const char* grit = "grit";
    inline constexpr const char* fx = "fx";
    inline constexpr const char* mode = "mode";
    inline constexpr const char* safeLimiterMode = "safeLimiterMode";
    inline constexpr const char* clampLinkMode = "clampLinkMode";
}

// The order of the processor's raw value pointers, read by the processing chain.
enum class RawParameter : int
{
    inGainDb, outGainDb, bypassOn, clampCeilDb, releaseMs, inputHpf, inputLpf,
    warm, trafo, tube, clara, grit, fx, mode, safeLimiterMode, clampLinkMode,
    count
};

inline constexpr std::array<const char*, static_cast<size_t> (RawParameter::count)> rawParameterIds {
    ParameterIds::inGainDb, ParameterIds::outGainDb, ParameterIds::bypassOn, ParameterIds::clampCeilDb,
    ParameterIds::releaseMs, ParameterIds::inputHpf, ParameterIds::inputLpf, ParameterIds::warm,
    ParameterIds::trafo, ParameterIds::tube, ParameterIds::clara, ParameterIds::grit, ParameterIds::fx,
    ParameterIds::mode, ParameterIds::safeLimiterMode, ParameterIds::clampLinkMode
};

// The fifteen parameters behind a slot's baseline and change mask (every one but the bypass);
// bit i of a change mask belongs to entry i.
inline constexpr int numBaselineParameters = 15;

inline constexpr std::array<const char*, numBaselineParameters> baselineParameterIds {
    ParameterIds::inGainDb, ParameterIds::clampCeilDb, ParameterIds::outGainDb, ParameterIds::releaseMs,
    ParameterIds::inputHpf, ParameterIds::inputLpf, ParameterIds::warm, ParameterIds::trafo, ParameterIds::tube,
    ParameterIds::clara, ParameterIds::grit, ParameterIds::fx, ParameterIds::mode, ParameterIds::safeLimiterMode,
    ParameterIds::clampLinkMode
};

// The index of an id in baselineParameterIds, or -1.
constexpr int baselineIndexOf (std::string_view id) noexcept
{
    for (int i = 0; i < numBaselineParameters; ++i)
        if (id == baselineParameterIds[static_cast<size_t> (i)])
            return i;

    return -1;
}
