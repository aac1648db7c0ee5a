/*
 * Sets up and steers the trafo stage's shelves, oscillators and random rate drift, and decides per
 * chunk whether the oscillators run. prepare must come first, because it sets the coefficients,
 * the rates, the drift seed and the first countdown. advanceDrift eases the drift one step per
 * call toward a target that is redrawn when its countdown expires. oscillatorsRun keeps a hold
 * counter that runs on after the mix goes quiet.
 */
#include "dsp/stages/TrafoStage.h"

void TrafoStage::prepare (double fs, int numChannels)
{
    using Coefficients = InlineBiquad::Coefficients;

    for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
        trafoShelf[c].setCoefficients (Coefficients::makeLowShelf (fs, 75.0f, 1.0f, std::pow (10.0f, 0.075f)));

    for (auto& shelf : trafoShelf)
        shelf.reset();

    trafoLfoA.prepare (fs, 0.25f);
    trafoLfoB.prepare (fs, 0.15f);

    if (hasFixedDriftSeed)
        driftRandom.setSeed (fixedDriftSeed);
    else
        driftRandom.setSeedRandomly();

    // The drift takes one step per advanceDrift call, and the gap to the target halves after 3·fs
    // calls.
    driftCoeff = static_cast<float> (std::pow (0.5, 1.0 / (3.0 * fs)));
    driftValue = driftTarget = 0.0f;
    driftCountdown = juce::roundToInt ((0.25f + 0.35f * driftRandom.nextFloat()) * static_cast<float> (fs));
}

void TrafoStage::reset() noexcept
{
    trafoLfoA.reset();
    trafoLfoB.reset();

    for (auto& shelf : trafoShelf)
        shelf.reset();
}

void TrafoStage::advanceDrift (int numSamples, float workSampleRate) noexcept
{
    driftCountdown -= numSamples;

    if (driftCountdown <= 0)
    {
        // Targets lie in [-0.004, 0.004).
        driftTarget = (2.0f * driftRandom.nextFloat() - 1.0f) * 0.004f;
        driftCountdown = juce::roundToInt ((0.25f + 0.35f * driftRandom.nextFloat()) * workSampleRate);
    }

    driftValue = (1.0f - driftCoeff) * driftTarget + driftCoeff * driftValue;
    trafoLfoA.setFrequency ((1.0f + driftValue) * 0.25f);
    trafoLfoB.setFrequency ((1.0f + driftValue) * 0.15f);
}

bool TrafoStage::oscillatorsRun (const LinearRamp& trafoRamp, int numSamples, float workSampleRate) noexcept
{
    const auto* mix = trafoRamp.data();

    if (mix[0] > ChainConstants::stageOnMix || mix[numSamples - 1] > ChainConstants::stageOnMix || trafoRamp.isMoving())
    {
        // At 48 kHz the hold is 1104 samples.
        lfoHoldSamples = std::max (1, juce::roundToInt (0.023f * workSampleRate));
        return true;
    }

    if (lfoHoldSamples < 1)
        return false;

    lfoHoldSamples -= numSamples;

    if (lfoHoldSamples < 1)
    {
        lfoHoldSamples = 0;
        return false;
    }

    return true;
}
