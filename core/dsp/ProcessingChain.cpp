#include "dsp/ProcessingChain.h"

#include "dsp/DspShapers.h"
#include "dsp/SampleGuards.h"
#include "plugin/ParameterLayout.h"

namespace
{
    using ChainConstants::silenceLevel;
    using ChainConstants::stageOnMix;

    constexpr int minimumRampCapacity = 32768;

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

    // Whether a ramp's buffer holds 0 throughout the chunk.
    bool restsAtZero (const LinearRamp& ramp) noexcept
    {
        return ! ramp.movedInLastFill() && ramp.data()[0] == 0.0f;
    }
}

//==============================================================================
ProcessingChain::ProcessingChain (const Connections& connections) : shared (connections)
{
}

void ProcessingChain::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock, int numOutputChannels)
{
    const auto fs = sampleRate;
    workSampleRate = static_cast<float> (std::max (1.0, fs));
    ramps.setLengths (fs);

    // The first block starts from the current values, without any ramp.
    const auto s = BlockSettings::read (shared.rawParameterValues, shared.clipShapeOne, shared.inputFilterBypass);
    const auto limit = inputCutoffLimit();
    const auto clampCutoff = [limit] (float hz) { return juce::jlimit (std::min (10.0f, limit), limit, hz); };
    const auto preparedHighPassHz = clampCutoff (std::max (FilterRange::minimumHz, s.highPassHz));
    const auto preparedLowPassHz = clampCutoff (s.lowPassOn ? s.lowPassHz : FilterRange::maximumHz);

    forEachLevelAndStageRamp (s, [] (LinearRamp& ramp, float value) { ramp.jumpTo (value); });
    ramps.hpfCutoffRamp.jumpTo (preparedHighPassHz);
    ramps.lpfCutoffRamp.jumpTo (preparedLowPassHz);
    ramps.hpfOnRamp.jumpTo (switchValue (s.highPassOn));
    ramps.lpfOnRamp.jumpTo (switchValue (s.lowPassOn));
    ramps.releaseCoeffRamp.jumpTo (DspShapers::releaseCoefficient (s.releaseMs, workSampleRate));
    ramps.wetRamp.jumpTo (switchValue (! s.bypass));
    ramps.safeOnRamp.jumpTo (switchValue (s.limiterMode != 0));
    ramps.safeCoeffRamp.jumpTo (safeCoefficient (s.limiterMode, workSampleRate));
    ramps.linkRamp.jumpTo (switchValue (s.linkMode != 0));

    // A stage already on is not "switched on" by the first block.
    warmWasOn = s.warm;
    claraWasOn = s.clara;
    trafoWasOn = s.trafo;
    tubeWasOn = s.tube;
    gritWasOn = s.grit;
    fxWasOn = s.fx;
    inputFiltersRunning = true;
    startingFresh = true;

    preparedBlockSize = std::max (minimumRampCapacity, maximumExpectedSamplesPerBlock);
    dryBuffer.setSize (2, preparedBlockSize, false, false, true);
    ramps.allocateParameterRamps (preparedBlockSize);

    const auto designedChannels = juce::jlimit (1, 2, numOutputChannels);
    inputFilters.prepare (fs, limit, preparedHighPassHz, preparedLowPassHz);
    warm.prepare (fs, designedChannels);
    clara.prepare (fs, designedChannels);
    trafo.prepare (fs, designedChannels);
    tube.prepare (fs, designedChannels);
    grit.prepare (fs, designedChannels);
    clamp.prepare (fs, s.kneeStyle, ramps.rampCapacity);
    fx.prepare (fs, designedChannels);
    safeLimiter.prepare (fs, designedChannels);

    safeCoeffMode = s.limiterMode;
    safeCoeffSampleRate = static_cast<float> (fs);
    lastLinkMode = s.linkMode;
}

void ProcessingChain::resetDspState() noexcept
{
    forEachStage ([] (auto& stage) { stage.reset(); });
    startingFresh = true;
}

void ProcessingChain::clearGainReduction() noexcept
{
    clamp.reset();
    safeLimiter.reset();
    grit.reset();
}

