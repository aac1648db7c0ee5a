/*
 * Blurs an image in place with a stack blur: each row and then each column goes through blurLine.
 * blurLine keeps a sum of the pixels within the radius, weighted in a triangle, and updates it in
 * constant time per pixel. blurImage rejects invalid input, clamps the radius, maps the pixels
 * read-write and picks the channel count from the pixel format. blurBitmap reuses one stack buffer
 * for every line, and pixels past either end of a line repeat the edge pixel.
 */
#include "toolkit/StackBlur.h"

#include <array>
#include <vector>

namespace StackBlur
{
namespace
{
    // One line of `count` pixels, `step` bytes apart, blurred in place. The stack holds the 2r + 1 pixels
    // under the kernel; the sum of its left half (centre included) leaves the total as the kernel moves on,
    // the sum of its right half joins it.
    template <int channels>
    void blurLine (juce::uint8* first, int count, size_t step, int radius, Divisor divisor, juce::uint32* stack) noexcept
    {
        using Sums = std::array<juce::uint32, channels>;
        // A pixel at distance d from the centre weighs r + 1 - d: radius 2 gives weights 1, 2, 3,
        // 2, 1, which add up to 9.
        const auto stackSize = 2 * radius + 1;
        const auto pixel = [first, step] (int index) noexcept { return first + static_cast<size_t> (index) * step; };
        const auto last = count - 1;

        Sums sum {}, sumIn {}, sumOut {};

        // The left half, centre included, is the first pixel repeated r + 1 times, with weights 1
        // to r + 1. With radius 2 and a first value of 10, sum is 60 and sumOut is 30.
        for (int i = 0; i <= radius; ++i)
        {
            auto* entry = stack + i * channels;

            for (int c = 0; c < channels; ++c)
            {
                entry[c] = first[c];
                sum[c] += first[c] * static_cast<juce::uint32> (i + 1);
                sumOut[c] += first[c];
            }
        }

        for (int i = 1; i <= radius; ++i)
        {
            // Pixels 1 to r fill the right half, clamped to the last pixel, so a line shorter than
            // the radius repeats its end pixel.
            const auto* p = pixel (juce::jmin (i, last));
            auto* entry = stack + (i + radius) * channels;

            for (int c = 0; c < channels; ++c)
            {
                entry[c] = p[c];
                sum[c] += p[c] * static_cast<juce::uint32> (radius + 1 - i);
                sumIn[c] += p[c];
            }
        }

        int centre = radius;
        // This is the index of the furthest pixel read so far.
        int incoming = juce::jmin (radius, last);

        for (int x = 0; x < count; ++x)
        {
            auto* out = pixel (x);

            for (int c = 0; c < channels; ++c)
                out[c] = static_cast<juce::uint8> ((static_cast<juce::uint64> (sum[c]) * divisor.multiplier) >> divisor.shift);

            // Stops at the last pixel, so nothing past the line's end is read.
            if (x == last)
                break;

            // The oldest entry leaves; its slot takes the pixel r + 1 ahead, which is never one already written.
            auto oldest = centre + stackSize - radius;

            if (oldest >= stackSize)
                oldest -= stackSize;

            // Once the end of the line is reached, the last pixel is read again and again, which
            // extends the edge.
            if (incoming < last)
                ++incoming;

            auto* entry = stack + oldest * channels;
            const auto* p = pixel (incoming);

            for (int c = 0; c < channels; ++c)
            {
                // Every entry in the outgoing half loses one unit of weight; the new pixel then
                // joins sumIn, and every incoming entry gains one.
                sum[c] -= sumOut[c];
                sumOut[c] -= entry[c];
                entry[c] = p[c];
                sumIn[c] += p[c];
                sum[c] += sumIn[c];
            }

            if (++centre >= stackSize)
                centre = 0;

            // The new centre crosses from the incoming half to the outgoing half.
            entry = stack + centre * channels;

            for (int c = 0; c < channels; ++c)
            {
                sumOut[c] += entry[c];
                sumIn[c] -= entry[c];
            }
        }
    }

    template <int channels>
    void blurBitmap (const juce::Image::BitmapData& data, int radius)
    {
        const auto divisor = divisorFor (radius);
        // One buffer is sized for a single line and reused by every row and column.
        std::vector<juce::uint32> stack (static_cast<size_t> ((2 * radius + 1) * channels));
        const auto pixelStride = static_cast<size_t> (data.pixelStride);
        const auto lineStride = static_cast<size_t> (data.lineStride);

        for (int y = 0; y < data.height; ++y)
            blurLine<channels> (data.getLinePointer (y), data.width, pixelStride, radius, divisor, stack.data());

        // The column pass works on the row-blurred pixels, so the two one-dimensional passes
        // together give the two-dimensional blur.
        for (int x = 0; x < data.width; ++x)
            blurLine<channels> (data.getPixelPointer (x, 0), data.height, lineStride, radius, divisor, stack.data());
    }
}

void blurImage (juce::Image& image, int radius)
{
    // A radius below 1 leaves the image unchanged, and larger radii are clamped to maxRadius.
    if (! image.isValid() || radius < 1)
        return;

    radius = juce::jmin (radius, maxRadius);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    if (data.width <= 0 || data.height <= 0)
        return;

    switch (data.pixelFormat)
    {
        case juce::Image::ARGB:            blurBitmap<4> (data, radius); break;
        case juce::Image::RGB:             blurBitmap<3> (data, radius); break;
        case juce::Image::SingleChannel:   blurBitmap<1> (data, radius); break;
        // Unknown pixel formats are left untouched.
        case juce::Image::UnknownFormat:
        default:                           break;
    }
}
}
