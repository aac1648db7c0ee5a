#include "dsp/ProcessingChain.h"

#include "plugin/ParameterLayout.h"
#include "dsp/SampleGuards.h"

const float clipCeilingTrim = juce::Decibels::decibelsToGain (-0.001f);
const float levellerThresholdTrim = juce::Decibels::decibelsToGain (-0.05f);
const float safeLimiterThreshold = juce::Decibels::decibelsToGain (-0.01f);
const float safeLimiterCeiling = juce::Decibels::decibelsToGain (-0.003f);

namespace
{
    using namespace DspShapers;

    constexpr int minimumRampCapacity = 32768;
    constexpr float stageOnMix = 1.0e-4f;
    constexpr float silenceLevel = 1.0e-6f;

    // Ramp lengths in seconds.
    constexpr double gainRampSeconds = 0.020;
    constexpr double cutoffRampSeconds = 0.025;
    constexpr double highPassOnSeconds = 0.040;
    constexpr double lowPassOnSeconds = 0.030;
    constexpr double modeRampSeconds = 0.030;
    constexpr double resetFadeSeconds = 0.015;
    constexpr double safeRampSeconds = 0.023;

    float gainOf (float decibels) noexcept { return juce::Decibels::decibelsToGain (decibels); }
    float switchValue (bool on) noexcept { return on ? 1.0f : 0.0f; }

    float safeCoefficient (int limiterMode, float sampleRate) noexcept
    {
        const auto tau = limiterMode == 2 ? 0.01f : 0.15f;
        return std::exp (-1.0f / (tau * sampleRate));
    }

    // Whether a chunk's ramp values change from its first to its last sample by more than the tolerance.
    bool endsDiffer (const float* values, int numSamples, float tolerance) noexcept
    {
        return numSamples >= 2 && std::abs (values[numSamples - 1] - values[0]) > tolerance;
    }

    // Whether any sample of the chunk may have a mix above the stage's on level.
    bool mayRun (const LinearRamp& ramp, int numSamples) noexcept
    {
        const auto* values = ramp.data();
        return ramp.movedInLastFill() || values[0] > stageOnMix || values[numSamples - 1] > stageOnMix;
    }

    // The samples times a gain that is kept in double.
    float applyGain (float x, double gain) noexcept { return static_cast<float> (static_cast<double> (x) * gain); }

    // An input filter cut-off within [min(10, upper), upper].
    float clampCutoff (float hz, float upper) noexcept
    {
        return juce::jlimit (std::min (10.0f, upper), upper, hz);
    }

    // Setting a cut-off recomputes a tangent; the same value gives the same coefficients, so it is skipped.
    // Inline, so that a processing loop can keep its copies of the filters in registers.
    inline void setInputCutoffs (TptStateVariableFilter& highPass, TptStateVariableFilter& lowPass,
                                 float highPassHz, float lowPassHz, float upper) noexcept
    {
        highPassHz = clampCutoff (highPassHz, upper);
        lowPassHz = clampCutoff (lowPassHz, upper);

        if (highPass.getCutoffFrequency() != highPassHz)
            highPass.setCutoffFrequency (highPassHz);

        if (lowPass.getCutoffFrequency() != lowPassHz)
            lowPass.setCutoffFrequency (lowPassHz);
    }

    enum class LinkBranch { moving, linkedOnly, ownOnly, mixed };

    // The linked and per-channel gain laws that the Clamp and the safe limiter share. The effective gains
    // are those that made each channel's output. A gain at rest (exactly 1) stays at rest below the threshold,
    // and the clip leaves samples up to passLevel alone: such samples skip the work and come out unchanged.
    template <typename Clip>
    void levelStereoPair (float& left, float& right, double& linkedEnv, double& leftEnv, double& rightEnv,
                          LinkBranch branch, float link, float threshold, float passLevel, float release,
                          const Clip& clip, float& effectiveLeft, float& effectiveRight) noexcept
    {
        const auto levelL = std::abs (left);
        const auto levelR = std::abs (right);

        if (branch == LinkBranch::linkedOnly)
        {
            if (linkedEnv == 1.0 && std::max (levelL, levelR) <= passLevel)
            {
                effectiveLeft = effectiveRight = 1.0f;
                return;
            }

            followEnvelope (linkedEnv, std::max (levelL, levelR), threshold, release);
            left = clip (applyGain (left, linkedEnv));
            right = clip (applyGain (right, linkedEnv));
            effectiveLeft = effectiveRight = static_cast<float> (linkedEnv);
            return;
        }

        if (branch == LinkBranch::ownOnly)
        {
            if (leftEnv == 1.0 && rightEnv == 1.0 && std::max (levelL, levelR) <= passLevel)
            {
                effectiveLeft = effectiveRight = 1.0f;
                return;
            }

            followEnvelope (leftEnv, levelL, threshold, release);
            followEnvelope (rightEnv, levelR, threshold, release);
            left = clip (applyGain (left, leftEnv));
            right = clip (applyGain (right, rightEnv));
            effectiveLeft = static_cast<float> (leftEnv);
            effectiveRight = static_cast<float> (rightEnv);
            return;
        }

        followEnvelope (linkedEnv, std::max (levelL, levelR), threshold, release);
        followEnvelope (leftEnv, levelL, threshold, release);
        followEnvelope (rightEnv, levelR, threshold, release);

        const auto linkedL = clip (applyGain (left, linkedEnv));
        const auto linkedR = clip (applyGain (right, linkedEnv));
        const auto ownL = clip (applyGain (left, leftEnv));
        const auto ownR = clip (applyGain (right, rightEnv));
        left = linkedL + link * (ownL - linkedL);
        right = linkedR + link * (ownR - linkedR);

        const auto u = static_cast<double> (link);
        effectiveLeft = static_cast<float> (linkedEnv + u * (leftEnv - linkedEnv));
        effectiveRight = static_cast<float> (linkedEnv + u * (rightEnv - linkedEnv));
    }

    LinkBranch chooseLinkBranch (bool linkMoving, float firstLink) noexcept
    {
        if (linkMoving)
            return LinkBranch::moving;

        if (firstLink <= 1.0e-4f)
            return LinkBranch::linkedOnly;

        if (firstLink >= 0.9999f)
            return LinkBranch::ownOnly;

        return LinkBranch::mixed;
    }
}

//==============================================================================
struct ProcessingChain::BlockSettings
{
    float inGainDb = 0.0f, outGainDb = 0.0f, clampCeilDb = 0.0f, releaseMs = 150.0f;
    float highPassHz = 0.0f, lowPassHz = FilterRange::lowPassOff;
    bool highPassOn = false, lowPassOn = false;
    bool bypass = false, warm = false, clara = false, trafo = false, tube = false, grit = false, fx = false;
    int mode = 0, limiterMode = 0, linkMode = 0;
    bool filtersActive = true;
    int kneeStyle = 0;
};