bool ProcessingChain::clearingGainReductionIsInaudible (const float* const* channels, int numChannels, int numSamples) const noexcept
{
    // The memories in use: the linked one, the per-channel ones or both, as the link stands (a mono safe
    // limiter runs on its left one).
    const auto stereo = numChannels == 2;
    const auto branch = stereo ? LinkedLeveller::chooseBranch (ramps.linkRamp.isMoving(), ramps.linkRamp.getCurrent())
                               : LinkBranch::linkedOnly;
    const auto inUse = [branch] (double linked, double left, double right)
    {
        switch (branch)
        {
            case LinkBranch::linkedOnly: return linked;
            case LinkBranch::ownOnly:    return std::min (left, right);
            case LinkBranch::mixed:
            case LinkBranch::moving:     break;
        }

        return std::min ({ linked, left, right });
    };

    const auto clampGain = inUse (clamp.clampLinkedEnv, clamp.clampEnvL, clamp.clampEnvR);
    const auto safeGain = stereo ? inUse (safeLimiter.safeLinkedEnv, safeLimiter.safeEnvL, safeLimiter.safeEnvR)
                                 : safeLimiter.safeEnvL;
    // Grit's detector rests while the stage is off, and starts afresh when it comes back on.
    const auto gritOn = ramps.gritRamp.isMoving() || ramps.gritRamp.getCurrent() > stageOnMix;
    const auto gritGain = gritOn ? std::min (grit.getDetector().gain, 1.0) : 1.0;
    const auto heldGain = clampGain * safeGain * gritGain;

    if (heldGain >= 1.0)
        return true;

    // Letting go of the gains raises what is still ringing in the chain by 1 / heldGain at most.
    float outputPeak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
        outputPeak = std::max (outputPeak, SampleGuards::measurePeak (channels[c], numSamples));

    return static_cast<double> (outputPeak) * (1.0 / std::max (heldGain, 1.0e-9) - 1.0) <= ChainConstants::inaudibleStep;
}

//==============================================================================
void ProcessingChain::updateLinkAndLimiterModes (const BlockSettings& s, int numChannels) noexcept
{
    ramps.safeOnRamp.setTarget (switchValue (s.limiterMode != 0));
    ramps.linkRamp.setTarget (switchValue (s.linkMode != 0));

    if (s.linkMode != lastLinkMode)
    {
        // Mono only ever moves the linked Clamp gain and the left safe gain: nothing to hand over.
        if (numChannels == 2)
        {
            clamp.linkModeChanged (s.linkMode != 0);
            safeLimiter.linkModeChanged (s.linkMode != 0);
        }

        lastLinkMode = s.linkMode;
    }

    if (s.limiterMode != safeCoeffMode || std::abs (workSampleRate - safeCoeffSampleRate) > 0.5f)
    {
        ramps.safeCoeffRamp.setTarget (safeCoefficient (s.limiterMode, workSampleRate));
        safeCoeffMode = s.limiterMode;
        safeCoeffSampleRate = workSampleRate;
    }
}

void ProcessingChain::updateStageSwitches (const BlockSettings& s) noexcept
{
    // A stage switched on while it rests starts from silence. One switched on again while its mix is still
    // coming down never stopped: its state, and the tail it is ringing out, stay.
    const auto update = [] (bool on, bool& wasOn, const LinearRamp& ramp, auto& stage)
    {
        if (on && ! wasOn && ramp.getCurrent() <= ChainConstants::stageRestMix)
            stage.switchedOn();

        wasOn = on;
    };

    update (s.warm, warmWasOn, ramps.warmRamp, warm);
    update (s.clara, claraWasOn, ramps.claraRamp, clara);
    update (s.trafo, trafoWasOn, ramps.trafoRamp, trafo);
    update (s.tube, tubeWasOn, ramps.tubeRamp, tube);
    update (s.grit, gritWasOn, ramps.gritRamp, grit);
    update (s.fx, fxWasOn, ramps.fxRamp, fx);
}

template <typename Apply>
void ProcessingChain::forEachLevelAndStageRamp (const BlockSettings& s, Apply&& apply) noexcept
{
    apply (ramps.inGainRamp, gainOf (s.inGainDb));
    apply (ramps.outGainRamp, gainOf (s.outGainDb));
    apply (ramps.ceilingGainRamp, gainOf (s.clampCeilDb));
    apply (ramps.warmRamp, switchValue (s.warm));
    apply (ramps.claraRamp, switchValue (s.clara));
    apply (ramps.trafoRamp, switchValue (s.trafo));
    apply (ramps.tubeRamp, switchValue (s.tube));
    apply (ramps.gritRamp, switchValue (s.grit));
    apply (ramps.fxRamp, switchValue (s.fx));
    apply (ramps.modeRamp, switchValue (s.mode != 0));
}

