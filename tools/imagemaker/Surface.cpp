/*
 * A Surface owns an ARGB software image and a scale from drawing units to pixels, and every area
 * it takes is given in units. For a drop shadow, the shape is rendered into a float coverage map,
 * blurred with repeated box passes and composited as the alpha of a colour. An inner shadow
 * inverts an offset copy of the coverage, blurs it, and clips the result by the unshifted shape.
 * Grain and mottle shift each pixel's colour by hash noise of its pixel position and a seed, so
 * the same seed always gives the same texture at the same place.
 */
#include "Surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace imagemaker
{
    namespace
    {
        // A single-channel coverage map over a pixel area, in floats so that wide blurs do not band.
        struct CoverageMap
        {
            juce::Rectangle<int> area;
            std::vector<float> values;

            float at (int x, int y) const noexcept
            {
                // x and y are image coordinates and must lie inside the area. They are turned into
                // a row-major index relative to the area's top-left corner.
                return values[(size_t) ((y - area.getY()) * area.getWidth() + (x - area.getX()))];
            }
        };

        CoverageMap renderCoverage (const juce::Path& shape, const juce::AffineTransform& toPixels, juce::Rectangle<int> area)
        {
            CoverageMap map { area, std::vector<float> ((size_t) area.getWidth() * (size_t) area.getHeight(), 0.0f) };
            // The scratch image covers only the area. The path is moved by minus the area's origin
            // so that the area's top-left corner lands on pixel (0, 0).
            juce::Image single (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());

            {
                // This Graphics lives in its own scope, so it is destroyed before the pixels are
                // read back below.
                juce::Graphics g (single);
                g.setColour (juce::Colours::white);
                g.fillPath (shape, toPixels.translated ((float) -area.getX(), (float) -area.getY()));
            }

            const juce::Image::BitmapData pixels (single, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    map.values[(size_t) (y * area.getWidth() + x)] = (float) *pixels.getPixelPointer (x, y) / 255.0f;

            return map;
        }

        // One box pass along lines of a buffer, edges extended.
        void boxPass (std::vector<float>& data, int lineCount, int lineLength, int step, int lineStep, int radius)
        {
            // Each line is copied out first because the running sum reads neighbours ahead of the
            // position being written in place. Positions beyond either end repeat the end value.
            if (radius < 1)
                return;

            std::vector<float> line ((size_t) lineLength);
            const auto width = (float) (2 * radius + 1);

            for (int l = 0; l < lineCount; ++l)
            {
                // Rows use a step of 1 and a line step of the width. Columns use a step of the
                // width and a line step of 1.
                auto* start = data.data() + (size_t) l * (size_t) lineStep;

                for (int i = 0; i < lineLength; ++i)
                    line[(size_t) i] = start[(size_t) i * (size_t) step];

                const auto sample = [&] (int i) { return line[(size_t) std::clamp (i, 0, lineLength - 1)]; };

                // The sum starts with the window from -radius to radius around index 0. Each step
                // then adds the sample entering on the right and drops the one leaving on the
                // left, so the cost does not grow with the radius.
                float sum = 0.0f;

                for (int i = -radius; i <= radius; ++i)
                    sum += sample (i);

                for (int i = 0; i < lineLength; ++i)
                {
                    start[(size_t) i * (size_t) step] = sum / width;
                    sum += sample (i + radius + 1) - sample (i - radius);
                }
            }
        }

        // Three box passes per axis approximate a gaussian of the given sigma (in pixels).
        void gaussianBlur (CoverageMap& map, float sigma)
        {
            // Blurs under 0.3 pixels are skipped entirely.
            if (sigma < 0.3f)
                return;

            // Box widths whose three-fold convolution has the wanted variance.
            const auto idealWidth = std::sqrt (12.0f * sigma * sigma / 3.0f + 1.0f);
            // One box of width w has variance (w² - 1) / 12, so three of them reach sigma² when w
            // = sqrt(4 sigma² + 1). For sigma 4, w is about 8.06, the radius rounds to 4 and the
            // width to 9.
            const auto radius = std::max (1, (int) std::lround ((idealWidth - 1.0f) * 0.5f));
            const auto w = map.area.getWidth();
            const auto h = map.area.getHeight();

            // Each pass blurs rows and then columns, since the box filter separates by axis.
            for (int pass = 0; pass < 3; ++pass)
            {
                boxPass (map.values, h, w, 1, w, radius);
                boxPass (map.values, w, h, w, 1, radius);
            }
        }

        std::uint32_t mix (std::uint32_t v) noexcept
        {
            // Scrambles the bits so that neighbouring inputs give unrelated outputs.
            v ^= v >> 16;
            v *= 0x7feb352dU;
            v ^= v >> 15;
            v *= 0x846ca68bU;
            v ^= v >> 16;
            return v;
        }

        // Eases from 0 to 1 with zero slope at both ends, so interpolated noise shows no creases
        // along cell borders.
        float smoothStep (float x) noexcept { return x * x * (3.0f - 2.0f * x); }

        // Paints the colour over the image with the coverage as alpha, limited to the clip's coverage.
        void composite (juce::Image& image, const CoverageMap& coverage, const CoverageMap* clip, juce::Colour colour)
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
            const auto& area = coverage.area;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    // The clip's coverage multiplies the amount, which is capped at 1.
                    // withMultipliedAlpha also scales the colour's own alpha.
                    auto amount = coverage.at (x, y);

                    if (clip != nullptr)
                        amount *= clip->at (x, y);

                    if (amount <= 0.0f)
                        continue;

                    auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                    pixel->blend (colour.withMultipliedAlpha (std::min (amount, 1.0f)).getPixelARGB());
                }
        }

        // Moves a pixel's red, green and blue by delta levels, keeping them valid for its alpha.
        void shiftPixel (const juce::Image::BitmapData& pixels, int x, int y, float delta)
        {
            // The pixels are premultiplied, so no channel may exceed alpha. The shift is scaled by
            // alpha: at alpha 128, a delta of 10 moves each channel by about 5 levels.
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const auto alpha = (int) pixel->getAlpha();

            if (alpha == 0)
                return;

            const auto scaled = delta * (float) alpha / 255.0f;
            const auto shift = [&] (juce::uint8 c) { return (juce::uint8) std::clamp ((int) std::lround ((float) c + scaled), 0, alpha); };
            pixel->setARGB ((juce::uint8) alpha, shift (pixel->getRed()), shift (pixel->getGreen()), shift (pixel->getBlue()));
        }
    }

    float hashNoise (int x, int y, std::uint32_t seed) noexcept
    {
        // x and y are hashed together through nested mixes with the seed. The low 24 bits are then
        // divided by 0x7fffff, which gives a range of -1 to just above 1.
        const auto h = mix ((std::uint32_t) x * 0x9e3779b1U ^ mix ((std::uint32_t) y * 0x85ebca77U ^ seed));
        return (float) (h & 0xffffffU) / (float) 0x7fffff - 1.0f;
    }

    Surface::Surface (int widthInPixels, int heightInPixels, float pixelsPerUnit)
        : image (juce::Image::ARGB, widthInPixels, heightInPixels, true, juce::SoftwareImageType()),
          scale (pixelsPerUnit)
    {
    }

    juce::Rectangle<int> Surface::toPixels (juce::Rectangle<float> area) const
    {
        // Scales to pixels, grows the result to whole pixels and clips it to the image, so that
        // callers' loops stay inside.
        return (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    }

    void Surface::dropShadow (const juce::Path& shape, juce::Colour colour, float blur, juce::Point<float> offset)
    {
        // The blur is given in units; sigma is in pixels.
        const auto sigma = blur * scale;
        const auto toImage = juce::AffineTransform::scale (scale).translated (offset * scale);
        // The area is grown by 3 sigma plus 2 pixels so that the blurred tail fits inside it.
        // Where the clip to the image bounds cuts it short, the blur repeats the edge values.
        const auto area = shape.getBoundsTransformed (toImage).getSmallestIntegerContainer()
                              .expanded ((int) std::ceil (3.0f * sigma) + 2)
                              .getIntersection (image.getBounds());

        if (area.isEmpty())
            return;

        auto coverage = renderCoverage (shape, toImage, area);
        gaussianBlur (coverage, sigma);
        composite (image, coverage, nullptr, colour);
    }

    void Surface::innerShadow (const juce::Path& shape, juce::Colour colour, float blur, juce::Point<float> offset)
    {
        const auto sigma = blur * scale;
        const auto toImage = juce::AffineTransform::scale (scale);
        const auto area = shape.getBoundsTransformed (toImage).getSmallestIntegerContainer()
                              .expanded ((int) std::ceil (3.0f * sigma + offset.getDistanceFromOrigin() * scale) + 2)
                              .getIntersection (image.getBounds());

        if (area.isEmpty())
            return;

        // This inversion is 1 wherever the shifted shape does not reach. With an offset of (0, 2),
        // the uncovered band lies along the original shape's top edge, so the blurred shadow falls
        // just inside that edge.
        auto outside = renderCoverage (shape, toImage.translated (offset * scale), area);

        for (auto& v : outside.values)
            v = 1.0f - v;

        gaussianBlur (outside, sigma);
        const auto inside = renderCoverage (shape, toImage, area);
        // Clipping by the unshifted shape keeps the shadow inside it.
        composite (image, outside, &inside, colour);
    }

    void Surface::addGrain (juce::Rectangle<float> area, float amplitude, std::uint32_t seed)
    {
        const auto pixelArea = toPixels (area);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

        for (int y = pixelArea.getY(); y < pixelArea.getBottom(); ++y)
            for (int x = pixelArea.getX(); x < pixelArea.getRight(); ++x)
            {
                // The mean of two hashes: a softer, film-like distribution than plain uniform noise.
                const auto n = 0.5f * (hashNoise (x, y, seed) + hashNoise (x, y, seed ^ 0x5bd1e995U));
                // The mean of two uniform values gives a triangular distribution from -1 to 1. The
                // amplitude is in colour levels.
                shiftPixel (pixels, x, y, n * amplitude);
            }
    }

    // Value noise with three octaves: each octave halves the cell size, gets its own seed and has
    // half the weight of the one before.
    void Surface::addMottle (juce::Rectangle<float> area, float featureSize, float amplitude, std::uint32_t seed)
    {
        const auto pixelArea = toPixels (area);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        constexpr std::array<float, 3> octaveWeights { 1.0f, 0.5f, 0.25f };

        for (int y = pixelArea.getY(); y < pixelArea.getBottom(); ++y)
            for (int x = pixelArea.getX(); x < pixelArea.getRight(); ++x)
            {
                float value = 0.0f;
                // The cell size is in pixels. A feature size of 8 units at a scale of 2 gives
                // cells of 16, 8 and 4 pixels.
                auto cell = featureSize * scale;

                for (size_t octave = 0; octave < octaveWeights.size(); ++octave)
                {
                    const auto fx = (float) x / cell;
                    const auto fy = (float) y / cell;
                    const auto ix = (int) std::floor (fx);
                    const auto iy = (int) std::floor (fy);
                    const auto tx = smoothStep (fx - (float) ix);
                    const auto ty = smoothStep (fy - (float) iy);
                    const auto octaveSeed = seed + (std::uint32_t) octave * 7919U;
                    // The hash at the four lattice corners is blended with smoothstep weights,
                    // first along x and then along y.
                    const auto top = juce::jmap (tx, hashNoise (ix, iy, octaveSeed), hashNoise (ix + 1, iy, octaveSeed));
                    const auto bottom = juce::jmap (tx, hashNoise (ix, iy + 1, octaveSeed), hashNoise (ix + 1, iy + 1, octaveSeed));
                    value += octaveWeights[octave] * juce::jmap (ty, top, bottom);
                    cell *= 0.5f;
                }

                // The octave weights add up to 1.75, so dividing by that keeps the shift within
                // plus or minus the amplitude.
                shiftPixel (pixels, x, y, value * amplitude / 1.75f);
            }
    }
}