struct ProcessingChain::ChunkPlan
{
    const float* inGain = nullptr;
    const float* outGain = nullptr;
    const float* hpfCutoff = nullptr;
    const float* lpfCutoff = nullptr;
    const float* hpfOn = nullptr;
    const float* lpfOn = nullptr;
    const float* ceiling = nullptr;   // the clip ceiling of each sample
    const float* threshold = nullptr; // the leveller threshold of each sample
    const float* release = nullptr;
    const float* warm = nullptr;
    const float* clara = nullptr;
    const float* trafo = nullptr;
    const float* tube = nullptr;
    const float* grit = nullptr;
    const float* fx = nullptr;
    const float* mode = nullptr;
    const float* safeOn = nullptr;
    const float* safeCoeff = nullptr;
    const float* link = nullptr;

    bool filtersActive = true, cutoffsMoving = false;
    bool warmRuns = false, claraRuns = false, trafoRuns = false, tubeRuns = false, gritRuns = false, fxRuns = false;
    bool gritBendsClip = false;
    bool modeMoving = false, safeActive = false;
    LinkBranch linkBranch = LinkBranch::linkedOnly;
    float firstLink = 0.0f;
    int kneeStyle = 0;
    float gritAttack = 0.0f, gritRelease = 0.0f;
    float tubeLow = 0.0f, tubeHigh = 0.0f, tubeVintageLow = 0.0f, tubeVintageHigh = 0.0f;
};

//==============================================================================
ProcessingChain::ProcessingChain (const Connections& connections) : shared (connections)
{
}

void ProcessingChain::readBlockSettings (BlockSettings& s) const noexcept
{
    const auto raw = [this] (RawParameter p)
    {
        return shared.rawParameterValues[static_cast<size_t> (p)]->load (std::memory_order_relaxed);
    };

    s.inGainDb = raw (RawParameter::inGainDb);
    s.outGainDb = raw (RawParameter::outGainDb);
    s.clampCeilDb = raw (RawParameter::clampCeilDb);
    s.releaseMs = raw (RawParameter::releaseMs);
    s.highPassHz = snapHighPassFrequency (raw (RawParameter::inputHpf));
    s.lowPassHz = snapLowPassFrequency (raw (RawParameter::inputLpf));
    s.highPassOn = s.highPassHz >= FilterRange::minimumHz;
    s.lowPassOn = s.lowPassHz < FilterRange::lowPassOff;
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
    s.filtersActive = juce::jlimit (0, 1, shared.inputFilterBypass.load (std::memory_order_relaxed)) != 1;
    s.kneeStyle = juce::jlimit (0, 2, std::max (shared.clipShapeOne.load (std::memory_order_relaxed), s.mode != 0 ? 1 : 0));
}

//==============================================================================
void ProcessingChain::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock, int numOutputChannels)
{
    const auto fs = sampleRate;
    workSampleRate = static_cast<float> (std::max (1.0, fs));
    tubeMakeup = std::pow (10.0f, 0.015f);

    for (auto* ramp : { &inGainRamp, &outGainRamp, &ceilingGainRamp, &releaseCoeffRamp, &warmRamp, &claraRamp,
                        &trafoRamp, &tubeRamp, &gritRamp, &fxRamp, &wetRamp, &linkRamp })
        ramp->setLength (fs, gainRampSeconds);

    hpfCutoffRamp.setLength (fs, cutoffRampSeconds);
    lpfCutoffRamp.setLength (fs, cutoffRampSeconds);
    hpfOnRamp.setLength (fs, highPassOnSeconds);
    lpfOnRamp.setLength (fs, lowPassOnSeconds);
    modeRamp.setLength (fs, modeRampSeconds);
    resetFadeRamp.setLength (fs, resetFadeSeconds);
    safeOnRamp.setLength (fs, safeRampSeconds);
    safeCoeffRamp.setLength (fs, safeRampSeconds);

    // The first block starts from the current values, without any ramp.
    BlockSettings s;
    readBlockSettings (s);

    const auto preparedHighPassHz = clampInputCutoff (std::max (FilterRange::minimumHz, s.highPassHz));
    const auto preparedLowPassHz = clampInputCutoff (s.lowPassOn ? s.lowPassHz : FilterRange::maximumHz);

    forEachLevelAndStageRamp (s, [] (LinearRamp& ramp, float value) { ramp.jumpTo (value); });
    hpfCutoffRamp.jumpTo (preparedHighPassHz);
    lpfCutoffRamp.jumpTo (preparedLowPassHz);
    hpfOnRamp.jumpTo (switchValue (s.highPassOn));
    lpfOnRamp.jumpTo (switchValue (s.lowPassOn));
    releaseCoeffRamp.jumpTo (releaseCoefficient (s.releaseMs, workSampleRate));
    wetRamp.jumpTo (switchValue (! s.bypass));
    resetFadeRamp.jumpTo (1.0f);
    safeOnRamp.jumpTo (switchValue (s.limiterMode != 0));
    safeCoeffRamp.jumpTo (safeCoefficient (s.limiterMode, workSampleRate));
    linkRamp.jumpTo (switchValue (s.linkMode != 0));

    clearGainReduction();
    warmResetPending = claraResetPending = gritResetPending = fxResetPending = false;
    shared.dspResetRequested.store (false);
    heldOutputL = heldOutputR = lastOutputL = lastOutputR = 0.0f;

    // A stage already on is not "switched on" by the first block: a pending reset would cut its tail later.
    warmWasOn = s.warm;
    claraWasOn = s.clara;
    gritWasOn = s.grit;
    fxWasOn = s.fx;

    driftRandom.setSeedRandomly();
    driftCoeff = static_cast<float> (std::pow (0.5, 1.0 / (3.0 * fs)));
    driftValue = driftTarget = 0.0f;
    driftCountdown = juce::roundToInt ((0.25f + 0.35f * driftRandom.nextFloat()) * static_cast<float> (fs));

    preparedBlockSize = std::max (minimumRampCapacity, maximumExpectedSamplesPerBlock);
    dryBuffer.setSize (2, preparedBlockSize, false, false, true);
    allocateParameterRamps (preparedBlockSize);

    const auto designedChannels = static_cast<size_t> (juce::jlimit (1, 2, numOutputChannels));
    const auto oscillatorBlockSize = static_cast<juce::uint32> (std::max (1, maximumExpectedSamplesPerBlock));

    // The Warm low-pass stays below Nyquist at low rates (8 kHz from 17.8 kHz up).
    const auto warmLowPassHz = std::min (8000.0, 0.45 * fs);

    for (size_t c = 0; c < designedChannels; ++c)
    {
        warmShelf[c].setCoefficients (juce::IIRCoefficients::makeLowShelf (fs, 130.0, 1.0, std::pow (10.0f, 0.3f)));
        warmPeak[c].setCoefficients (juce::IIRCoefficients::makePeakFilter (fs, 1000.0, 0.3, std::pow (10.0f, 0.075f)));
        warmLowPass[c].setCoefficients (juce::IIRCoefficients::makeLowPass (fs, warmLowPassHz, 0.707));
        warmHighPass[c].setCoefficients (juce::IIRCoefficients::makeHighPass (fs, 45.0, 2.0));

        for (auto* filter : { &warmShelf[c], &warmPeak[c], &warmLowPass[c], &warmHighPass[c] })
            filter->reset();
    }

    const auto butterworth = 1.0f / juce::MathConstants<float>::sqrt2;

    inputHighPass.prepare (fs);
    inputLowPass.prepare (fs);
    inputHighPass.setType (TptStateVariableFilter::Type::highpass);
    inputLowPass.setType (TptStateVariableFilter::Type::lowpass);
    inputHighPass.setResonance (butterworth);
    inputLowPass.setResonance (butterworth);
    updateInputFilterCutoffs (preparedHighPassHz, preparedLowPassHz);

    using Coefficients = InlineBiquad::Coefficients;

    for (size_t c = 0; c < designedChannels; ++c)
    {
        trafoShelf[c].setCoefficients (Coefficients::makeLowShelf (fs, 75.0f, 1.0f, std::pow (10.0f, 0.075f)));
        trafoShelf[c].reset();
    }

    const juce::dsp::ProcessSpec oscillatorSpec { fs, oscillatorBlockSize, 1 };
    const auto sine = [] (float phase) { return std::sin (phase); };

    trafoLfoA.prepare (oscillatorSpec);
    trafoLfoA.reset();
    trafoLfoA.setFrequency (0.25f);
    trafoLfoA.initialise (sine, 128);
    trafoLfoB.prepare (oscillatorSpec);
    trafoLfoB.reset();
    trafoLfoB.setFrequency (0.15f);
    trafoLfoB.initialise (sine, 128);

    for (size_t c = 0; c < designedChannels; ++c)
    {
        fxModernHighPass[c].setCoefficients (Coefficients::makeHighPass (fs, 350.0f, 0.707f));
        fxModernLowPass[c].setCoefficients (Coefficients::makeLowPass (fs, 3000.0f, 0.707f));
        fxVintageHighPass[c].setCoefficients (Coefficients::makeHighPass (fs, 500.0f, 0.707f));
        fxVintageLowPass[c].setCoefficients (Coefficients::makeLowPass (fs, 2200.0f, 0.707f));
        claraModernPeak[c].setCoefficients (Coefficients::makePeakFilter (fs, 3000.0f, 0.707f, std::pow (10.0f, 0.15f)));
        claraVintagePeak[c].setCoefficients (Coefficients::makePeakFilter (fs, 2400.0f, 0.9f, std::pow (10.0f, 0.25f)));

        for (auto* filter : { &fxModernHighPass[c], &fxModernLowPass[c], &fxVintageHighPass[c], &fxVintageLowPass[c],
                              &claraModernPeak[c], &claraVintagePeak[c] })
            filter->reset();
    }

    safeCoeffMode = s.limiterMode;
    safeCoeffSampleRate = static_cast<float> (fs);
    lastLinkMode = s.linkMode;
}

