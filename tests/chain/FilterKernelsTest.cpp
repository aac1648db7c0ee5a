/*
 * Feeds one fixed test signal through each inline kernel and the framework filter it copies, one
 * sample at a time, and compares every output. The state-variable design is checked against a
 * double-precision TPT filter while its cut-off is redesigned on every sample. For the biquads, a
 * kernel taken with getKernel runs the signal, keepState hands its state back to the owner, and
 * after a reset the owner itself must match again.
 */
#include "dsp/InlineBiquad.h"
#include "dsp/InlineIIRFilter.h"
#include "dsp/StateVariableFilter.h"

#include <gtest/gtest.h>

// The chain's inline filter kernels against the framework classes: the biquads bit for bit, the
// state-variable filter within float rounding.
namespace
{
    // 6000 samples: a 0.6 sine, ±0.3 noise from seed 99 so every run is the same, and a 0.9
    // impulse at sample 3000.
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

// The input filters' state-update form against the framework's state-variable filter in double precision:
// the same response, within float rounding, down to a 10 Hz high-pass at 192 kHz and with the cut-off moving
// on every sample.
TEST (FilterKernels, StateVariableDesignMatchesTheFrameworkFilter)
{
    const auto signal = testSignal();

    for (const auto highPass : { false, true })
    {
        for (const auto rate : { 44100.0, 96000.0, 192000.0 })
        {
            for (const auto moving : { false, true })
            {
                juce::dsp::StateVariableTPTFilter<double> reference;
                reference.prepare ({ rate, 512, 2 });
                reference.setType (highPass ? juce::dsp::StateVariableTPTFilterType::highpass : juce::dsp::StateVariableTPTFilterType::lowpass);
                reference.setResonance (1.0 / std::sqrt (2.0));

                const auto type = highPass ? StateVariableDesign::Type::highpass : StateVariableDesign::Type::lowpass;
                std::array<float, 2> s1 {}, s2 {};
                double largestError = 0.0;

                // 24,000 samples, using the signal four times over. The sweep rises 0.09 % per
                // sample from 10 Hz to about 13.3 kHz at step 7999, then restarts. The held cases
                // test the extremes: a 10 Hz high-pass or a low-pass at 0.45 of the rate.
                for (size_t i = 0; i < 4 * signal.size(); ++i)
                {
                    // A cut-off sweep from 10 Hz up, or one of the extremes held.
                    const auto hz = moving ? 10.0f * std::pow (1.0009f, static_cast<float> (i % 8000))
                                           : (highPass ? 10.0f : 0.45f * static_cast<float> (rate));
                    reference.setCutoffFrequency (hz);
                    // The design is rebuilt on every sample, so both filters see a changing
                    // cut-off while their state carries over.
                    const auto design = StateVariableDesign::make (type, hz, rate, 1.0 / std::sqrt (2.0));

                    for (size_t c = 0; c < 2; ++c)
                    {
                        // Channel 1 gets −0.5 times the signal, so each channel's state s1[c],
                        // s2[c] must stay separate.
                        const auto x = (c == 0 ? 1.0f : -0.5f) * signal[i % signal.size()];
                        // output reads the state and advance moves it on, in that order; the
                        // reference does both in one processSample call.
                        const auto y = design.output (x, s1[c], s2[c]);
                        design.advance (x, s1[c], s2[c]);
                        largestError = std::max (largestError, std::abs (y - reference.processSample (static_cast<int> (c), x)));
                    }
                }

                EXPECT_LT (largestError, 2.0e-5) << (highPass ? "high-pass " : "low-pass ") << rate << (moving ? " moving" : "");
            }
        }
    }
}

TEST (FilterKernels, BiquadMatchesTheFrameworkFilter)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const auto signal = testSignal();

    // Four designs at four rates; the last puts a 3 kHz cut-off close to the 4 kHz Nyquist limit
    // of an 8 kHz rate.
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

        // The kernel's state goes back to the owner. After both filters are reset, a single 0.25
        // must still give the same output.
        copy.keepState (kernel);
        copy.reset();
        framework.reset();
        EXPECT_EQ (copy.processSample (0.25f), framework.processSample (0.25f));
    }
}

TEST (FilterKernels, AudioBasicsFilterKernelMatchesTheFramework)
{
    const auto signal = testSignal();

    // The last cut-off is 0.45 of its 11025 Hz rate.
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

        // 20,000 zeros follow the signal, each compared exactly, so tiny values must be flushed on
        // the same samples as in the framework filter.
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ (kernel.processSample (0.0f), framework.processSingleSampleRaw (0.0f)) << i;
    }
}
