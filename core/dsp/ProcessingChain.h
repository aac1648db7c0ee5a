#pragma once

#include "dsp/DspShapers.h"
#include "dsp/InlineBiquad.h"
#include "dsp/InlineIIRFilter.h"
#include "plugin/ParameterIds.h"
#include "dsp/ParameterRamp.h"
#include "dsp/TptStateVariableFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// Gains computed once when the module loads.
extern const float clipCeilingTrim;        // -0.001 dB: the clip ceiling (and the Grit reference) under the Clamp setting
extern const float levellerThresholdTrim;  // -0.05 dB: where the Clamp leveller starts
extern const float safeLimiterThreshold;   // -0.01 dB
extern const float safeLimiterCeiling;     // -0.003 dB: the safe limiter's output clip

// The processor's signal chain: input gain and filters, the five character stages, the Clamp leveller and
// clipper, FX, output gain and the safe limiter, with the bypass cross-fade, the fade after a state reset and
// the meter values. All of its memory is obtained in prepareToPlay; processBlock allocates nothing, takes no
// lock shared with other threads and does no I/O.
class ProcessingChain
{
public:
    using RawParameterValues = std::array<std::atomic<float>*, static_cast<size_t> (RawParameter::count)>;

    // What the chain shares with the processor: the parameter values and expert settings it reads, the
    // reset request it takes and the meter values it publishes.
    struct Connections
    {
        const RawParameterValues& rawParameterValues;
        const std::atomic<int>& clipShapeOne;
        const std::atomic<int>& inputFilterBypass;
        std::atomic<bool>& dspResetRequested;
        std::array<std::atomic<float>, 2>& outputPeakDb;
        std::atomic<juce::int32>& meterBlockCounter;
        std::array<std::atomic<float>, 8>& stageGainDb;
    };