void ProcessingChain::resetDspState() noexcept
{
    clearGainReduction();
    heldOutputL = heldOutputR = lastOutputL = lastOutputR = 0.0f;

    trafoLfoA.reset();
    trafoLfoB.reset();
    inputHighPass.reset();
    inputLowPass.reset();

    for (size_t c = 0; c < 2; ++c)
    {
        for (auto* filter : { &warmShelf[c], &warmPeak[c], &warmLowPass[c], &warmHighPass[c] })
            filter->reset();

        for (auto* filter : { &trafoShelf[c], &fxModernHighPass[c], &fxModernLowPass[c], &fxVintageHighPass[c],
                              &fxVintageLowPass[c], &claraModernPeak[c], &claraVintagePeak[c] })
            filter->reset();
    }
}

void ProcessingChain::clearGainReduction() noexcept
{
    clampLinkedEnv = clampEnvL = clampEnvR = 1.0;
    safeLinkedEnv = safeEnvL = safeEnvR = 1.0;
    gritDetector.clear();
}

//==============================================================================
void ProcessingChain::allocateParameterRamps (int numSamples)
{
    rampCapacity = std::max (1, numSamples);

    for (auto* ramp : { &inGainRamp, &outGainRamp, &hpfOnRamp, &lpfOnRamp, &ceilingGainRamp, &releaseCoeffRamp,
                        &warmRamp, &claraRamp, &trafoRamp, &tubeRamp, &gritRamp, &fxRamp, &modeRamp, &resetFadeRamp,
                        &safeOnRamp, &safeCoeffRamp, &linkRamp, &wetRamp })
        ramp->allocate (rampCapacity);

    hpfCutoffRamp.allocate (rampCapacity);
    lpfCutoffRamp.allocate (rampCapacity);

    clipCeiling.assign (static_cast<size_t> (rampCapacity), 0.0f);
    levellerThreshold.assign (static_cast<size_t> (rampCapacity), 0.0f);
    derivedCeilingCount = rampCapacity;
    derivedCeilingBits = 0;
}

void ProcessingChain::fillParameterRamps (int numSamples) noexcept
{
    numSamples = std::min (numSamples, rampCapacity);

    inGainRamp.fill (numSamples);
    outGainRamp.fill (numSamples);
    hpfCutoffRamp.fill (numSamples);
    lpfCutoffRamp.fill (numSamples);
    hpfOnRamp.fill (numSamples);
    lpfOnRamp.fill (numSamples);
    const auto* ceilingGain = ceilingGainRamp.fill (numSamples);
    // The two coefficient ramps fill their buffers like the others: at rest a buffer holds the target, which
    // is then also the ramp's value at the chunk start.
    releaseCoeffRamp.fill (numSamples);
    warmRamp.fill (numSamples);
    claraRamp.fill (numSamples);
    trafoRamp.fill (numSamples);
    tubeRamp.fill (numSamples);
    gritRamp.fill (numSamples);
    fxRamp.fill (numSamples);
    modeRamp.fill (numSamples);
    resetFadeRamp.fill (numSamples);
    safeOnRamp.fill (numSamples);
    safeCoeffRamp.fill (numSamples);
    linkRamp.fill (numSamples);
    wetRamp.fill (numSamples);

    // The two derived buffers follow the ceiling gain; a resting ceiling leaves them as they are.
    const auto ceilingBits = std::bit_cast<juce::uint32> (ceilingGain[0]);

    if (ceilingGainRamp.movedInLastFill() || ceilingBits != derivedCeilingBits || derivedCeilingCount < numSamples)
    {
        for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        {
            clipCeiling[i] = ceilingGain[i] * clipCeilingTrim;
            levellerThreshold[i] = ceilingGain[i] * levellerThresholdTrim;
        }

        const auto still = ! ceilingGainRamp.movedInLastFill();
        derivedCeilingBits = still ? ceilingBits : 0xffffffffu;
        derivedCeilingCount = still ? numSamples : 0;
    }
}