void ProcessingChain::setBlockTargets (const BlockSettings& s) noexcept
{
    forEachLevelAndStageRamp (s, [] (LinearRamp& ramp, float value) { ramp.setTarget (value); });

    // A filter that is off keeps its cut-off, so that it fades in from where it was.
    if (s.highPassOn)
        ramps.hpfCutoffRamp.setTarget (inputFilters.clampInputCutoff (s.highPassHz));

    if (s.lowPassOn)
        ramps.lpfCutoffRamp.setTarget (inputFilters.clampInputCutoff (s.lowPassHz));

    ramps.hpfOnRamp.setTarget (switchValue (s.filtersActive && s.highPassOn));
    ramps.lpfOnRamp.setTarget (switchValue (s.filtersActive && s.lowPassOn));
    ramps.releaseCoeffRamp.setTarget (DspShapers::releaseCoefficient (s.releaseMs, workSampleRate));
    clamp.setKneeStyle (s.kneeStyle);
}

//==============================================================================
void ProcessingChain::processBlock (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept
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
            inputPeak = std::max (inputPeak, SampleGuards::sanitiseAndMeasurePeak (buffer.getWritePointer (c), numSamples,
                                                                                   ChainConstants::absurdSampleLevel));

    const auto s = BlockSettings::read (shared.rawParameterValues, shared.clipShapeOne, shared.inputFilterBypass);

    auto& wetRamp = ramps.wetRamp;

    // A track rendered with the host's bypass on is exactly dry from its first sample.
    if (startingFresh && hostBypassed)
        wetRamp.jumpTo (0.0f);

    startingFresh = false;
    wetRamp.setTarget (switchValue (! (s.bypass || hostBypassed)));
    auto crossfadeNeeded = wetRamp.isMoving() || wetRamp.getCurrent() < 0.9999f || wetRamp.getTarget() < 0.9999f;

    if (crossfadeNeeded && (numSamples > preparedBlockSize || numSamples > dryBuffer.getNumSamples()))
    {
        wetRamp.jumpTo (wetRamp.getTarget());
        crossfadeNeeded = false;
    }

    const auto fullyBypassed = ! wetRamp.isMoving() && wetRamp.getCurrent() <= 1.0e-4f;

    updateLinkAndLimiterModes (s, numChannels);
    updateStageSwitches (s);
    setBlockTargets (s);
    trafo.advanceDrift (numSamples, workSampleRate);

    if (fullyBypassed)
    {
        runBypassedBlock (buffer, numChannels, inputWasClear, s.filtersActive);
        publishMeters (buffer, numChannels, true);
        return;
    }

    minima = {};
    auto inputNoted = false;

    for (int start = 0; start < numSamples;)
    {
        const auto n = std::min (ramps.rampCapacity, numSamples - start);
        std::array<float*, 2> channels { buffer.getWritePointer (0, start), buffer.getWritePointer (numChannels - 1, start) };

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
        runChunk (channels.data(), numChannels, n, s.filtersActive);

        // After the input stopped, the stages before the level stages still ring (filters, FX): the gains
        // recover at their own release while they do. Once letting go of what is left of the reduction can no
        // longer be heard, the memories are cleared, so that the next sound starts as in a fresh chain.
        if (! inputNoted && clearingGainReductionIsInaudible (channels.data(), numChannels, n))
            clearGainReduction();

        if (crossfadeNeeded)
            applyBypassFade (channels.data(), numChannels, n);
        start += n;
    }

    publishMeters (buffer, numChannels, false);
}

