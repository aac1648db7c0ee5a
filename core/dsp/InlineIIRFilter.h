#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// juce::IIRFilter with its per-sample step available inline: the same arithmetic as processSingleSampleRaw
// (outputs within 1e-8 of zero flushed to zero), on a copy of the coefficients and state that a processing
// loop keeps in registers and hands back afterwards.
class InlineIIRFilter : public juce::IIRFilter
{
public:
    struct Kernel
    {
        float c0, c1, c2, c3, c4;
        float v1, v2;

        float processSample (float in) noexcept
        {
            auto out = c0 * in + v1;
            JUCE_SNAP_TO_ZERO (out);
            v1 = c1 * in - c3 * out + v2;
            v2 = c2 * in - c4 * out;
            return out;
        }
    };

    Kernel getKernel() const noexcept
    {
        const auto* c = coefficients.coefficients;
        return { c[0], c[1], c[2], c[3], c[4], v1, v2 };
    }

    void keepState (const Kernel& kernel) noexcept
    {
        v1 = kernel.v1;
        v2 = kernel.v2;
    }
};
