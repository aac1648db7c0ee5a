/*
 * Checks the six PNG images built into the program. Each header must declare 8-bit RGBA at the
 * listed size and decode to that size, the two backgrounds must be opaque, both knob images must
 * point straight up and both slider thumbs must have their solid cap centred. The header checks
 * read the embedded bytes directly, and the other checks use images decoded by
 * juce::ImageFileFormat. The later tests pick images by their index in embeddedImages, so the
 * order of that table matters.
 */
#include <EmbeddedResources.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace
{
    struct EmbeddedImage
    {
        const char* name;
        const char* data;
        int size;
        int width;
        int height;
    };

    // Twice the size at which the editor draws each image.
    const std::array<EmbeddedImage, 6> embeddedImages { {
        { "PIVRA_BG.png", EmbeddedResources::PIVRA_BG_png, EmbeddedResources::PIVRA_BG_pngSize, 1600, 960 },
        { "PIVRA_BG_GRIT.png", EmbeddedResources::PIVRA_BG_GRIT_png, EmbeddedResources::PIVRA_BG_GRIT_pngSize, 1600, 960 },
        { "PIVRA_KNOB_WHITE.png", EmbeddedResources::PIVRA_KNOB_WHITE_png, EmbeddedResources::PIVRA_KNOB_WHITE_pngSize, 192, 192 },
        { "PIVRA_SLIDER_PINK.png", EmbeddedResources::PIVRA_SLIDER_PINK_png, EmbeddedResources::PIVRA_SLIDER_PINK_pngSize, 144, 80 },
        { "PIVRA_SLIDER_WHITE.png", EmbeddedResources::PIVRA_SLIDER_WHITE_png, EmbeddedResources::PIVRA_SLIDER_WHITE_pngSize, 80, 80 },
        { "VUSK_KNOB_WHITE.png", EmbeddedResources::VUSK_KNOB_WHITE_png, EmbeddedResources::VUSK_KNOB_WHITE_pngSize, 128, 128 },
    } };

    // PNG stores its header numbers with the most significant byte first.
    std::uint32_t bigEndian32 (const char* bytes)
    {
        const auto* b = reinterpret_cast<const unsigned char*> (bytes);
        return (std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | std::uint32_t (b[3]);
    }

    juce::Image decode (const EmbeddedImage& image)
    {
        return juce::ImageFileFormat::loadFrom (image.data, (size_t) image.size);
    }

    // Accepts a nearly opaque pixel whose red is high and well above its green.
    bool isAccentPink (juce::Colour c)
    {
        return c.getAlpha() > 200 && c.getRed() > 200 && c.getRed() - c.getGreen() > 70;
    }
}

TEST (EmbeddedImages, AreEightBitRgbaPngsAtTheirExpectedSizes)
{
    for (const auto& image : embeddedImages)
    {
        SCOPED_TRACE (image.name);
        // A PNG's 8-byte signature plus its IHDR chunk take 33 bytes, so at least 34 must be
        // present before the header fields are read.
        ASSERT_GT (image.size, 33);
        // After the signature come the chunk's 4-byte length and then its type at byte 12,
        // followed by width at 16, height at 20, bit depth at 24 and colour type at 25.
        EXPECT_EQ (juce::String (image.data + 12, 4), "IHDR");
        EXPECT_EQ (bigEndian32 (image.data + 16), (std::uint32_t) image.width);
        EXPECT_EQ (bigEndian32 (image.data + 20), (std::uint32_t) image.height);
        EXPECT_EQ (image.data[24], 8); // bit depth
        EXPECT_EQ (image.data[25], 6); // colour type: RGB with alpha

        const auto decoded = decode (image);
        ASSERT_TRUE (decoded.isValid());
        EXPECT_EQ (decoded.getWidth(), image.width);
        EXPECT_EQ (decoded.getHeight(), image.height);
    }
}

TEST (EmbeddedImages, BackgroundsAreOpaque)
{
    for (const auto* image : { &embeddedImages[0], &embeddedImages[1] })
    {
        SCOPED_TRACE (image->name);
        const auto decoded = decode (*image);

        // Samples every seventh pixel in each direction; the ASSERT stops at the first one that is
        // not fully opaque and reports its position.
        for (int y = 0; y < decoded.getHeight(); y += 7)
            for (int x = 0; x < decoded.getWidth(); x += 7)
                ASSERT_EQ (decoded.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;
    }
}

// The knob look-and-feels turn the whole image from 1.2 pi to 2.8 pi clockwise, so the pointer must
// point straight up at rest, or every value would be shown at the wrong angle.
TEST (EmbeddedImages, KnobPointersPointStraightUp)
{
    for (const auto* image : { &embeddedImages[2], &embeddedImages[5] })
    {
        SCOPED_TRACE (image->name);
        const auto knob = decode (*image);
        // For the 192-pixel knob the centre is 96 and the inset 38, so (96, 38) near the top must
        // be pink while (96, 153), (38, 96) and (153, 96) at the bottom, left and right must not
        // be.
        const auto centre = knob.getWidth() / 2;
        const auto inset = knob.getHeight() / 5;

        EXPECT_TRUE (isAccentPink (knob.getPixelAt (centre, inset)));
        EXPECT_FALSE (isAccentPink (knob.getPixelAt (centre, knob.getHeight() - 1 - inset)));
        EXPECT_FALSE (isAccentPink (knob.getPixelAt (inset, knob.getHeight() / 2)));
        EXPECT_FALSE (isAccentPink (knob.getPixelAt (knob.getWidth() - 1 - inset, knob.getHeight() / 2)));
    }
}

// The thumb look-and-feel puts the image's centre on the value: the solid cap must be centred in it.
TEST (EmbeddedImages, ThumbCapsAreCentredOnTheValue)
{
    for (const auto* image : { &embeddedImages[3], &embeddedImages[4] })
    {
        SCOPED_TRACE (image->name);
        const auto thumb = decode (*image);
        const auto column = thumb.getWidth() / 2;
        int top = -1, bottom = -1;

        // Scans the middle column for the first and last fully opaque rows; any rows between them
        // count, whatever they hold.
        for (int y = 0; y < thumb.getHeight(); ++y)
        {
            if (thumb.getPixelAt (column, y).getAlpha() == 255)
            {
                if (top < 0)
                    top = y;

                bottom = y;
            }
        }

        ASSERT_GE (top, 0);
        // The span's midpoint must fall within one pixel of the image's midpoint; for example,
        // rows 30 to 49 of an 80-row image give 40 against 40.
        EXPECT_NEAR (0.5 * (top + bottom + 1), 0.5 * thumb.getHeight(), 1.0);
    }
}