//==============================================================================
float ProcessingChain::inputCutoffLimit() const noexcept
{
    return std::max (1.0f, 0.49f * workSampleRate);
}

float ProcessingChain::clampInputCutoff (float hz) const noexcept
{
    return clampCutoff (hz, inputCutoffLimit());
}

void ProcessingChain::updateInputFilterCutoffs (float highPassHz, float lowPassHz) noexcept
{
    setInputCutoffs (inputHighPass, inputLowPass, highPassHz, lowPassHz, inputCutoffLimit());
}

void ProcessingChain::processInputFilters (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numChannels) noexcept
{
    if (shared.inputFilterBypass.load (std::memory_order_relaxed) >= 1)
        return;

    const auto* highPassHz = hpfCutoffRamp.data();
    const auto* lowPassHz = lpfCutoffRamp.data();
    const auto* inGain = inGainRamp.data();
    const auto moving = endsDiffer (highPassHz, numSamples, 1.0e-5f) || endsDiffer (lowPassHz, numSamples, 1.0e-5f);
    const auto limit = inputCutoffLimit();

    // Local copies stay in registers through the loop.
    auto highPass = inputHighPass;
    auto lowPass = inputLowPass;

    if (! moving)
        setInputCutoffs (highPass, lowPass, highPassHz[0], lowPassHz[0], limit);

    const auto* left = buffer.getReadPointer (0, startSample);
    const auto* right = buffer.getReadPointer (numChannels > 1 ? 1 : 0, startSample);

    for (int i = 0; i < numSamples; ++i)
    {
        if (moving)
            setInputCutoffs (highPass, lowPass, highPassHz[i], lowPassHz[i], limit);

        const auto l = left[i] * inGain[i];
        highPass.processSample (0, l);
        lowPass.processSample (0, l);

        if (numChannels > 1)
        {
            const auto r = right[i] * inGain[i];
            highPass.processSample (1, r);
            lowPass.processSample (1, r);
        }
    }

    inputHighPass = highPass;
    inputLowPass = lowPass;
}

