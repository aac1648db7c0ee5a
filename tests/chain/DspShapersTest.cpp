/*
 * Pins the shaping, gain and envelope maths of DspShapers and the non-finite guard of SampleGuards
 * to worked values. Most checks are exact or within a few float steps, so a change to any formula,
 * clamp or floor fails here. The envelope and detector tests carry state from call to call, so the
 * order of calls inside them matters.
 */
#include "dsp/DspShapers.h"
#include "dsp/SampleGuards.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

using namespace DspShapers;

TEST (DspShapers, RationalTanhMatchesItsClosedFormAndSaturatesAtThree)
{
    EXPECT_EQ (rationalTanh (0.0f), 0.0f);
    EXPECT_NEAR (rationalTanh (1.0f), 0.7777778f, 1.0e-7f);
    EXPECT_EQ (rationalTanh (3.0f), 1.0f);
    EXPECT_EQ (rationalTanh (10.0f), 1.0f);
    EXPECT_EQ (rationalTanh (-10.0f), -1.0f);

    // Odd symmetry at about 80 points from 0.05 up to 4, checked exactly.
    for (float x = 0.05f; x < 4.0f; x += 0.05f)
        EXPECT_EQ (rationalTanh (-x), -rationalTanh (x)) << x;
}

TEST (DspShapers, TanhStaysWithinTwoUnitsInTheLastPlaceOfTheLibrary)
{
    // Distance in float steps: for two floats of the same sign, the difference of their bit
    // patterns counts the representable values between them. Only positive x feeds it, so the
    // signs match.
    const auto ulps = [] (float a, float b) { return std::abs (std::bit_cast<std::int32_t> (a) - std::bit_cast<std::int32_t> (b)); };
    int worst = 0;

    // A geometric sweep rising 0.03 % per step: about 87,000 points from 1e-10 to 20.
    for (float x = 1.0e-10f; x < 20.0f; x *= 1.0003f)
    {
        worst = std::max (worst, ulps (DspShapers::tanh (x), std::tanh (x)));
        ASSERT_EQ (DspShapers::tanh (-x), -DspShapers::tanh (x));
    }

    EXPECT_LE (worst, 2);
    EXPECT_EQ (DspShapers::tanh (0.0f), 0.0f);
    EXPECT_EQ (DspShapers::tanh (100.0f), 1.0f);
}

TEST (DspShapers, SmoothstepAndLevelWindow)
{
    EXPECT_EQ (smoothstep (-1.0f), 0.0f);
    EXPECT_EQ (smoothstep (0.5f), 0.5f);
    EXPECT_EQ (smoothstep (2.0f), 1.0f);
    // The values fit 3t² − 2t³ clamped to [0, 1]: 3·0.0625 − 2·0.015625 = 0.15625.
    EXPECT_NEAR (smoothstep (0.25f), 0.15625f, 1.0e-7f);

    EXPECT_EQ (levelWindow (0.1f, 0.2f, 0.4f), 0.0f);
    EXPECT_EQ (levelWindow (0.2f, 0.2f, 0.4f), 0.0f);
    EXPECT_NEAR (levelWindow (0.3f, 0.2f, 0.4f), 0.5f, 1.0e-6f);
    EXPECT_EQ (levelWindow (0.4f, 0.2f, 0.4f), 1.0f);
    // An empty window is a step at hi.
    EXPECT_EQ (levelWindow (0.3f, 0.3f, 0.3f), 1.0f);
}

TEST (DspShapers, SoftClipWithKneeValues)
{
    struct Case { float x, ceiling, knee, expected; };

    // Above ceiling − knee, the expected values fit ceiling − knee + knee·tanh((x − (ceiling −
    // knee))/knee). For knee 0.08 at x = 1 that is 0.92 + 0.08·tanh(1) ≈ 0.9809. Below that point
    // 0.5 passes unchanged, a ceiling of 0 passes the input, and 100 clamps to the ceiling.
    for (const auto& c : { Case { 1.0f, 1.0f, 0.08f, 0.9809275f }, Case { 1.0f, 1.0f, 0.18f, 0.9570869f },
                           Case { 0.5f, 1.0f, 0.08f, 0.5f }, Case { -1.0f, 1.0f, 0.08f, -0.9809275f },
                           Case { 100.0f, 0.5f, 0.18f, 0.5f }, Case { 0.0f, 1.0f, 0.18f, 0.0f },
                           Case { 0.7f, 0.0f, 0.18f, 0.7f },
                           // A knee of 0.6 acts as 0.49.
                           Case { 1.0f, 1.0f, 0.6f, 0.51f + 0.49f * std::tanh (0.49f / 0.49f) } })
        EXPECT_NEAR (softClipWithKnee (c.x, c.ceiling, c.knee), c.expected, 2.0e-7f) << c.x << " " << c.knee;

    // About 5000 inputs up to 50 never exceed the 0.8 ceiling.
    for (float x = 0.0f; x < 50.0f; x += 0.01f)
        EXPECT_LE (softClipWithKnee (x, 0.8f, 0.18f), 0.8f);
}