void ProcessingChain::runBypassedBlock (const juce::AudioBuffer<float>& buffer, int numChannels, bool inputWasClear,
                                        bool filtersActive) noexcept
{
    // The audio stays untouched. The chain runs on a copy of it, as if it were heard, so that every stateful
    // stage that is on follows the signal and the bypass ends without a click; the copy is then dropped.
    const auto numSamples = buffer.getNumSamples();

    for (int start = 0; start < numSamples;)
    {
        const auto n = std::min (ramps.rampCapacity, numSamples - start);
        std::array<float*, 2> scratch { dryBuffer.getWritePointer (0), dryBuffer.getWritePointer (numChannels - 1) };

        for (int c = 0; c < numChannels; ++c)
        {
            if (inputWasClear)
                juce::FloatVectorOperations::clear (scratch[static_cast<size_t> (c)], n);
            else
                juce::FloatVectorOperations::copy (scratch[static_cast<size_t> (c)], buffer.getReadPointer (c, start), n);
        }

        runChunk (scratch.data(), numChannels, n, filtersActive);

        for (int c = 0; c < numChannels; ++c)
            if (! SampleGuards::isFinite (SampleGuards::measurePeak (scratch[static_cast<size_t> (c)], n)))
                resetDspState();

        start += n;
    }

    for (auto& entry : shared.stageGainDb)
        entry.store (0.0f, std::memory_order_relaxed);

    forEachStage ([] (auto& stage) { stage.bypassed(); });
}

ChunkContext ProcessingChain::planChunk (int n, int numChannels, bool filtersActive, ChunkPlan& plan) noexcept
{
    ChunkContext c;
    c.numSamples = n;
    c.sampleRate = workSampleRate;
    c.inGain = ramps.inGainRamp.data();
    c.outGain = ramps.outGainRamp.data();
    c.hpfCutoff = ramps.hpfCutoffRamp.data();
    c.lpfCutoff = ramps.lpfCutoffRamp.data();
    c.hpfOn = ramps.hpfOnRamp.data();
    c.lpfOn = ramps.lpfOnRamp.data();
    c.ceiling = ramps.clipCeiling.data();
    c.threshold = ramps.levellerThreshold.data();
    c.release = ramps.releaseCoeffRamp.data();
    c.warm = ramps.warmRamp.data();
    c.clara = ramps.claraRamp.data();
    c.trafo = ramps.trafoRamp.data();
    c.tube = ramps.tubeRamp.data();
    c.grit = ramps.gritRamp.data();
    c.fx = ramps.fxRamp.data();
    c.mode = ramps.modeRamp.data();
    c.safeOn = ramps.safeOnRamp.data();
    c.safeCoeff = ramps.safeCoeffRamp.data();
    c.link = ramps.linkRamp.data();

    c.modeMoving = ramps.modeRamp.isMoving() || endsDiffer (c.mode, n, 1.0e-6f);
    c.modeMean = n >= 2 ? (c.mode[0] + c.mode[n - 1]) / 2.0f : c.mode[0];
    c.pureModern = ! c.modeMoving && c.mode[0] <= 1.0e-5f;
    c.firstLink = c.link[0];
    c.linkBranch = numChannels == 2 ? LinkedLeveller::chooseBranch (endsDiffer (c.link, n, 1.0e-6f), c.firstLink)
                                    : LinkBranch::linkedOnly;

    // The expert switch stops the input filters once both have faded out.
    plan.filtersRun = filtersActive || ! restsAtZero (ramps.hpfOnRamp) || ! restsAtZero (ramps.lpfOnRamp);

    if (! plan.filtersRun && inputFiltersRunning)
        inputFilters.switchedOff();

    inputFiltersRunning = plan.filtersRun;
    plan.cutoffsMoving = ramps.hpfCutoffRamp.isMoving() || ramps.lpfCutoffRamp.isMoving()
                         || endsDiffer (c.hpfCutoff, n, 1.0e-5f) || endsDiffer (c.lpfCutoff, n, 1.0e-5f);

    plan.warmRuns = mayRun (ramps.warmRamp, n);
    plan.claraRuns = mayRun (ramps.claraRamp, n);
    plan.trafoRuns = trafo.oscillatorsRun (ramps.trafoRamp, n, workSampleRate);
    plan.tubeRuns = mayRun (ramps.tubeRamp, n);
    plan.gritRuns = mayRun (ramps.gritRamp, n);
    plan.fxRuns = mayRun (ramps.fxRamp, n);
    plan.kneeBlending = clamp.fillKneeWeights (n);
    // The widest knee already is the curve Grit bends towards.
    plan.gritBendsClip = (plan.kneeBlending || clamp.getKneeStyle() != 2)
                         && (ramps.gritRamp.movedInLastFill() || c.grit[0] != 0.0f);
    plan.safeActive = endsDiffer (c.safeOn, n, 1.0e-6f) || c.safeOn[0] > 1.0e-4f;
    plan.outGainMoving = ramps.outGainRamp.movedInLastFill();
    return c;
}