bool ProcessingChain::trafoOscillatorsRun (int numSamples) noexcept
{
    const auto* mix = trafoRamp.data();

    if (mix[0] > stageOnMix || mix[numSamples - 1] > stageOnMix || trafoRamp.isMoving())
    {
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

//==============================================================================
void ProcessingChain::takeResetRequest (int numChannels) noexcept
{
    if (! shared.dspResetRequested.exchange (false))
        return;

    heldOutputL = lastOutputL;
    heldOutputR = numChannels == 2 ? lastOutputR : lastOutputL;
    resetFadeRamp.jumpTo (0.0f);
    resetFadeRamp.setTarget (1.0f);
}

void ProcessingChain::updateLinkAndLimiterModes (const BlockSettings& s, int numChannels) noexcept
{
    safeOnRamp.setTarget (switchValue (s.limiterMode != 0));
    linkRamp.setTarget (switchValue (s.linkMode != 0));

    if (s.linkMode != lastLinkMode)
    {
        // Mono only ever moves the linked Clamp gain and the left safe gain: nothing to hand over.
        if (numChannels == 2)
        {
            if (s.linkMode != 0)
            {
                clampEnvL = clampEnvR = clampLinkedEnv;
                safeEnvL = safeEnvR = safeLinkedEnv;
            }
            else
            {
                clampLinkedEnv = std::min (clampEnvL, clampEnvR);
                safeLinkedEnv = std::min (safeEnvL, safeEnvR);
            }
        }

        lastLinkMode = s.linkMode;
    }

    if (s.limiterMode != safeCoeffMode || std::abs (workSampleRate - safeCoeffSampleRate) > 0.5f)
    {
        safeCoeffRamp.setTarget (safeCoefficient (s.limiterMode, workSampleRate));
        safeCoeffMode = s.limiterMode;
        safeCoeffSampleRate = workSampleRate;
    }
}

template <typename Apply>
void ProcessingChain::forEachLevelAndStageRamp (const BlockSettings& s, Apply&& apply) noexcept
{
    apply (inGainRamp, gainOf (s.inGainDb));
    apply (outGainRamp, gainOf (s.outGainDb));
    apply (ceilingGainRamp, gainOf (s.clampCeilDb));
    apply (warmRamp, switchValue (s.warm));
    apply (claraRamp, switchValue (s.clara));
    apply (trafoRamp, switchValue (s.trafo));
    apply (tubeRamp, switchValue (s.tube));
    apply (gritRamp, switchValue (s.grit));
    apply (fxRamp, switchValue (s.fx));
    apply (modeRamp, switchValue (s.mode != 0));
}

void ProcessingChain::setBlockTargets (const BlockSettings& s) noexcept
{
    forEachLevelAndStageRamp (s, [] (LinearRamp& ramp, float value) { ramp.setTarget (value); });

    // A filter that is off keeps its cut-off, so that it fades in from where it was.
    if (s.highPassOn)
        hpfCutoffRamp.setTarget (clampInputCutoff (s.highPassHz));

    if (s.lowPassOn)
        lpfCutoffRamp.setTarget (clampInputCutoff (s.lowPassHz));

    hpfOnRamp.setTarget (switchValue (s.filtersActive && s.highPassOn));
    lpfOnRamp.setTarget (switchValue (s.filtersActive && s.lowPassOn));
}

void ProcessingChain::carryOutPendingResets (bool silent, int numChannels) noexcept
{
    const auto due = [silent] (bool pending, const LinearRamp& ramp)
    {
        return pending && (silent || ramp.getCurrent() <= 0.001f);
    };

    const auto channels = static_cast<size_t> (numChannels);

    if (due (warmResetPending, warmRamp))
    {
        for (size_t c = 0; c < channels; ++c)
            for (auto* filter : { &warmShelf[c], &warmPeak[c], &warmLowPass[c], &warmHighPass[c] })
                filter->reset();

        warmResetPending = false;
    }

    if (due (claraResetPending, claraRamp))
    {
        for (size_t c = 0; c < channels; ++c)
        {
            claraModernPeak[c].reset();
            claraVintagePeak[c].reset();
        }

        claraResetPending = false;
    }

    if (due (gritResetPending, gritRamp))
    {
        gritDetector.clear();
        gritResetPending = false;
    }

    if (due (fxResetPending, fxRamp))
    {
        for (size_t c = 0; c < channels; ++c)
            for (auto* filter : { &fxModernHighPass[c], &fxModernLowPass[c], &fxVintageHighPass[c], &fxVintageLowPass[c] })
                filter->reset();

        fxResetPending = false;
    }
}

void ProcessingChain::advanceDrift (int numSamples) noexcept
{
    driftCountdown -= numSamples;

    if (driftCountdown <= 0)
    {
        driftTarget = (2.0f * driftRandom.nextFloat() - 1.0f) * 0.004f;
        driftCountdown = juce::roundToInt ((0.25f + 0.35f * driftRandom.nextFloat()) * workSampleRate);
    }

    // Once per block, whatever its length.
    driftValue = (1.0f - driftCoeff) * driftTarget + driftCoeff * driftValue;
    trafoLfoA.setFrequency ((1.0f + driftValue) * 0.25f);
    trafoLfoB.setFrequency ((1.0f + driftValue) * 0.15f);
}

//==============================================================================
void ProcessingChain::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = std::min (buffer.getNumChannels(), 2);

    // Before the first preparation there is nowhere to put the ramps: the audio passes unchanged.
    if (numChannels <= 0 || numSamples <= 0 || ! isPrepared())
        return;

    const auto inputWasClear = buffer.hasBeenCleared();
    float inputPeak = 0.0f;

    if (! inputWasClear)
        for (int c = 0; c < numChannels; ++c)
            inputPeak = std::max (inputPeak, SampleGuards::sanitiseAndMeasurePeak (buffer.getWritePointer (c), numSamples));

    BlockSettings s;
    readBlockSettings (s);

    takeResetRequest (numChannels);

    wetRamp.setTarget (switchValue (! s.bypass));
    auto crossfadeNeeded = wetRamp.isMoving() || wetRamp.getCurrent() < 0.9999f || wetRamp.getTarget() < 0.9999f;

    if (crossfadeNeeded && (numSamples > preparedBlockSize || numSamples > dryBuffer.getNumSamples()))
    {
        wetRamp.jumpTo (wetRamp.getTarget());
        crossfadeNeeded = false;
    }

    const auto fullyBypassed = ! wetRamp.isMoving() && wetRamp.getCurrent() <= 1.0e-4f;

    updateLinkAndLimiterModes (s, numChannels);

    warmResetPending = warmResetPending || (s.warm && ! warmWasOn);
    claraResetPending = claraResetPending || (s.clara && ! claraWasOn);
    gritResetPending = gritResetPending || (s.grit && ! gritWasOn);
    fxResetPending = fxResetPending || (s.fx && ! fxWasOn);
    warmWasOn = s.warm;
    claraWasOn = s.clara;
    gritWasOn = s.grit;
    fxWasOn = s.fx;

    setBlockTargets (s);
    carryOutPendingResets (inputPeak <= silenceLevel, numChannels);
    advanceDrift (numSamples);
    releaseCoeffRamp.setTarget (releaseCoefficient (s.releaseMs, workSampleRate));

    if (fullyBypassed)
    {
        for (int start = 0; start < numSamples;)
        {
            const auto n = std::min (rampCapacity, numSamples - start);
            fillParameterRamps (n);
            processInputFilters (buffer, start, n, numChannels);
            start += n;
        }

        for (auto& entry : shared.stageGainDb)
            entry.store (0.0f, std::memory_order_relaxed);

        clearGainReduction();
        publishMeters (buffer, numChannels, true);
        return;
    }

    minima = {};
    auto inputNoted = false;

    for (int start = 0; start < numSamples;)
    {
        const auto n = std::min (rampCapacity, numSamples - start);
        std::array<float*, 2> channels { buffer.getWritePointer (0, start),
                                         buffer.getWritePointer (numChannels - 1, start) };

        if (crossfadeNeeded)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                if (inputWasClear)
                    juce::FloatVectorOperations::clear (dryBuffer.getWritePointer (c), n);
                else
                    juce::FloatVectorOperations::copy (dryBuffer.getWritePointer (c), channels[static_cast<size_t> (c)], n);
            }
        }

        auto chunkPeak = inputPeak;

        if (n < numSamples && ! inputWasClear)
        {
            chunkPeak = 0.0f;

            for (int c = 0; c < numChannels; ++c)
                chunkPeak = std::max (chunkPeak, SampleGuards::measurePeak (channels[static_cast<size_t> (c)], n));
        }

        inputNoted = inputNoted || chunkPeak > silenceLevel;

        fillParameterRamps (n);
        const auto plan = planChunk (s, n, numChannels);

        // A chain with no character stage running gets a loop of its own, lean enough to keep its state
        // in registers.
        const auto colour = plan.warmRuns || plan.claraRuns || plan.trafoRuns || plan.tubeRuns || plan.gritRuns
                            || plan.fxRuns || plan.gritBendsClip;

        if (numChannels == 2)
            colour ? processChunk<2, true> (channels.data(), n, plan) : processChunk<2, false> (channels.data(), n, plan);
        else
            colour ? processChunk<1, true> (channels.data(), n, plan) : processChunk<1, false> (channels.data(), n, plan);

        // Silence so far clears the gain-reduction memories, so the next sound starts without stale reduction.
        if (! inputNoted)
            clearGainReduction();

        applyFades (channels.data(), numChannels, n, crossfadeNeeded);
        start += n;
    }

    publishMeters (buffer, numChannels, false);
}

