#pragma once

#include <juce_dsp/juce_dsp.h>

// A second-order section on the framework's filter designs (juce::dsp::IIR::Coefficients<float>) that runs
// the framework filter's arithmetic (juce::dsp::IIR::Filter<float>::processSample) bit for bit, inline. The
// framework filter checks its order through an out-of-line call on every sample, which on x86-64 spills the
// whole per-sample loop's register state; a processing loop takes the kernel, keeps it in registers and
// hands it back afterwards.
class InlineBiquad
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    struct Kernel
    {
        float c0 = 1.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;
        float s0 = 0.0f, s1 = 0.0f;

        float processSample (float x) noexcept
        {
            const auto output = c0 * x + s0;
            s0 = c1 * x - c3 * output + s1;
            s1 = c2 * x - c4 * output;
            return output;
        }
    };

    // Takes a second-order design (five raw coefficients: b0, b1, b2, a1, a2 over a0).
    void setCoefficients (const Coefficients::Ptr& design) noexcept
    {
        jassert (design != nullptr && design->getFilterOrder() == 2);
        const auto* c = design->getRawCoefficients();
        kernel.c0 = c[0];
        kernel.c1 = c[1];
        kernel.c2 = c[2];
        kernel.c3 = c[3];
        kernel.c4 = c[4];
    }

    void reset() noexcept
    {
        kernel.s0 = 0.0f;
        kernel.s1 = 0.0f;
    }

    const Kernel& getKernel() const noexcept { return kernel; }
    void keepState (const Kernel& k) noexcept
    {
        kernel.s0 = k.s0;
        kernel.s1 = k.s1;
    }

    float processSample (float x) noexcept { return kernel.processSample (x); }

private:
    Kernel kernel;
};