TEST (DspShapers, GainRatioIsClampedAndSafeForZero)
{
    // The cases fit the second argument over the magnitude of the first, clamped to [1e-6, 1],
    // with a first argument of 0 or 1e-21 giving 1. So −2 and 1 give 0.5, 1 and 3 clamp to 1, and
    // 1 and 0 clamp to 1e-6.
    EXPECT_EQ (gainRatio (0.0f, 1.0f), 1.0f);
    EXPECT_EQ (gainRatio (1.0e-21f, 0.0f), 1.0f);
    EXPECT_EQ (gainRatio (-2.0f, 1.0f), 0.5f);
    EXPECT_EQ (gainRatio (1.0f, 3.0f), 1.0f);
    EXPECT_EQ (gainRatio (1.0f, 0.0f), 1.0e-6f);
}

TEST (DspShapers, ReleaseCoefficients)
{
    // Both values fit exp(−1/(seconds·rate)): 150 ms at 48 kHz is 7200 samples, and exp(−1/7200) ≈
    // 0.9998611.
    EXPECT_NEAR (releaseCoefficient (150.0f, 48000.0f), 0.9998611f, 1.0e-7f);
    EXPECT_NEAR (releaseCoefficient (10.0f, 48000.0f), 0.9979188f, 1.0e-7f);
    // Below 1 ms counts as 1 ms.
    EXPECT_EQ (releaseCoefficient (0.0f, 48000.0f), releaseCoefficient (1.0f, 48000.0f));
}

TEST (DspShapers, EnvelopeAttacksAtOnceAndReleasesTowardsOne)
{
    double envelope = 1.0;
    // Over the threshold the gain snaps to threshold over level: 0.5/2 = 0.25.
    followEnvelope (envelope, 2.0f, 0.5f, 0.9f);
    EXPECT_DOUBLE_EQ (envelope, 0.25);

    // Below the threshold it moves a tenth of the way back to 1.
    followEnvelope (envelope, 0.1f, 0.5f, 0.9f);
    // 0.25 + 0.1·(1 − 0.25) = 0.325, the step being 1 minus the coefficient.
    EXPECT_NEAR (envelope, 0.325, 1.0e-7);

    // A louder level than the current gain allows snaps down again.
    followEnvelope (envelope, 4.0f, 0.5f, 0.9f);
    EXPECT_DOUBLE_EQ (envelope, 0.125);

    // At rest it stays exactly at 1.
    envelope = 1.0;
    followEnvelope (envelope, 0.3f, 0.5f, 0.9998611f);
    EXPECT_EQ (envelope, 1.0);
}

TEST (DspShapers, SlowReleaseRecoversFullyAtHighRates)
{
    // 2000 ms at 384 kHz: in float the gain would stall near 0.977.
    const auto r = releaseCoefficient (2000.0f, 384000.0f);
    double envelope = 0.5;

    // 30 s is 15 time constants of 2 s. e^−15 ≈ 3e-7 leaves a gap of about 1.5e-7 from the
    // starting 0.5, well past 0.9999.
    for (int i = 0; i < 384000 * 30; ++i)
        followEnvelope (envelope, 0.0f, 1.0f, r);

    EXPECT_GT (envelope, 0.9999);
}