ProcessingChain::ChunkPlan ProcessingChain::planChunk (const BlockSettings& s, int n, int numChannels) noexcept
{
    ChunkPlan p;
    p.inGain = inGainRamp.data();
    p.outGain = outGainRamp.data();
    p.hpfCutoff = hpfCutoffRamp.data();
    p.lpfCutoff = lpfCutoffRamp.data();
    p.hpfOn = hpfOnRamp.data();
    p.lpfOn = lpfOnRamp.data();
    p.ceiling = clipCeiling.data();
    p.threshold = levellerThreshold.data();
    p.release = releaseCoeffRamp.data();
    p.warm = warmRamp.data();
    p.clara = claraRamp.data();
    p.trafo = trafoRamp.data();
    p.tube = tubeRamp.data();
    p.grit = gritRamp.data();
    p.fx = fxRamp.data();
    p.mode = modeRamp.data();
    p.safeOn = safeOnRamp.data();
    p.safeCoeff = safeCoeffRamp.data();
    p.link = linkRamp.data();

    p.filtersActive = s.filtersActive;
    p.cutoffsMoving = hpfCutoffRamp.isMoving() || lpfCutoffRamp.isMoving()
                      || endsDiffer (p.hpfCutoff, n, 1.0e-5f) || endsDiffer (p.lpfCutoff, n, 1.0e-5f);

    p.modeMoving = modeRamp.isMoving() || endsDiffer (p.mode, n, 1.0e-6f);
    const auto modeMean = n >= 2 ? (p.mode[0] + p.mode[n - 1]) / 2.0f : p.mode[0];

    p.warmRuns = mayRun (warmRamp, n);
    p.claraRuns = mayRun (claraRamp, n);
    p.trafoRuns = trafoOscillatorsRun (n);
    p.tubeRuns = mayRun (tubeRamp, n);
    p.gritRuns = mayRun (gritRamp, n);
    p.fxRuns = mayRun (fxRamp, n);

    p.kneeStyle = s.kneeStyle;
    p.gritBendsClip = p.kneeStyle != 2 && (gritRamp.movedInLastFill() || p.grit[0] != 0.0f);

    p.firstLink = p.link[0];
    p.linkBranch = numChannels == 2 ? chooseLinkBranch (endsDiffer (p.link, n, 1.0e-6f), p.firstLink) : LinkBranch::linkedOnly;
    p.safeActive = endsDiffer (p.safeOn, n, 1.0e-6f) || p.safeOn[0] > 1.0e-4f;

    if (p.gritRuns)
    {
        p.gritAttack = std::exp (-1.0f / ((2.0f + 2.0f * modeMean) * 0.001f * workSampleRate));
        p.gritRelease = std::exp (-1.0f / ((120.0f + 120.0f * modeMean) * 0.001f * workSampleRate));
    }

    if (p.tubeRuns)
    {
        p.tubeLow = std::pow (10.0f, (tubeCentreDb - tubeHalfWidthDb) / 20.0f);
        p.tubeHigh = std::pow (10.0f, (tubeCentreDb + tubeHalfWidthDb) / 20.0f);
        p.tubeVintageLow = std::pow (10.0f, (tubeCentreDb - 3.0f - tubeHalfWidthDb) / 20.0f);
        p.tubeVintageHigh = std::pow (10.0f, (tubeCentreDb - 3.0f + tubeHalfWidthDb) / 20.0f);
    }

    return p;
}

