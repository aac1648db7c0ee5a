/*
 * Times the scalar shaping functions one call per sample over a fixed ramp of values, and reports
 * items per second so the functions can be compared per call. The limiter-gain and
 * envelope-follower cases keep their state in locals that carry over across samples and
 * iterations, so they measure a running detector rather than a fresh one.
 */
#include "dsp/DspShapers.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    std::vector<float> rampOfSamples()
    {
        // The ramp has 4096 steps of 4/4096 ≈ 0.00098 each, running from -2 up to just below 2.
        std::vector<float> values (4096);

        for (size_t i = 0; i < values.size(); ++i)
            values[i] = -2.0f + 4.0f * static_cast<float> (i) / static_cast<float> (values.size());

        return values;
    }

    template <typename Function>
    void overSamples (benchmark::State& state, Function&& function)
    {
        const auto values = rampOfSamples();

        for (auto _ : state)
            for (const auto v : values)
                benchmark::DoNotOptimize (function (v));

        // Each iteration covers all 4096 samples, so the item count is iterations × 4096.
        state.SetItemsProcessed (state.iterations() * static_cast<benchmark::IterationCount> (values.size()));
    }

    void RationalTanh (benchmark::State& state) { overSamples (state, DspShapers::rationalTanh); }
    void Tanh (benchmark::State& state) { overSamples (state, DspShapers::tanh); }
    void LibraryTanh (benchmark::State& state) { overSamples (state, [] (float v) { return std::tanh (v); }); }
    void SoftClipWithKnee (benchmark::State& state) { overSamples (state, [] (float v) { return DspShapers::softClipWithKnee (v, 0.9f, 0.18f); }); }

    void ComputeLimiterGain (benchmark::State& state)
    {
        DspShapers::GritDetector detector;
        const auto curve = DspShapers::GritCurve::make (0.95f, 0.5f);
        // The detector is created once and is updated by every call across all iterations.
        overSamples (state, [&] (float v) { return DspShapers::computeLimiterGain (detector, std::abs (v), curve, 0.98f, 0.9998f); });
    }

    void FollowEnvelope (benchmark::State& state)
    {
        double envelope = 1.0;
        // The envelope starts at 1.0 and is updated in place. The lambda returns it so the call's
        // effect is used and cannot be dropped.
        overSamples (state, [&] (float v) { DspShapers::followEnvelope (envelope, std::abs (v), 0.99f, 0.9998f); return envelope; });
    }
}

BENCHMARK (RationalTanh);
BENCHMARK (Tanh);
BENCHMARK (LibraryTanh);
BENCHMARK (SoftClipWithKnee);
BENCHMARK (ComputeLimiterGain);
BENCHMARK (FollowEnvelope);
