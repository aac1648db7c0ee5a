#pragma once

#include <cmath>

// The topology-preserving state-variable filter (a trapezoidal integrator pair, resonance R = 1/Q) with
// its step written as a linear state update: s' = A s + B x, output y = C s + D x. The transfer function
// is the one of the framework's StateVariableTPTFilter; this form keeps the dependency from one sample's
// state to the next at one multiply and two adds, and lets a chunk that does not hear the filter update
// its state alone.
struct StateVariableDesign
{
    enum class Type { lowpass, highpass };

    float a11 = 1.0f, a12 = 0.0f, b1 = 0.0f;   // s1' = a11 s1 + a12 s2 + b1 x
    float a21 = 0.0f, a22 = 1.0f, b2 = 0.0f;   // s2' = a21 s1 + a22 s2 + b2 x
    float o1 = 0.0f, o2 = 0.0f, ox = 1.0f;     // y = o1 s1 + o2 s2 + ox x

    static StateVariableDesign make (Type type, double cutoffHz, double sampleRate, double resonance) noexcept
    {
        // The framework's arithmetic: g = tan (pi fc / fs), R2 = 1 / resonance, h = 1 / (1 + R2 g + g^2);
        // yHP = h (x - (g + R2) s1 - s2), yBP = g yHP + s1, yLP = g yBP + s2, s1' = 2 yBP - s1, s2' = 2 yLP - s2.
        const auto g = std::tan (3.141592653589793 * cutoffHz / sampleRate);
        const auto R2 = 1.0 / resonance;
        const auto h = 1.0 / (1.0 + R2 * g + g * g);
        const auto a = h * (g + R2);

        StateVariableDesign d;
        d.a11 = static_cast<float> (1.0 - 2.0 * g * a);
        d.a12 = static_cast<float> (-2.0 * g * h);
        d.b1 = static_cast<float> (2.0 * g * h);
        d.a21 = static_cast<float> (2.0 * g * (1.0 - g * a));
        d.a22 = static_cast<float> (1.0 - 2.0 * g * g * h);
        d.b2 = static_cast<float> (2.0 * g * g * h);

        if (type == Type::highpass)
        {
            d.ox = static_cast<float> (h);
            d.o1 = static_cast<float> (-a);
            d.o2 = static_cast<float> (-h);
        }
        else
        {
            d.ox = static_cast<float> (g * g * h);
            d.o1 = static_cast<float> (g * (1.0 - g * a));
            d.o2 = static_cast<float> (1.0 - g * g * h);
        }

        return d;
    }

    float output (float x, float s1, float s2) const noexcept { return ox * x + (o1 * s1 + o2 * s2); }

    void advance (float x, float& s1, float& s2) const noexcept
    {
        const auto next1 = a11 * s1 + (a12 * s2 + b1 * x);
        const auto next2 = a21 * s1 + (a22 * s2 + b2 * x);
        s1 = next1;
        s2 = next2;
    }
};