//==============================================================================
template <int NumChannels, bool Colour>
void ProcessingChain::processChunk (float* const* channels, int numSamples, const ChunkPlan& p) noexcept
{
    static_assert (NumChannels == 1 || NumChannels == 2);

    // The loop works on local copies of the filters, gains and meter minima, which stay in registers; they
    // are handed back after it.
    auto highPass = inputHighPass;
    auto lowPass = inputLowPass;

    const auto cutoffLimit = inputCutoffLimit();

    if (p.filtersActive && ! p.cutoffsMoving)
        setInputCutoffs (highPass, lowPass, p.hpfCutoff[0], p.lpfCutoff[0], cutoffLimit);

    std::array<InlineIIRFilter::Kernel, NumChannels> shelf, peak, low, high;
    std::array<InlineBiquad::Kernel, NumChannels> claraModern, claraVintage, trafo, fxModernHigh, fxModernLow, fxVintageHigh, fxVintageLow;

    for (size_t c = 0; c < NumChannels; ++c)
    {
        if (Colour && p.warmRuns)
        {
            shelf[c] = warmShelf[c].getKernel();
            peak[c] = warmPeak[c].getKernel();
            low[c] = warmLowPass[c].getKernel();
            high[c] = warmHighPass[c].getKernel();
        }

        if (Colour && p.claraRuns)
        {
            claraModern[c] = claraModernPeak[c].getKernel();
            claraVintage[c] = claraVintagePeak[c].getKernel();
        }

        if (Colour && p.trafoRuns)
            trafo[c] = trafoShelf[c].getKernel();

        if (Colour && p.fxRuns)
        {
            fxModernHigh[c] = fxModernHighPass[c].getKernel();
            fxModernLow[c] = fxModernLowPass[c].getKernel();
            fxVintageHigh[c] = fxVintageHighPass[c].getKernel();
            fxVintageLow[c] = fxVintageLowPass[c].getKernel();
        }
    }

    const auto tubeDrive1 = std::max (1.0e-6f, tubeDrive);
    const auto tubeDrive2 = std::max (1.0e-6f, tubeDrive * 1.45f * 1.55f);
    constexpr float gritSaturationLow = 0.56234133f;  // 10^(-5/20): 5 dB under the ceiling
    constexpr float gritSaturationHigh = 1.1220185f;  // 10^(1/20): 1 dB over it

    // The Grit curve is remade only when its ceiling or voice changes (never a negative ceiling: first use).
    GritCurve gritCurve;
    auto gritCurveCeiling = -1.0f;
    auto gritCurveVoice = 0.0f;

    auto linkedClamp = clampLinkedEnv, leftClamp = clampEnvL, rightClamp = clampEnvR;
    auto linkedSafe = safeLinkedEnv, leftSafe = safeEnvL, rightSafe = safeEnvR;
    auto detector = gritDetector;
    auto m = minima;

    for (int i = 0; i < numSamples; ++i)
    {
        std::array<float, NumChannels> x;

        for (int c = 0; c < NumChannels; ++c)
            x[c] = channels[c][i] * p.inGain[i];

        const auto H = p.mode[i];
        const auto pureModern = H <= 1.0e-5f && ! p.modeMoving;
        const auto ceil = p.ceiling[i];

        // Input high-pass, then low-pass; both run on every sample so that their state follows the signal.
        if (p.filtersActive)
        {
            if (p.cutoffsMoving)
                setInputCutoffs (highPass, lowPass, p.hpfCutoff[i], p.lpfCutoff[i], cutoffLimit);

            const auto highPassMix = p.hpfOn[i];
            const auto lowPassMix = p.lpfOn[i];

            for (int c = 0; c < NumChannels; ++c)
            {
                x[c] = x[c] + highPassMix * (highPass.processSample (static_cast<size_t> (c), x[c]) - x[c]);
                x[c] = x[c] + lowPassMix * (lowPass.processSample (static_cast<size_t> (c), x[c]) - x[c]);
            }
        }

        if (Colour && p.warmRuns && p.warm[i] > stageOnMix)
        {
            const auto w = p.warm[i];

            for (size_t c = 0; c < NumChannels; ++c)
            {
                const auto u = high[c].processSample (x[c]);
                const auto v = low[c].processSample (peak[c].processSample (shelf[c].processSample (x[c])));
                x[c] = x[c] + w * (u + H * (v - u) - x[c]);
            }
        }

        if (Colour && p.claraRuns && p.clara[i] > stageOnMix)
        {
            const auto mix = p.clara[i];

            for (size_t c = 0; c < NumChannels; ++c)
            {
                auto a = claraModern[c].processSample (x[c]);
                const auto b = claraVintage[c].processSample (x[c]);

                if (! pureModern)
                    a = a + H * (b - a);

                x[c] = x[c] + mix * (a - x[c]);
            }
        }

        if (Colour && p.trafoRuns)
        {
            const auto l1 = trafoLfoA.processSample (0.0f);
            const auto l2 = trafoLfoB.processSample (0.0f);
            const auto t = p.trafo[i];

            for (size_t c = 0; c < NumChannels; ++c)
            {
                const auto y0 = trafo[c].processSample (x[c]);

                if (t > stageOnMix)
                {
                    const auto F = y0 * (1.0f + 0.02f * l1);
                    auto y = F + 0.4f * (DspShapers::tanh ((1.3f + 0.1f * l2) * F) - F);

                    if (! pureModern)
                    {
                        const auto G = y0 * (1.0f + 0.04f * l1);
                        const auto d = std::max (1.0e-6f, (1.3f + 0.2f * l2) * 1.35f * 1.55f);
                        y = y + H * (G + 0.75f * (rationalTanh (d * G) / d - G) - y);
                    }

                    x[c] = x[c] + t * (y - x[c]);
                }
            }
        }

        if (Colour && p.tubeRuns && p.tube[i] > stageOnMix)
        {
            const auto b = p.tube[i];

            for (int c = 0; c < NumChannels; ++c)
            {
                const auto in = x[c];
                const auto a = std::abs (in);
                const auto k1 = 0.8f * b * levelWindow (a, p.tubeLow, p.tubeHigh);
                const auto xm = k1 > 1.0e-4f ? in + k1 * (DspShapers::tanh (tubeDrive1 * in) / tubeDrive1 * tubeMakeup - in) : in;

                if (pureModern)
                {
                    x[c] = xm;
                    continue;
                }

                const auto k2 = b * levelWindow (a, p.tubeVintageLow, p.tubeVintageHigh);
                const auto xv = k2 > 1.0e-4f ? in + k2 * (rationalTanh (tubeDrive2 * in) / tubeDrive2 * tubeMakeup - in) : in;
                x[c] = xm + H * (xv - xm);
            }
        }

        const auto g = p.grit[i];

        if (Colour && p.gritRuns && g > stageOnMix)
        {
            std::array<float, NumChannels> y;

            for (int c = 0; c < NumChannels; ++c)
            {
                auto x1 = x[c];

                if (H > 0.001f)
                {
                    const auto q = std::abs (x[c] / std::max (ceil, 1.0e-6f));
                    x1 = x[c] * (1.0f + (1.0f - q * q) * 0.15f * H * (1.0f - smoothstep ((q - 0.55f) / 0.43f)));
                }

                const auto D = 1.45f + 0.45f * H;
                const auto B = 0.045f + 0.04f * H;
                y[c] = x1 + (0.55f + 0.17f * H) * ((rationalTanh (D * (B + x1)) - rationalTanh (D * B)) / std::max (D, 0.25f) - x1);
            }

            float level;

            if constexpr (NumChannels == 2)
                level = 0.15f * std::abs ((y[0] + y[1]) / 2.0f) + 0.85f * std::max (std::abs (y[0]), std::abs (y[1]));
            else
                level = std::abs (y[0]);

            if (ceil != gritCurveCeiling || H != gritCurveVoice)
            {
                gritCurve = GritCurve::make (ceil, H);
                gritCurveCeiling = ceil;
                gritCurveVoice = H;
            }

            const auto G = computeLimiterGain (detector, level, gritCurve, p.gritAttack, p.gritRelease);
            const auto gain = std::clamp (1.0f + (0.65f + 0.15f * H) * (G - 1.0f), 1.0e-6f, 1.0f);
            const auto lo = ceil * gritSaturationLow;
            const auto hi = ceil * gritSaturationHigh;
            const auto k = 1.65f + 0.5f * H;

            for (int c = 0; c < NumChannels; ++c)
            {
                const auto z = y[c] * gain;
                const auto w = smoothstep ((std::abs (z) - lo) / std::max (hi - lo, 1.0e-9f));
                const auto z2 = z + w * (0.48f + 0.17f * H) * (rationalTanh (k * z) / k - z);
                x[c] = x[c] + g * (z2 - x[c]);
            }

            m.grit = std::min (m.grit, std::clamp (1.0f + g * (gain - 1.0f), 1.0e-6f, 1.0f));
        }

        // Clamp: the leveller holds peaks at the threshold, the clipper catches what passes it.
        {
            const auto clip = [&p, ceil, g] (float v) noexcept
            {
                float c;

                if (p.kneeStyle == 0)
                    c = std::clamp (v, -ceil, ceil);
                else
                    c = softClipWithKnee (v, ceil, p.kneeStyle == 1 ? 0.08f : 0.18f);

                if (Colour && p.gritBendsClip)
                    c = c + g * (softClipWithKnee (v, ceil, 0.18f) - c);

                return c;
            };

            const auto threshold = p.threshold[i];
            const auto r = p.release[i];
            const auto before = x;
            std::array<float, 2> effective;

            // Where the clip starts to bend the sample: the ceiling, or the start of the widest knee in use.
            const auto widestKnee = (Colour && p.gritBendsClip) || p.kneeStyle == 2 ? 0.18f : 0.08f;
            const auto clipStart = p.kneeStyle == 0 && ! (Colour && p.gritBendsClip) ? ceil : (1.0f - widestKnee) * ceil;
            const auto passLevel = std::min (threshold, clipStart);

            if constexpr (NumChannels == 2)
            {
                levelStereoPair (x[0], x[1], linkedClamp, leftClamp, rightClamp, p.linkBranch,
                                 p.linkBranch == LinkBranch::moving ? p.link[i] : p.firstLink,
                                 threshold, passLevel, r, clip, effective[0], effective[1]);
            }
            else if (linkedClamp == 1.0 && std::abs (x[0]) <= passLevel)
            {
                effective[0] = 1.0f;
            }
            else
            {
                followEnvelope (linkedClamp, std::abs (x[0]), threshold, r);
                x[0] = clip (applyGain (x[0], linkedClamp));
                effective[0] = static_cast<float> (linkedClamp);
            }

            // A sample the stage left alone has a ratio of 1, which cannot lower the minimum.
            for (size_t c = 0; c < NumChannels; ++c)
            {
                m.clamp[c] = std::min (m.clamp[c], effective[c]);

                if (x[c] != before[c])
                    m.clamp[c] = std::min (m.clamp[c], gainRatio (before[c], x[c]));
            }
        }

        if (Colour && p.fxRuns && p.fx[i] > stageOnMix)
        {
            const auto f = p.fx[i];

            for (size_t c = 0; c < NumChannels; ++c)
            {
                auto a = fxModernLow[c].processSample (fxModernHigh[c].processSample (x[c]));
                const auto b = fxVintageLow[c].processSample (fxVintageHigh[c].processSample (x[c]));

                if (! pureModern)
                    a = a + H * (b + 0.35f * (rationalTanh (1.8f * b) / 1.8f - b) - a);

                x[c] = x[c] + f * (a - x[c]);
            }
        }

        for (int c = 0; c < NumChannels; ++c)
            x[c] = x[c] * p.outGain[i];

        if (p.safeActive && p.safeOn[i] > 1.0e-4f)
        {
            const auto s = p.safeOn[i];
            const auto r = p.safeCoeff[i];
            const auto clip = [] (float v) noexcept { return std::clamp (v, -safeLimiterCeiling, safeLimiterCeiling); };
            auto limited = x;
            std::array<float, 2> unused;

            if constexpr (NumChannels == 2)
            {
                levelStereoPair (limited[0], limited[1], linkedSafe, leftSafe, rightSafe, p.linkBranch,
                                 p.linkBranch == LinkBranch::moving ? p.link[i] : p.firstLink,
                                 safeLimiterThreshold, safeLimiterThreshold, r, clip, unused[0], unused[1]);
            }
            else if (! (leftSafe == 1.0 && std::abs (x[0]) <= safeLimiterThreshold))
            {
                followEnvelope (leftSafe, std::abs (x[0]), safeLimiterThreshold, r);
                limited[0] = clip (applyGain (x[0], leftSafe));
            }

            for (size_t c = 0; c < NumChannels; ++c)
            {
                const auto before = x[c];
                x[c] = x[c] + s * (limited[c] - x[c]);

                if (x[c] != before)
                    m.safe[c] = std::min (m.safe[c], gainRatio (before, x[c]));
            }
        }

        for (int c = 0; c < NumChannels; ++c)
            channels[c][i] = x[c];
    }

    inputHighPass = highPass;
    inputLowPass = lowPass;

    for (size_t c = 0; c < NumChannels; ++c)
    {
        if (Colour && p.warmRuns)
        {
            warmShelf[c].keepState (shelf[c]);
            warmPeak[c].keepState (peak[c]);
            warmLowPass[c].keepState (low[c]);
            warmHighPass[c].keepState (high[c]);
        }

        if (Colour && p.claraRuns)
        {
            claraModernPeak[c].keepState (claraModern[c]);
            claraVintagePeak[c].keepState (claraVintage[c]);
        }

        if (Colour && p.trafoRuns)
            trafoShelf[c].keepState (trafo[c]);

        if (Colour && p.fxRuns)
        {
            fxModernHighPass[c].keepState (fxModernHigh[c]);
            fxModernLowPass[c].keepState (fxModernLow[c]);
            fxVintageHighPass[c].keepState (fxVintageHigh[c]);
            fxVintageLowPass[c].keepState (fxVintageLow[c]);
        }
    }

    clampLinkedEnv = linkedClamp;
    clampEnvL = leftClamp;
    clampEnvR = rightClamp;
    safeLinkedEnv = linkedSafe;
    safeEnvL = leftSafe;
    safeEnvR = rightSafe;
    gritDetector = detector;
    minima = m;
}

