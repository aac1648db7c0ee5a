#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

// The framework's topology-preserving state-variable filter (juce::dsp::StateVariableTPTFilter<float>), the
// same arithmetic bit for bit, for two channels, with its per-sample step inline. The framework compiles
// that step out of line, and on x86-64 every call spills the whole per-sample loop's register state; the
// input filters run on every sample, so the chain uses this copy (a test holds it to the framework's output).
class TptStateVariableFilter
{
public:
    enum class Type { lowpass, highpass };

    TptStateVariableFilter() noexcept { update(); }

    void setType (Type newType) noexcept { type = newType; }

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        update();
    }

    void setCutoffFrequency (float hz) noexcept
    {
        cutoffFrequency = hz;
        update();
    }

    void setResonance (float newResonance) noexcept
    {
        resonance = newResonance;
        update();
    }

    float getCutoffFrequency() const noexcept { return cutoffFrequency; }

    void reset() noexcept
    {
        s1 = {};
        s2 = {};
    }

    float processSample (size_t channel, float input) noexcept
    {
        auto& ls1 = s1[channel];
        auto& ls2 = s2[channel];

        const auto yHP = h * (input - ls1 * (g + R2) - ls2);

        const auto yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;

        const auto yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;

        return type == Type::highpass ? yHP : yLP;
    }

private:
    void update() noexcept
    {
        g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffFrequency / sampleRate));
        R2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    }

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    std::array<float, 2> s1 {}, s2 {};

    double sampleRate = 44100.0;
    Type type = Type::lowpass;
    float cutoffFrequency = 1000.0f;
    float resonance = static_cast<float> (1.0 / std::sqrt (2.0));
};
