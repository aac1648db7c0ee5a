#pragma once

#include <juce_graphics/juce_graphics.h>

#include <compare>

// Blurred shadow images, rendered once per distinct shape and kept for the process: a panel of unchanged size
// then costs two image draws per paint instead of two blurs. Shared by every editor in the process; the
// images are bounded by a byte budget, the least recently used going first.
struct ShadowKey
{
    int width = 1;
    int height = 1;
    int cornerRadiusHundredths = 0; // so radii that differ only by float noise share an image
    int blurRadius = 2;
    juce::uint32 argb = 0;

    auto operator<=> (const ShadowKey&) const = default;
};

// The margin around the shape that the blur spreads into, on every side.
constexpr int shadowPaddingFor (int blurRadius) noexcept
{
    return blurRadius * 2 + 6 > 6 ? blurRadius * 2 + 6 : 6;
}

// A rounded rectangle of width by height (each at least 1) in the colour, inside the padding of the blur,
// blurred with the radius limited to 2..254.
juce::Image renderShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius);

// The cached image for the shape, rendered on a miss. Sizes below 1 count as 1 and blurs below 2 as 2. The
// image shares its pixels with the cache entry; it stays valid even once the entry is evicted.
juce::Image getCachedShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int blurRadius);

namespace ShadowCache
{
    struct Stats
    {
        int images = 0;
        size_t bytes = 0;
        int hits = 0;
        int misses = 0;
    };

    // Comfortably above what the panels of a few open editors need (about a megabyte per shadow).
    inline constexpr size_t defaultByteBudget = 32 * 1024 * 1024;

    Stats getStats();
    void setByteBudget (size_t bytes);
    size_t getByteBudget();
    // Drops every image and zeroes the counts.
    void clear();
}