template void ProcessingChain::processChunk<1, false> (float* const*, int, const ChunkPlan&) noexcept;
template void ProcessingChain::processChunk<1, true> (float* const*, int, const ChunkPlan&) noexcept;
template void ProcessingChain::processChunk<2, false> (float* const*, int, const ChunkPlan&) noexcept;
template void ProcessingChain::processChunk<2, true> (float* const*, int, const ChunkPlan&) noexcept;

void ProcessingChain::applyFades (float* const* channels, int numChannels, int numSamples, bool crossfadeNeeded) noexcept
{
    const auto* fade = resetFadeRamp.data();
    const auto fadeActive = endsDiffer (fade, numSamples, 1.0e-6f) || fade[0] < 0.9999f;

    if (! crossfadeNeeded && ! fadeActive)
        return;

    const auto* wet = wetRamp.data();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* out = channels[c];
        const auto* dry = dryBuffer.getReadPointer (c);
        const auto held = c == 0 ? heldOutputL : heldOutputR;

        for (int i = 0; i < numSamples; ++i)
        {
            auto y = out[i];

            if (crossfadeNeeded)
                y = dry[i] + (y - dry[i]) * wet[i];

            if (fadeActive)
                y = held + (y - held) * fade[i];

            out[i] = y;
        }
    }
}

void ProcessingChain::publishMeters (const juce::AudioBuffer<float>& buffer, int numChannels, bool fullyBypassed) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto stereo = numChannels == 2;

    if (! fullyBypassed)
    {
        const auto limit = [] (float gain) { return std::clamp (gain, 1.0e-6f, 1.0f); };
        const auto decibels = [&limit] (float gain) { return juce::Decibels::gainToDecibels (limit (gain), -120.0f); };

        const auto safeL = minima.safe[0], safeR = stereo ? minima.safe[1] : minima.safe[0];
        const auto clampL = minima.clamp[0], clampR = stereo ? minima.clamp[1] : minima.clamp[0];
        const auto grit = minima.grit;

        const std::array<float, 8> entries { decibels (safeL), decibels (safeR), decibels (grit), decibels (grit),
                                             decibels (clampL), decibels (clampR),
                                             decibels (limit (clampL) * (limit (safeL) * limit (grit))),
                                             decibels (limit (clampR) * (limit (grit) * limit (safeR))) };

        for (size_t e = 0; e < entries.size(); ++e)
            shared.stageGainDb[e].store (entries[e], std::memory_order_relaxed);
    }

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (stereo ? 1 : 0);

    lastOutputL = left[numSamples - 1];
    lastOutputR = right[numSamples - 1];

    const auto peakL = juce::Decibels::gainToDecibels (SampleGuards::measurePeak (left, numSamples), -100.0f);
    const auto peakR = stereo ? juce::Decibels::gainToDecibels (SampleGuards::measurePeak (right, numSamples), -100.0f) : peakL;

    shared.outputPeakDb[0].exchange (peakL);
    shared.outputPeakDb[1].exchange (peakR);
    shared.meterBlockCounter.fetch_add (1);
}
