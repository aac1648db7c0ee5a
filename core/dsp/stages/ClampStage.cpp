/*
 * Levels and clips a chunk in place, and keeps the knee cross-fade and the envelope gains from one
 * chunk to the next. process turns the grit and knee-blending flags into template arguments, and
 * level does the same for the chunk's link branch, so the per-sample loop in levelOnBranch tests
 * none of them. The knee-blending path reads the three kneeWeight buffers, so fillKneeWeights must
 * have returned true for the same chunk. The envelopes start at 1 after reset, and linkModeChanged
 * hands them over when the link mode changes.
 */
#include "dsp/stages/ClampStage.h"

namespace
{
    constexpr double kneeFadeSeconds = 0.030; // the mode ramp's length
}

// The knee is set at once, not ramped: weight 1 for the index equal to style and 0 for the others.
// Style 1 gives weights 0, 1, 0, so the first chunk plays the narrow knee alone.
void ClampStage::prepare (double sampleRate, int style, int capacity)
{
    reset();
    kneeStyle = style;

    for (size_t k = 0; k < kneeWeight.size(); ++k)
    {
        kneeWeight[k].setLength (sampleRate, kneeFadeSeconds);
        kneeWeight[k].allocate (capacity);
        kneeWeight[k].jumpTo (static_cast<int> (k) == style ? 1.0f : 0.0f);
    }
}

// Only the targets are set here; the weights reach them over kneeFadeSeconds, chunk by chunk,
// through fillKneeWeights.
void ClampStage::setKneeStyle (int style) noexcept
{
    kneeStyle = style;

    for (size_t k = 0; k < kneeWeight.size(); ++k)
        kneeWeight[k].setTarget (static_cast<int> (k) == style ? 1.0f : 0.0f);
}

bool ClampStage::fillKneeWeights (int numSamples) noexcept
{
    // When no weight is moving, the buffers are not refilled and may hold stale values, so a false
    // return means this chunk must not take the KneeBlending path.
    if (! kneeWeight[0].isMoving() && ! kneeWeight[1].isMoving() && ! kneeWeight[2].isMoving())
        return false;

    for (auto& weight : kneeWeight)
        weight.fill (numSamples);

    return true;
}

// Going to dual mono, both channels start from the shared gain. Going back, the shared gain takes
// the deeper reduction of the two, so neither channel's peak is let through: left 0.8 and right
// 0.9 give 0.8.
void ClampStage::linkModeChanged (bool toDualMono) noexcept
{
    if (toDualMono)
        clampEnvL = clampEnvR = clampLinkedEnv;
    else
        clampLinkedEnv = std::min (clampEnvL, clampEnvR);
}

template <int NumChannels>
void ClampStage::process (float* const* channels, const ChunkContext& c, bool gritBendsClip, bool kneeBlending,
                          MeterMinima& minima) noexcept
{
    if (gritBendsClip)
        kneeBlending ? level<NumChannels, true, true> (channels, c, minima) : level<NumChannels, true, false> (channels, c, minima);
    else
        kneeBlending ? level<NumChannels, false, true> (channels, c, minima) : level<NumChannels, false, false> (channels, c, minima);
}

template <int NumChannels, bool GritBends, bool KneeBlending>
void ClampStage::level (float* const* channels, const ChunkContext& c, MeterMinima& minima) noexcept
{
    // The link branch rests for a whole chunk: each gets a loop of its own.
    switch (NumChannels == 2 ? c.linkBranch : LinkBranch::linkedOnly)
    {
        // A mono chunk always takes linkedOnly, because its one envelope is clampLinkedEnv.
        case LinkBranch::linkedOnly: levelOnBranch<NumChannels, GritBends, KneeBlending, LinkBranch::linkedOnly> (channels, c, minima); break;
        case LinkBranch::ownOnly:    levelOnBranch<NumChannels, GritBends, KneeBlending, LinkBranch::ownOnly> (channels, c, minima); break;
        case LinkBranch::mixed:      levelOnBranch<NumChannels, GritBends, KneeBlending, LinkBranch::mixed> (channels, c, minima); break;
        case LinkBranch::moving:     levelOnBranch<NumChannels, GritBends, KneeBlending, LinkBranch::moving> (channels, c, minima); break;
    }
}