void ProcessingChain::runChunk (float* const* channels, int numChannels, int n, bool filtersActive) noexcept
{
    ramps.fillParameterRamps (n);
    ChunkPlan plan;
    const auto context = planChunk (n, numChannels, filtersActive, plan);

    if (numChannels == 2)
        processChunk<2> (channels, context, plan);
    else
        processChunk<1> (channels, context, plan);

    // Its on-ramp settled at 0: the limiter lets go of the gain it held.
    if (restsAtZero (ramps.safeOnRamp))
        safeLimiter.switchedOff();
}

template <int NumChannels>
void ProcessingChain::processChunk (float* const* channels, const ChunkContext& c, const ChunkPlan& plan) noexcept
{
    inputFilters.process<NumChannels> (channels, c, plan.filtersRun, plan.cutoffsMoving);

    if (plan.warmRuns)
        warm.process<NumChannels> (channels, c);

    if (plan.claraRuns)
        clara.process<NumChannels> (channels, c);

    if (plan.trafoRuns)
        trafo.process<NumChannels> (channels, c);

    if (plan.tubeRuns)
        tube.process<NumChannels> (channels, c);

    if (plan.gritRuns)
        grit.process<NumChannels> (channels, c, minima);

    clamp.process<NumChannels> (channels, c, plan.gritBendsClip, plan.kneeBlending, minima);

    if (plan.fxRuns)
        fx.process<NumChannels> (channels, c);

    safeLimiter.process<NumChannels> (channels, c, plan.safeActive, plan.outGainMoving, minima);
}

void ProcessingChain::applyBypassFade (float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto* wet = ramps.wetRamp.data();

    for (int c = 0; c < numChannels; ++c)
    {
        auto* out = channels[c];
        const auto* dry = dryBuffer.getReadPointer (c);

        for (int i = 0; i < numSamples; ++i)
            out[i] = dry[i] + (out[i] - dry[i]) * wet[i];
    }
}

void ProcessingChain::publishMeters (juce::AudioBuffer<float>& buffer, int numChannels, bool fullyBypassed) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto stereo = numChannels == 2;
    auto peakL = SampleGuards::measurePeak (buffer.getReadPointer (0), numSamples);
    auto peakR = stereo ? SampleGuards::measurePeak (buffer.getReadPointer (1), numSamples) : peakL;

    // Second line of defence: a block that came out non-finite is replaced by silence and the chain starts
    // again from a clean state, so one bad block never becomes a stream of them.
    if (! SampleGuards::isFinite (peakL) || ! SampleGuards::isFinite (peakR))
    {
        for (int c = 0; c < numChannels; ++c)
            buffer.clear (c, 0, numSamples);

        resetDspState();
        minima = {};
        peakL = peakR = 0.0f;
    }

    if (! fullyBypassed)
    {
        const auto limit = [] (float gain) { return std::clamp (gain, 1.0e-6f, 1.0f); };
        const auto decibels = [&limit] (float gain) { return juce::Decibels::gainToDecibels (limit (gain), -120.0f); };

        const auto safeL = minima.safe[0], safeR = stereo ? minima.safe[1] : minima.safe[0];
        const auto clampL = minima.clamp[0], clampR = stereo ? minima.clamp[1] : minima.clamp[0];
        const auto gritGain = minima.grit;

        const std::array<float, 8> entries { decibels (safeL), decibels (safeR), decibels (gritGain), decibels (gritGain),
                                             decibels (clampL), decibels (clampR),
                                             decibels (limit (clampL) * (limit (safeL) * limit (gritGain))),
                                             decibels (limit (clampR) * (limit (gritGain) * limit (safeR))) };

        for (size_t e = 0; e < entries.size(); ++e)
            shared.stageGainDb[e].store (entries[e], std::memory_order_relaxed);
    }

    const auto decibelsL = juce::Decibels::gainToDecibels (peakL, -100.0f);
    shared.outputPeakDb[0].exchange (decibelsL);
    shared.outputPeakDb[1].exchange (stereo ? juce::Decibels::gainToDecibels (peakR, -100.0f) : decibelsL);
    shared.meterBlockCounter.fetch_add (1);
}