TEST (DspShapers, GritCurveGainTable)
{
    // Voice 0: threshold 2 dB under the ceiling, knee 4 dB, ratio 2.
    const auto curve = GritCurve::make (1.0f, 0.0f);
    EXPECT_NEAR (curve.thresholdDb, -2.0f, 1.0e-6f);

    struct Case { float overshootDb, expectedDb; };

    // Inside the 4 dB knee, from −2 to +2 dB of overshoot, the values fit −(o + 2)²/16: 0 gives
    // −0.25, −1.9 gives −0.000625, and 2 gives −1. Above the knee, ratio 2 gives o/2 − o, so 6
    // gives −3. 10 would give −5 but reads −4, so reduction stops at 4 dB.
    for (const auto& c : { Case { 6.0f, -3.0f }, Case { 10.0f, -4.0f }, Case { -1.9f, -1.900625f },
                           Case { -2.1f, 0.0f }, Case { 2.0f, -1.0f }, Case { 0.0f, -0.25f } })
        EXPECT_NEAR (curve.gainDbForOvershoot (c.overshootDb), c.expectedDb, 1.0e-5f) << c.overshootDb;

    // The vintage voice: threshold 3 dB under, knee 6 dB, ratio 2.35, at most 6 dB of reduction.
    const auto vintage = GritCurve::make (0.5f, 1.0f);
    // 20·log10(0.5) ≈ −6.0206, so the threshold sits 3 dB under the first argument taken as a
    // gain.
    EXPECT_NEAR (vintage.thresholdDb, -6.0206f - 3.0f, 1.0e-3f);
    EXPECT_NEAR (vintage.gainDbForOvershoot (10.0f), 10.0f / 2.35f - 10.0f, 1.0e-5f);
    // 20 dB would give 20/2.35 − 20 ≈ −11.5 dB, capped at −6.
    EXPECT_NEAR (vintage.gainDbForOvershoot (20.0f), -6.0f, 1.0e-5f);
}

TEST (DspShapers, ComputeLimiterGainSmoothsLevelAndGain)
{
    const auto decibels = [] (float gain) { return 20.0f * std::log10 (gain); };

    // With both coefficients 0 the detector follows at once: a level 6 dB over the threshold gives -3 dB.
    GritDetector detector;
    const auto sixOver = std::pow (10.0f, (-2.0f + 6.0f) / 20.0f);
    // sixOver is 10^(4/20) ≈ 1.585, 6 dB over the −2 dB threshold; ratio 2 takes half of that,
    // giving −3 dB.
    EXPECT_NEAR (decibels (computeLimiterGain (detector, sixOver, 1.0f, 0.0f, 0.0f, 0.0f)), -3.0f, 1.0e-4f);
    EXPECT_NEAR (detector.level, sixOver, 1.0e-6);

    // The level rises with the attack coefficient and the gain falls with it; both release with the other.
    detector.clear();
    computeLimiterGain (detector, sixOver, 1.0f, 0.0f, 0.5f, 0.9f);
    EXPECT_NEAR (detector.level, 0.5 * sixOver, 1.0e-6);
    const auto firstGain = detector.gain;
    EXPECT_LT (firstGain, 1.0);

    computeLimiterGain (detector, 0.0f, 1.0f, 0.0f, 0.5f, 0.9f);
    // A zero input counts as 1e-12 here, so the level decays by the release coefficient towards
    // that floor rather than towards 0.
    EXPECT_NEAR (detector.level, 0.9 * 0.5 * sixOver + 0.1 * 1.0e-12, 1.0e-6);

    for (int i = 0; i < 200; ++i)
        computeLimiterGain (detector, 0.0f, 1.0f, 0.0f, 0.5f, 0.9f);

    EXPECT_GT (detector.gain, firstGain);
    // After 200 more silent steps the level is 0.9^200 ≈ 7e-10 of its value, and the gain is back
    // above 0.999.
    EXPECT_GT (detector.gain, 0.999);
}

TEST (SampleGuards, NonFiniteSamplesBecomeZeroAndThePeakIgnoresThem)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    float samples[] { 0.25f, -std::numeric_limits<float>::quiet_NaN(), -0.75f, inf, -inf, 0.5f };

    // NaN and both infinities become 0 and are left out of the peak. The largest finite magnitude
    // is 0.75, from −0.75, which keeps its sign.
    EXPECT_EQ (SampleGuards::sanitiseAndMeasurePeak (samples, 6), 0.75f);
    EXPECT_EQ (samples[1], 0.0f);
    EXPECT_EQ (samples[3], 0.0f);
    EXPECT_EQ (samples[4], 0.0f);
    EXPECT_EQ (samples[2], -0.75f);

    float clean[] { -0.0f, 1.0e-30f, -2.0f };
    // Finite values, including −0 and 1e-30, are kept; with a count of 0 the peak is 0.
    EXPECT_EQ (SampleGuards::sanitiseAndMeasurePeak (clean, 3), 2.0f);
    EXPECT_EQ (clean[2], -2.0f);
    EXPECT_EQ (SampleGuards::measurePeak (clean, 0), 0.0f);
}