template <int NumChannels, bool GritBends, bool KneeBlending, LinkBranch Branch>
void ClampStage::levelOnBranch (float* const* channels, const ChunkContext& c, MeterMinima& minima) noexcept
{
    using DspShapers::softClipWithKnee;

    auto linked = clampLinkedEnv, left = clampEnvL, right = clampEnvR;
    auto smallest = minima.clamp;
    const auto style = kneeStyle;
    const auto* hardWeight = kneeWeight[0].data();
    const auto* narrowWeight = kneeWeight[1].data();
    const auto* wideWeight = kneeWeight[2].data();

    // Where the clip starts to bend a sample, as a fraction of the ceiling: the ceiling itself, or the start
    // of the widest knee that may be in use.
    const auto widestKnee = GritBends || KneeBlending || style == 2 ? 0.18f : 0.08f;
    // With the hard knee alone this is 1.0, so only samples over the ceiling reach the clip. The
    // narrow knee gives 0.92. Grit, blending or the wide knee give 0.82.
    const auto clipStartFraction = style == 0 && ! GritBends && ! KneeBlending ? 1.0f : 1.0f - widestKnee;

    for (int i = 0; i < c.numSamples; ++i)
    {
        const auto ceil = c.ceiling[i];
        const auto g = c.grit[i];

        // With blending, the three curves are mixed by their ramp weights. With grit, g moves the
        // result towards the 0.18 knee: g 0.5 lands halfway between the two.
        const auto clip = [=] (float v) noexcept
        {
            float y;

            if constexpr (KneeBlending)
                y = hardWeight[i] * std::clamp (v, -ceil, ceil) + narrowWeight[i] * softClipWithKnee (v, ceil, 0.08f)
                    + wideWeight[i] * softClipWithKnee (v, ceil, 0.18f);
            else if (style == 0)
                y = std::clamp (v, -ceil, ceil);
            else
                y = softClipWithKnee (v, ceil, style == 1 ? 0.08f : 0.18f);

            if constexpr (GritBends)
                y = y + g * (softClipWithKnee (v, ceil, 0.18f) - y);

            return y;
        };

        const auto threshold = c.threshold[i];
        const auto r = c.release[i];
        const auto clipStart = clipStartFraction == 1.0f ? ceil : clipStartFraction * ceil;
        // Below passLevel neither the leveller nor the clip would change a sample. With threshold
        // 0.9 and ceiling 1.0 on the narrow knee, this gives 0.9.
        const auto passLevel = std::min (threshold, clipStart);

        std::array<float, NumChannels> x, before;
        std::array<float, 2> effective;

        for (int ch = 0; ch < NumChannels; ++ch)
            x[ch] = before[ch] = channels[ch][i];

        if constexpr (NumChannels == 2)
        {
            LinkedLeveller::levelStereoPair (x[0], x[1], linked, left, right, Branch, c.linkAt (i), threshold,
                                             passLevel, r, clip, effective[0], effective[1]);
        }
        else if (linked == 1.0 && std::abs (x[0]) <= passLevel)
        {
            // With no reduction held and the sample under passLevel, the sample is kept and the
            // envelope is not stepped.
            effective[0] = 1.0f;
        }
        else
        {
            DspShapers::followEnvelope (linked, std::abs (x[0]), threshold, r);
            x[0] = clip (LinkedLeveller::applyGain (x[0], linked));
            effective[0] = static_cast<float> (linked);
        }

        // The output-to-input ratio can only go below the effective gain where the clip bent the sample; a
        // sample the stage left alone has a ratio of 1.
        for (size_t ch = 0; ch < NumChannels; ++ch)
        {
            smallest[ch] = std::min (smallest[ch], effective[ch]);

            if (x[ch] != before[ch])
            {
                // Where the clip took off more than the gain alone: for input 1.0, gain 0.9 and
                // output 0.85, the meter records gainRatio (1.0, 0.85) rather than 0.9.
                if (std::abs (x[ch]) < std::abs (before[ch]) * effective[ch])
                    smallest[ch] = std::min (smallest[ch], DspShapers::gainRatio (before[ch], x[ch]));

                channels[ch][i] = x[ch];
            }
        }
    }

    clampLinkedEnv = linked;
    clampEnvL = left;
    clampEnvR = right;
    minima.clamp = smallest;
}

// process is defined here, so one and two channels are the only counts callers can use.
template void ClampStage::process<1> (float* const*, const ChunkContext&, bool, bool, MeterMinima&) noexcept;
template void ClampStage::process<2> (float* const*, const ChunkContext&, bool, bool, MeterMinima&) noexcept;
