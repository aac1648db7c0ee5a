#include "dsp/InlineBiquad.h"
#include "dsp/InlineIIRFilter.h"
#include "dsp/TptStateVariableFilter.h"

#include <gtest/gtest.h>

// The chain's inline filter kernels against the framework classes they copy: the same output, bit for bit.
namespace
{
    std::vector<float> testSignal()
    {
        juce::Random random (99);
        std::vector<float> signal (6000);

        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = 0.6f * std::sin (0.031f * static_cast<float> (i)) + 0.3f * (2.0f * random.nextFloat() - 1.0f)
                        + (i == 3000 ? 0.9f : 0.0f);

        return signal;
    }
}

TEST (FilterKernels, StateVariableFilterMatchesTheFramework)
{
    const auto signal = testSignal();

    for (const auto highPass : { false, true })
    {
        for (const auto rate : { 44100.0, 96000.0 })
        {
            juce::dsp::StateVariableTPTFilter<float> framework;
            framework.prepare ({ rate, 512, 2 });
            framework.setType (highPass ? juce::dsp::StateVariableTPTFilterType::highpass : juce::dsp::StateVariableTPTFilterType::lowpass);
            framework.setResonance (1.0f / juce::MathConstants<float>::sqrt2);

            TptStateVariableFilter copy;
            copy.prepare (rate);
            copy.setType (highPass ? TptStateVariableFilter::Type::highpass : TptStateVariableFilter::Type::lowpass);
            copy.setResonance (1.0f / juce::MathConstants<float>::sqrt2);

            for (size_t i = 0; i < signal.size(); ++i)
            {
                // The cut-off moves on every sample, as while a cut-off ramp runs.
                const auto hz = 20.0f * std::pow (1.0009f, static_cast<float> (i % 5000));
                framework.setCutoffFrequency (hz);
                copy.setCutoffFrequency (hz);

                for (size_t c = 0; c < 2; ++c)
                {
                    const auto x = c == 0 ? signal[i] : -0.5f * signal[i];
                    ASSERT_EQ (copy.processSample (c, x), framework.processSample (static_cast<int> (c), x)) << i;
                }
            }
        }
    }
}

TEST (FilterKernels, BiquadMatchesTheFrameworkFilter)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const auto signal = testSignal();

    for (const auto& design : { Coefficients::makeLowShelf (48000.0, 75.0f, 1.0f, 1.1885022f),
                                Coefficients::makePeakFilter (44100.0, 2400.0f, 0.9f, 1.7782794f),
                                Coefficients::makeHighPass (96000.0, 350.0f, 0.707f),
                                Coefficients::makeLowPass (8000.0, 3000.0f, 0.707f) })
    {
        juce::dsp::IIR::Filter<float> framework (design);
        InlineBiquad copy;
        copy.setCoefficients (design);
        auto kernel = copy.getKernel();

        for (const auto x : signal)
            ASSERT_EQ (kernel.processSample (x), framework.processSample (x));

        copy.keepState (kernel);
        copy.reset();
        framework.reset();
        EXPECT_EQ (copy.processSample (0.25f), framework.processSample (0.25f));
    }
}

TEST (FilterKernels, AudioBasicsFilterKernelMatchesTheFramework)
{
    const auto signal = testSignal();

    for (const auto& design : { juce::IIRCoefficients::makeLowShelf (48000.0, 130.0, 1.0, 1.9952623f),
                                juce::IIRCoefficients::makePeakFilter (44100.0, 1000.0, 0.3, 1.1885022f),
                                juce::IIRCoefficients::makeHighPass (48000.0, 45.0, 2.0),
                                juce::IIRCoefficients::makeLowPass (11025.0, 4961.25, 0.707) })
    {
        juce::IIRFilter framework;
        InlineIIRFilter copy;
        framework.setCoefficients (design);
        copy.setCoefficients (design);
        auto kernel = copy.getKernel();

        // The tail into silence reaches the flush to zero of tiny outputs.
        for (const auto x : signal)
            ASSERT_EQ (kernel.processSample (x * 1.0e-3f), framework.processSingleSampleRaw (x * 1.0e-3f));

        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ (kernel.processSample (0.0f), framework.processSingleSampleRaw (0.0f)) << i;
    }
}
