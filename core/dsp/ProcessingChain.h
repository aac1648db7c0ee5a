#pragma once

#include "dsp/BlockSettings.h"
#include "dsp/ChainConstants.h"
#include "dsp/ChainRamps.h"
#include "dsp/ChunkContext.h"
#include "dsp/stages/ClampStage.h"
#include "dsp/stages/ClaraStage.h"
#include "dsp/stages/FxStage.h"
#include "dsp/stages/GritStage.h"
#include "dsp/stages/InputFilters.h"
#include "dsp/stages/SafeLimiter.h"
#include "dsp/stages/TrafoStage.h"
#include "dsp/stages/TubeStage.h"
#include "dsp/stages/WarmStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The processor's signal chain: input gain and filters, the five character stages, the Clamp leveller and
// clipper, FX, output gain and the safe limiter, with the bypass cross-fade and the meter values. Each stage
// is a unit of its own with one lifecycle (prepare, reset, switched on, switched off, bypassed); this class is
// the block frame around them. A chunk runs stage after stage over its samples, the two channels of a pair
// side by side. All memory is obtained in prepareToPlay; processBlock allocates nothing, takes no lock shared
// with other threads and does no I/O.
class ProcessingChain
{
public:
    using RawParameterValues = BlockSettings::RawParameterValues;

    // What the chain shares with the processor: the parameter values and expert settings it reads and the
    // meter values it publishes.
    struct Connections
    {
        const RawParameterValues& rawParameterValues;
        const std::atomic<int>& clipShapeOne;
        const std::atomic<int>& inputFilterBypass;
        std::array<std::atomic<float>, 2>& outputPeakDb;
        std::atomic<juce::int32>& meterBlockCounter;
        std::array<std::atomic<float>, 8>& stageGainDb;
    };

    explicit ProcessingChain (const Connections& connections);

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock, int numOutputChannels);
    void resetDspState() noexcept;
    // hostBypassed: the host's own bypass is on; it cross-fades like the bypass parameter.
    void processBlock (juce::AudioBuffer<float>& buffer, bool hostBypassed = false) noexcept;

    // Makes every later preparation seed the Trafo oscillators' drift with this value (tests compare chains).
    void useFixedDriftSeed (juce::int64 seed) noexcept { trafo.useFixedDriftSeed (seed); }

    //==============================================================================
    // Read-only views of the chain's memory.
    bool isPrepared() const noexcept { return ramps.rampCapacity > 0; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    int getRampCapacity() const noexcept { return ramps.rampCapacity; }
    double getClampLinkedEnv() const noexcept { return clamp.clampLinkedEnv; }
    double getClampEnvL() const noexcept { return clamp.clampEnvL; }
    double getClampEnvR() const noexcept { return clamp.clampEnvR; }
    double getSafeLinkedEnv() const noexcept { return safeLimiter.safeLinkedEnv; }
    double getSafeEnvL() const noexcept { return safeLimiter.safeEnvL; }
    double getSafeEnvR() const noexcept { return safeLimiter.safeEnvR; }
    double getGritLevel() const noexcept { return grit.getDetector().level; }
    double getGritGain() const noexcept { return grit.getDetector().gain; }
    float getDriftValue() const noexcept { return trafo.getDriftValue(); }
    float getCeilingGain() const noexcept { return ramps.ceilingGainRamp.getCurrent(); }
    float getReleaseCoefficient() const noexcept { return ramps.releaseCoeffRamp.getCurrent(); }
    float getSafeCoefficient() const noexcept { return ramps.safeCoeffRamp.getCurrent(); }

private:
    // Which stages a chunk runs, decided once per chunk.
    struct ChunkPlan
    {
        bool filtersRun = true, cutoffsMoving = false;
        bool warmRuns = false, claraRuns = false, trafoRuns = false, tubeRuns = false, gritRuns = false, fxRuns = false;
        bool gritBendsClip = false, kneeBlending = false, safeActive = false, outGainMoving = false;
    };

    template <typename Function>
    void forEachStage (Function&& function)
    {
        function (inputFilters);
        function (warm);
        function (clara);
        function (trafo);
        function (tube);
        function (grit);
        function (clamp);
        function (fx);
        function (safeLimiter);
    }

    void updateLinkAndLimiterModes (const BlockSettings&, int numChannels) noexcept;
    void updateStageSwitches (const BlockSettings&) noexcept;
    void setBlockTargets (const BlockSettings&) noexcept;
    // The gains, the ceiling, the six stage switches and the mode: the same values at preparation and per block.
    template <typename Apply>
    void forEachLevelAndStageRamp (const BlockSettings&, Apply&&) noexcept;
    void clearGainReduction() noexcept;
    // Whether clearing the gain-reduction memories now would change the chunk's output by no more than an
    // inaudible step.
    bool clearingGainReductionIsInaudible (const float* const* channels, int numChannels, int numSamples) const noexcept;

    ChunkContext planChunk (int numSamples, int numChannels, bool filtersActive, ChunkPlan&) noexcept;
    // Runs one chunk of up to two channels through every stage, in place.
    void runChunk (float* const* channels, int numChannels, int numSamples, bool filtersActive) noexcept;
    template <int NumChannels>
    void processChunk (float* const* channels, const ChunkContext&, const ChunkPlan&) noexcept;
    void runBypassedBlock (const juce::AudioBuffer<float>&, int numChannels, bool inputWasClear, bool filtersActive) noexcept;
    void applyBypassFade (float* const* channels, int numChannels, int numSamples) noexcept;
    void publishMeters (juce::AudioBuffer<float>&, int numChannels, bool fullyBypassed) noexcept;

    float inputCutoffLimit() const noexcept { return std::max (1.0f, 0.49f * workSampleRate); }

    //==============================================================================
    Connections shared;

    float workSampleRate = 44100.0f;
    int preparedBlockSize = 0;
    ChainRamps ramps;
    // The dry input while the bypass cross-fades; the copy that a fully bypassed block runs the chain on.
    juce::AudioBuffer<float> dryBuffer;

    InputFilters inputFilters;
    WarmStage warm;
    ClaraStage clara;
    TrafoStage trafo;
    TubeStage tube;
    GritStage grit;
    ClampStage clamp;
    FxStage fx;
    SafeLimiter safeLimiter;

    bool warmWasOn = false, claraWasOn = false, trafoWasOn = false, tubeWasOn = false, gritWasOn = false, fxWasOn = false;
    bool inputFiltersRunning = true;
    juce::int32 lastLinkMode = -1;
    juce::int32 safeCoeffMode = -1;
    float safeCoeffSampleRate = 0.0f;
    // The first block after a preparation or reset takes the host's bypass at once.
    bool startingFresh = true;

    MeterMinima minima;

    JUCE_DECLARE_NON_COPYABLE (ProcessingChain)
};
