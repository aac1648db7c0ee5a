#pragma once

#include <juce_graphics/juce_graphics.h>

// A blur whose kernel is a triangle of radius r: each output pixel is the sum over j = -r..r of
// (r + 1 - |j|) * p[k + j], divided by (r + 1)^2, with the edge pixels repeated beyond the image. A horizontal
// then a vertical pass, each in place and in constant time per pixel whatever the radius. Every channel is
// blurred alike, which is right for premultiplied ARGB.
namespace StackBlur
{
    inline constexpr int maxRadius = 254;

    // The division by (r + 1)^2 as (sum * multiplier) >> shift: the multiplier is the smallest integer at or
    // above 2^shift / (r + 1)^2, and the shift the smallest that puts that quotient above 256. Both the
    // largest sum times the multiplier and the result stay in range (at most 2^32 - 1 and 255).
    struct Divisor
    {
        juce::uint32 multiplier;
        int shift;
    };

    constexpr Divisor divisorFor (int radius) noexcept
    {
        const auto weight = static_cast<juce::uint64> (radius + 1) * static_cast<juce::uint64> (radius + 1);
        int shift = 0;

        while ((juce::uint64 { 1 } << shift) <= weight * 256)
            ++shift;

        const auto multiplier = ((juce::uint64 { 1 } << shift) + weight - 1) / weight;
        return { static_cast<juce::uint32> (multiplier), shift };
    }

    // Blurs the image in place; the radius is limited to 1..maxRadius (below 1 nothing happens). Four, three
    // or one channel per pixel, by the image's format.
    void blurImage (juce::Image& image, int radius);
}
