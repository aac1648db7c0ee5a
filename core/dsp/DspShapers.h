#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

// The small shaping and gain laws of the processing chain. No framework in here, so each can be tested
// and measured on its own.
namespace DspShapers
{
    // tanh of a float, within two units in the last place of the library's float tanh (closer to the true
    // value in most cases) at half its cost: one double exponential.
    inline float tanh (float x) noexcept
    {
        const auto a = std::abs (static_cast<double> (x));

        if (a < 0x1p-12)
            return x; // tanh(x) = x - x^3 / 3 rounds to x here

        if (a > 9.5)
            return std::copysign (1.0f, x);

        const auto e = std::exp (2.0 * a);
        return std::copysign (static_cast<float> ((e - 1.0) / (e + 1.0)), x);
    }

    // A cheap odd saturator: x (x^2 + 27) / (9 x^2 + 27) on x clamped to [-3, 3]; exactly 1 from 3 upwards.
    inline float rationalTanh (float x) noexcept
    {
        x = std::clamp (x, -3.0f, 3.0f);
        const auto x2 = x * x;
        return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
    }

    // rationalTanh (drive x) / drive, the shape of a saturator driven by drive at unity small-signal gain,
    // with one division instead of two.
    inline float rationalTanhOver (float x, float drive) noexcept
    {
        const auto u = std::clamp (drive * x, -3.0f, 3.0f);
        const auto u2 = u * u;
        return u * (u2 + 27.0f) / (drive * (9.0f * u2 + 27.0f));
    }

    inline float smoothstep (float t) noexcept
    {
        t = std::clamp (t, 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    }

    // 0 at or below lo, 1 at or above hi, an S-curve in between.
    inline float levelWindow (float a, float lo, float hi) noexcept
    {
        if (a >= hi)
            return 1.0f;

        if (a <= lo)
            return 0.0f;

        return smoothstep ((a - lo) / std::max (hi - lo, 1.0e-20f));
    }

    // Passes x below the knee start (1 - knee) * ceiling and bends it into the ceiling above it.
    inline float softClipWithKnee (float x, float ceiling, float knee) noexcept
    {
        const auto magnitude = std::abs (x);

        if (magnitude <= 0.0f || ceiling <= 1.0e-9f)
            return x;

        const auto k = std::clamp (knee, 0.001f, 0.49f);
        const auto kneeStart = (1.0f - k) * ceiling;

        if (magnitude <= kneeStart)
            return x;

        const auto width = std::max (1.0e-9f, ceiling - kneeStart);
        const auto bent = std::min (ceiling, kneeStart + width * DspShapers::tanh ((magnitude - kneeStart) / width));
        return std::copysign (bent, x);
    }

    // The gain a stage applied to one sample, for the meters: |after| / |before| within [1e-6, 1].
    inline float gainRatio (float before, float after) noexcept
    {
        const auto magnitudeBefore = std::abs (before);

        if (magnitudeBefore <= 1.0e-20f)
            return 1.0f;

        return std::clamp (std::abs (after) / magnitudeBefore, 1.0e-6f, 1.0f);
    }

    // One-pole release coefficient for a time constant of the given milliseconds.
    inline float releaseCoefficient (float milliseconds, float sampleRate) noexcept
    {
        return std::exp (-1.0f / (std::max (1.0f, milliseconds) * 0.001f * sampleRate));
    }

    // The leveller and limiter gain law: an instant attack down to threshold / level and a one-pole
    // release towards 1. The gain is kept in double: in float a slow release stalls short of 1 at high rates.
    inline void followEnvelope (double& envelope, float level, float threshold, float release) noexcept
    {
        const auto target = level > threshold ? static_cast<double> (threshold) / std::max (static_cast<double> (level), 1.0e-20)
                                              : 1.0;

        if (target < envelope)
        {
            envelope = target;
            return;
        }

        const auto r = static_cast<double> (release);
        envelope = (1.0 - r) * target + r * envelope;

        // A release stalls one step short of 1 in floating point; within 1e-9 (-180 dB) the gain is at rest
        // again, so that a stage can pass the samples under its threshold untouched.
        if (envelope > 1.0 - 1.0e-9)
            envelope = 1.0;
    }

    // The Grit detector's memory: its smoothed level and its smoothed gain (double, like the envelopes).
    struct GritDetector
    {
        double level = 0.0;
        double gain = 1.0;

        void clear() noexcept { *this = {}; }
    };

    // The Grit compressor curve for one ceiling and voice, in dB.
    struct GritCurve
    {
        float thresholdDb = 0.0f;
        float kneeWidthDb = 4.0f;
        float ratio = 2.0f;
        // Levels clearly under the knee (a hair below its start, for the rounding of the logarithm) need
        // no logarithm: the curve leaves them alone. 0 where the level floor of -100 dB could reach the knee.
        double quietLevel = 0.0;

        static GritCurve make (float ceiling, float voice) noexcept
        {
            const auto ceilingDb = std::max (20.0f * std::log10 (std::max (ceiling, 1.0e-12f)), -100.0f);
            GritCurve curve { ceilingDb - (2.0f + voice), 4.0f + 2.0f * voice, 2.0f + 0.35f * voice };
            const auto kneeStartDb = curve.thresholdDb - 0.5f * curve.kneeWidthDb;

            if (kneeStartDb > -99.0f)
                curve.quietLevel = std::pow (10.0, kneeStartDb / 20.0) * (1.0 - 1.0e-4);

            return curve;
        }

        // The gain change in dB for a level overshoot o over the threshold, within [-width, 0].
        float gainDbForOvershoot (float o) const noexcept
        {
            const auto halfWidth = 0.5f * kneeWidthDb;
            float t;

            if (o <= -halfWidth)
                t = 0.0f;
            else if (o >= halfWidth)
                t = o / ratio - std::max (o, 0.0f);
            else
                t = o - (1.0f - 1.0f / ratio) * (o + halfWidth) * (o + halfWidth) / (2.0f * kneeWidthDb) - std::max (o, 0.0f);

            return std::clamp (t, -kneeWidthDb, 0.0f);
        }
    };

    // Smooths the level (attack when it rises), reads the curve's gain and smooths that gain
    // (attack when it falls); returns the smoothed gain within [1e-6, 1].
    inline float computeLimiterGain (GritDetector& detector, float level, const GritCurve& curve,
                                     float attack, float release) noexcept
    {
        const auto a = std::max (static_cast<double> (level), 1.0e-12);
        const auto levelCoefficient = static_cast<double> (a > detector.level ? attack : release);
        detector.level = levelCoefficient * detector.level + (1.0 - levelCoefficient) * a;

        auto gainDb = 0.0f;

        if (detector.level >= curve.quietLevel)
        {
            const auto levelDb = std::max (20.0f * std::log10 (static_cast<float> (std::max (detector.level, 1.0e-12))), -100.0f);
            gainDb = curve.gainDbForOvershoot (levelDb - curve.thresholdDb);
        }

        const auto target = gainDb == 0.0f ? 1.0 : static_cast<double> (std::pow (10.0f, gainDb / 20.0f));

        const auto gainCoefficient = static_cast<double> (target < detector.gain ? attack : release);
        detector.gain = gainCoefficient * detector.gain + (1.0 - gainCoefficient) * target;
        return static_cast<float> (std::clamp (detector.gain, 1.0e-6, 1.0));
    }

    inline float computeLimiterGain (GritDetector& detector, float level, float ceiling, float voice,
                                     float attack, float release) noexcept
    {
        return computeLimiterGain (detector, level, GritCurve::make (ceiling, voice), attack, release);
    }
}
