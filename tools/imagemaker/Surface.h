#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace imagemaker
{
    // An ARGB image that is painted in design units: one unit is `scale` pixels (the editor draws the
    // images at half size, so the images are painted at scale 2 in the editor's own coordinates).
    // Besides plain JUCE painting it offers the soft effects the JUCE renderer lacks: blurred drop
    // shadows, inner shadows and grain, all deterministic.
    class Surface
    {
    public:
        Surface (int widthInPixels, int heightInPixels, float pixelsPerUnit);

        const juce::Image& getImage() const noexcept { return image; }
        float getScale() const noexcept { return scale; }

        // Runs fn with a graphics context already scaled to design units.
        template <typename PaintFunction>
        void paint (PaintFunction&& fn)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            fn (g);
        }

        // A soft shadow of the shape, offset and blurred (blur is the gaussian sigma in design units).
        void dropShadow (const juce::Path& shape, juce::Colour colour, float blur, juce::Point<float> offset);

        // Shade inside the shape as if its rim stood above it: the outside of the shape, offset and
        // blurred, painted only within the shape.
        void innerShadow (const juce::Path& shape, juce::Colour colour, float blur, juce::Point<float> offset);

        // Even luminance noise of the given amplitude (in 8-bit levels) over the area, from a fixed seed.
        void addGrain (juce::Rectangle<float> area, float amplitude, std::uint32_t seed);

        // Smooth value noise (cloudy mottling) of the given feature size and amplitude over the area.
        void addMottle (juce::Rectangle<float> area, float featureSize, float amplitude, std::uint32_t seed);

    private:
        juce::Rectangle<int> toPixels (juce::Rectangle<float> area) const;

        juce::Image image;
        float scale;
    };

    // Deterministic hash noise in [-1, 1] for a pixel and a seed.
    float hashNoise (int x, int y, std::uint32_t seed) noexcept;
}
