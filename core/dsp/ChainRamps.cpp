#include "dsp/ChainRamps.h"

#include "dsp/ChainConstants.h"

#include <bit>

namespace
{
    // Ramp lengths in seconds.
    constexpr double gainRampSeconds = 0.020;
    constexpr double cutoffRampSeconds = 0.025;
    constexpr double highPassOnSeconds = 0.040;
    constexpr double lowPassOnSeconds = 0.030;
    constexpr double modeRampSeconds = 0.030;
    constexpr double safeRampSeconds = 0.023;
}

// The list holds nineteen ramps. setLengths names its ramps separately, so a new ramp has to be
// added in both places.
template <typename Function>
void ChainRamps::forEachRamp (Function&& function)
{
    // The order in which a chunk fills them.
    function (inGainRamp);
    function (outGainRamp);
    function (hpfCutoffRamp);
    function (lpfCutoffRamp);
    function (hpfOnRamp);
    function (lpfOnRamp);
    function (ceilingGainRamp);
    function (releaseCoeffRamp);
    function (warmRamp);
    function (claraRamp);
    function (trafoRamp);
    function (tubeRamp);
    function (gritRamp);
    function (fxRamp);
    function (modeRamp);
    function (safeOnRamp);
    function (safeCoeffRamp);
    function (linkRamp);
    function (wetRamp);
}

void ChainRamps::setLengths (double fs) noexcept
{
    for (auto* ramp : { &inGainRamp, &outGainRamp, &ceilingGainRamp, &releaseCoeffRamp, &warmRamp, &claraRamp,
                        &trafoRamp, &tubeRamp, &gritRamp, &fxRamp, &wetRamp, &linkRamp })
        ramp->setLength (fs, gainRampSeconds);

    hpfCutoffRamp.setLength (fs, cutoffRampSeconds);
    lpfCutoffRamp.setLength (fs, cutoffRampSeconds);
    hpfOnRamp.setLength (fs, highPassOnSeconds);
    lpfOnRamp.setLength (fs, lowPassOnSeconds);
    modeRamp.setLength (fs, modeRampSeconds);
    safeOnRamp.setLength (fs, safeRampSeconds);
    safeCoeffRamp.setLength (fs, safeRampSeconds);
}

void ChainRamps::allocateParameterRamps (int numSamples)
{
    // At least one sample, so every buffer is non-empty and reading ceilingGain[0] is always
    // valid.
    rampCapacity = std::max (1, numSamples);
    forEachRamp ([this] (auto& ramp) { ramp.allocate (rampCapacity); });

    clipCeiling.assign (static_cast<size_t> (rampCapacity), 0.0f);
    levellerThreshold.assign (static_cast<size_t> (rampCapacity), 0.0f);
    // Fresh derived buffers are all zero, which is correct for a ceiling whose bits are 0 (0.0f).
    // Recording bits 0 and full capacity keeps the cache consistent with that.
    derivedCeilingCount = rampCapacity;
    derivedCeilingBits = 0;
}

void ChainRamps::fillParameterRamps (int numSamples) noexcept
{
    // Chunks longer than the allocated capacity are cut to it.
    numSamples = std::min (numSamples, rampCapacity);

    // At rest a buffer holds the target, which is then also the ramp's value at the chunk start; the two
    // coefficient ramps are filled like the others.
    forEachRamp ([numSamples] (auto& ramp) { ramp.fill (numSamples); });

    // The two derived buffers follow the ceiling gain; a resting ceiling leaves them as they are.
    const auto* ceilingGain = ceilingGainRamp.data();
    // Comparing bit patterns tests for an exact match of the resting ceiling.
    const auto ceilingBits = std::bit_cast<juce::uint32> (ceilingGain[0]);

    // The derived buffers are recomputed when the ceiling moved, rests at a different value, or
    // the last recompute covered fewer samples than this chunk.
    if (ceilingGainRamp.movedInLastFill() || ceilingBits != derivedCeilingBits || derivedCeilingCount < numSamples)
    {
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        {
            clipCeiling[i] = ceilingGain[i] * clipCeilingTrim;
            levellerThreshold[i] = ceilingGain[i] * levellerThresholdTrim;
        }

        const auto still = ! ceilingGainRamp.movedInLastFill();
        // After a moving fill, the all-ones bits and count 0 force a recompute on the next chunk,
        // even if the ramp then rests at the same starting value.
        derivedCeilingBits = still ? ceilingBits : 0xffffffffu;
        derivedCeilingCount = still ? numSamples : 0;
    }
}