    explicit ProcessingChain (const Connections& connections);

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock, int numOutputChannels);
    void resetDspState() noexcept;
    void processBlock (juce::AudioBuffer<float>& buffer) noexcept;

    //==============================================================================
    // Read-only views of the chain's memory.
    bool isPrepared() const noexcept { return rampCapacity > 0; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    int getRampCapacity() const noexcept { return rampCapacity; }
    double getClampLinkedEnv() const noexcept { return clampLinkedEnv; }
    double getClampEnvL() const noexcept { return clampEnvL; }
    double getClampEnvR() const noexcept { return clampEnvR; }
    double getSafeLinkedEnv() const noexcept { return safeLinkedEnv; }
    double getSafeEnvL() const noexcept { return safeEnvL; }
    double getSafeEnvR() const noexcept { return safeEnvR; }
    double getGritLevel() const noexcept { return gritDetector.level; }
    double getGritGain() const noexcept { return gritDetector.gain; }
    float getDriftValue() const noexcept { return driftValue; }
    float getCeilingGain() const noexcept { return ceilingGainRamp.getCurrent(); }
    float getReleaseCoefficient() const noexcept { return releaseCoeffRamp.getCurrent(); }
    float getSafeCoefficient() const noexcept { return safeCoeffRamp.getCurrent(); }

private:
    struct BlockSettings;
    struct ChunkPlan;

    void readBlockSettings (BlockSettings&) const noexcept;
    void takeResetRequest (int numChannels) noexcept;
    void updateLinkAndLimiterModes (const BlockSettings&, int numChannels) noexcept;
    void setBlockTargets (const BlockSettings&) noexcept;
    // The gains, the ceiling, the six stage switches and the mode: the same values at preparation and per block.
    template <typename Apply>
    void forEachLevelAndStageRamp (const BlockSettings&, Apply&&) noexcept;
    void carryOutPendingResets (bool silent, int numChannels) noexcept;
    void advanceDrift (int numSamples) noexcept;
    void clearGainReduction() noexcept;

    void allocateParameterRamps (int numSamples);
    void fillParameterRamps (int numSamples) noexcept;
    ChunkPlan planChunk (const BlockSettings&, int numSamples, int numChannels) noexcept;

    template <int NumChannels, bool Colour>
    void processChunk (float* const* channels, int numSamples, const ChunkPlan&) noexcept;
    void applyFades (float* const* channels, int numChannels, int numSamples, bool crossfadeNeeded) noexcept;
    void publishMeters (const juce::AudioBuffer<float>&, int numChannels, bool fullyBypassed) noexcept;

    float clampInputCutoff (float hz) const noexcept;
    float inputCutoffLimit() const noexcept;
    void updateInputFilterCutoffs (float highPassHz, float lowPassHz) noexcept;
    void processInputFilters (juce::AudioBuffer<float>&, int startSample, int numSamples, int numChannels) noexcept;
    bool trafoOscillatorsRun (int numSamples) noexcept;

    //==============================================================================
    Connections shared;

    float workSampleRate = 44100.0f;
    int preparedBlockSize = 0;
    int rampCapacity = 0;
    juce::AudioBuffer<float> dryBuffer;

    LinearRamp inGainRamp { 1.0f }, outGainRamp { 1.0f };
    MultiplicativeRamp hpfCutoffRamp { 10.0f }, lpfCutoffRamp { 20000.0f };
    LinearRamp hpfOnRamp { 0.0f }, lpfOnRamp { 0.0f };
    LinearRamp ceilingGainRamp { 1.0f }, releaseCoeffRamp { 0.0f };
    LinearRamp warmRamp { 0.0f }, claraRamp { 0.0f }, trafoRamp { 0.0f }, tubeRamp { 0.0f }, gritRamp { 0.0f }, fxRamp { 0.0f };
    LinearRamp modeRamp { 0.0f }, wetRamp { 1.0f }, resetFadeRamp { 1.0f };
    LinearRamp safeOnRamp { 0.0f }, safeCoeffRamp { 0.0f }, linkRamp { 0.0f };

    // Derived from the ceiling gain, sample by sample.
    std::vector<float> clipCeiling, levellerThreshold;
    juce::uint32 derivedCeilingBits = 0;
    int derivedCeilingCount = 0;

    // Gain reduction memory: 1 (or 0 and 1 for Grit) at rest.
    double clampLinkedEnv = 1.0, clampEnvL = 1.0, clampEnvR = 1.0;
    double safeLinkedEnv = 1.0, safeEnvL = 1.0, safeEnvR = 1.0;
    DspShapers::GritDetector gritDetector;

    // One of each filter for channel 0 (left or mono) and channel 1; the input filters keep both
    // channels in one object, which shares the cut-off and its tangent.
    TptStateVariableFilter inputHighPass, inputLowPass;
    std::array<InlineIIRFilter, 2> warmShelf, warmPeak, warmLowPass, warmHighPass;
    std::array<InlineBiquad, 2> trafoShelf, claraModernPeak, claraVintagePeak;
    std::array<InlineBiquad, 2> fxModernHighPass, fxModernLowPass, fxVintageHighPass, fxVintageLowPass;

    juce::dsp::Oscillator<float> trafoLfoA, trafoLfoB;
    juce::Random driftRandom;
    float driftValue = 0.0f, driftTarget = 0.0f, driftCoeff = 1.0f;
    juce::int32 driftCountdown = 0;

    bool warmWasOn = false, claraWasOn = false, gritWasOn = false, fxWasOn = false;
    bool warmResetPending = false, claraResetPending = false, gritResetPending = false, fxResetPending = false;
    juce::int32 lfoHoldSamples = 0;
    juce::int32 lastLinkMode = -1;
    juce::int32 safeCoeffMode = -1;
    float safeCoeffSampleRate = 0.0f;

    float tubeDrive = 0.6f, tubeCentreDb = -12.0f, tubeHalfWidthDb = 6.0f, tubeMakeup = 1.0f;

    float heldOutputL = 0.0f, heldOutputR = 0.0f, lastOutputL = 0.0f, lastOutputR = 0.0f;

    // The block's meter minima, from 1 at the block start.
    struct MeterMinima
    {
        std::array<float, 2> safe { 1.0f, 1.0f }, clamp { 1.0f, 1.0f };
        float grit = 1.0f;
    } minima;

    JUCE_DECLARE_NON_COPYABLE (ProcessingChain)
};
