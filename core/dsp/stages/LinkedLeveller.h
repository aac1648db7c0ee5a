#pragma once

#include "dsp/ChunkContext.h"
#include "dsp/DspShapers.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

// The linked and per-channel gain laws that the Clamp and the safe limiter share: an envelope on the
// louder channel (linked, "Stereo") and one per channel ("Dual Mono"), mixed by the link ramp.
namespace LinkedLeveller
{
    // The samples times a gain that is kept in double.
    inline float applyGain (float x, double gain) noexcept { return static_cast<float> (static_cast<double> (x) * gain); }

    inline LinkBranch chooseBranch (bool linkMoving, float firstLink) noexcept
    {
        if (linkMoving)
            return LinkBranch::moving;

        if (firstLink <= 1.0e-4f)
            return LinkBranch::linkedOnly;

        if (firstLink >= 0.9999f)
            return LinkBranch::ownOnly;

        return LinkBranch::mixed;
    }

    // Levels and clips a stereo pair. The effective gains are those that made each channel's output. A gain
    // at rest (exactly 1) stays at rest below the threshold, and the clip leaves samples up to passLevel
    // alone: such samples skip the work and come out unchanged.
    template <typename Clip>
    forcedinline void levelStereoPair (float& left, float& right, double& linkedEnv, double& leftEnv, double& rightEnv,
                          LinkBranch branch, float link, float threshold, float passLevel, float release,
                          const Clip& clip, float& effectiveLeft, float& effectiveRight) noexcept
    {
        using DspShapers::followEnvelope;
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
}
