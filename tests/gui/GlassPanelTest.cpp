/*
 * Unit tests for glass-panel drawing and the two pieces beneath it. StackBlur's integer blur is
 * checked against a floating-point triangle kernel and against its divisor table. The process-wide
 * ShadowCache is checked for the size of its images, which keys count as the same shadow, its hit
 * and miss counters, and least-recently-used eviction under a byte budget. The cache is shared
 * state, so the fixture resets its budget and contents around every test, and the cache tests read
 * getStats counters either from that clean start or as before-and-after differences. The last
 * tests paint drawSoftShadow and drawGlassPanel onto transparent canvases and check where the
 * shadow lands, what the rounded clip keeps, and the values each style holds.
 */
#include "GuiTestSupport.h"
#include "toolkit/GlassPanel.h"
#include "toolkit/ShadowCache.h"
#include "toolkit/StackBlur.h"
#include "toolkit/ThemeColours.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // Every test starts from an empty cache with the default budget, and leaves it so.
    class GlassPanel : public GuiTestCase
    {
    protected:
        // The budget is restored before the clear because the budget test lowers it to 0; left
        // that way, the next test's inserts would evict early.
        void SetUp() override
        {
            GuiTestCase::SetUp();
            ShadowCache::setByteBudget (ShadowCache::defaultByteBudget);
            ShadowCache::clear();
        }

        // Restores the same state on the way out, so later suites that share the process-wide
        // cache also start from it empty.
        void TearDown() override
        {
            ShadowCache::setByteBudget (ShadowCache::defaultByteBudget);
            ShadowCache::clear();
            GuiTestCase::TearDown();
        }
    };

    using StackBlurTest = GlassPanel;
    using ShadowCacheTest = GlassPanel;

    // The triangle kernel in plain floating point, pass by pass, with the edge pixels repeated.
    std::vector<double> referenceBlur (const std::vector<double>& in, int width, int height, int channels, int radius)
    {
        // Each pass weights neighbour j by r+1-|j|, a triangle whose weights sum to (r+1)²; at
        // radius 2 they are 1,2,3,2,1, summing to 9, so a flat line keeps its value after dividing
        // by norm. Indices past either end are clamped with jlimit, so short lines repeat their
        // edge pixel as often as the kernel needs.
        const auto blurPass = [&] (const std::vector<double>& src, bool horizontal)
        {
            std::vector<double> out (src.size());
            const auto norm = static_cast<double> ((radius + 1) * (radius + 1));

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < channels; ++c)
                    {
                        double sum = 0;

                        for (int j = -radius; j <= radius; ++j)
                        {
                            const auto sx = horizontal ? juce::jlimit (0, width - 1, x + j) : x;
                            const auto sy = horizontal ? y : juce::jlimit (0, height - 1, y + j);
                            sum += (radius + 1 - std::abs (j)) * src[static_cast<size_t> ((sy * width + sx) * channels + c)];
                        }

                        out[static_cast<size_t> ((y * width + x) * channels + c)] = sum / norm;
                    }

            return out;
        };

        // Horizontal first, then vertical, each as a separate pass over the previous result,
        // matching the two rounded passes the integer blur makes.
        return blurPass (blurPass (in, true), false);
    }

    int channelsOf (juce::Image::PixelFormat format)
    {
        // Any format other than ARGB or RGB counts as one channel, which is how SingleChannel is
        // covered.
        return format == juce::Image::ARGB ? 4 : (format == juce::Image::RGB ? 3 : 1);
    }

    // The alpha-weighted centre and the total coverage (in pixels of full alpha) of an image.
    struct Coverage
    {
        double x = 0, y = 0, pixels = 0;
    };

    // Each pixel is weighted at its centre (x + 0.5), so a uniform square spanning 56 to 104 has
    // its centre at exactly 80.
    Coverage coverageOf (const juce::Image& image)
    {
        Coverage c;
        double total = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto a = image.getPixelAt (x, y).getAlpha() / 255.0;
                total += a;
                c.x += a * (x + 0.5);
                c.y += a * (y + 0.5);
            }

        return { c.x / total, c.y / total, total };
    }
}

//==============================================================================
TEST_F (StackBlurTest, MatchesTheTriangleKernelWithinTheRoundingOfItsIntegerDivision)
{
    struct Case { juce::Image::PixelFormat format; int width, height, radius; };

    // Lines shorter than the kernel repeat their edge pixels on both sides; one pixel stays itself.
    const Case cases[] {
        { juce::Image::ARGB, 13, 9, 2 }, { juce::Image::ARGB, 17, 11, 5 }, { juce::Image::ARGB, 5, 4, 8 },
        { juce::Image::RGB, 12, 7, 3 },  { juce::Image::SingleChannel, 9, 14, 4 }, { juce::Image::SingleChannel, 1, 1, 3 },
        { juce::Image::ARGB, 3, 20, 254 },
    };

    // A fixed seed gives the same random pixels on every run, so a failure repeats.
    juce::Random random (42);

    for (const auto& c : cases)
    {
        const auto channels = channelsOf (c.format);
        juce::Image image (c.format, c.width, c.height, false, juce::SoftwareImageType());
        std::vector<double> source;

        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
            // The flat source vector is indexed as (y*width+x)*channels+ch, which only lines up
            // with the bitmap if every pixel's channels are packed with no extra bytes.
            ASSERT_EQ (data.pixelStride, channels);

            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    for (int ch = 0; ch < channels; ++ch)
                    {
                        const auto value = static_cast<juce::uint8> (random.nextInt (256));
                        data.getPixelPointer (x, y)[ch] = value;
                        source.push_back (value);
                    }
        }

        StackBlur::blurImage (image, c.radius);
        const auto expected = referenceBlur (source, c.width, c.height, channels, c.radius);

        // Each pass is at most one below or above the exact quotient.
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        double worst = 0;

        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < channels; ++ch)
                    worst = std::max (worst, std::abs (data.getPixelPointer (x, y)[ch] - expected[static_cast<size_t> ((y * c.width + x) * channels + ch)]));

        // Two passes, each at most one away from its exact quotient, bound the total difference by
        // 2.
        EXPECT_LE (worst, 2.0) << c.width << "x" << c.height << " radius " << c.radius << " channels " << channels;
    }
}

TEST_F (StackBlurTest, DividesExactlyWithoutOverflowAtEveryRadius)
{
    // The published divisors at three radii.
    EXPECT_EQ (StackBlur::divisorFor (2).multiplier, 456u);
    // multiplier/2^shift approximates 1/(r+1)²: at radius 2, 9×456 = 4104, just above 4096 = 2^12,
    // so (level×4104)>>12 = level + level/512 rounded down, which is level for every value up to
    // 255.
    EXPECT_EQ (StackBlur::divisorFor (2).shift, 12);
    EXPECT_EQ (StackBlur::divisorFor (8).multiplier, 405u);
    EXPECT_EQ (StackBlur::divisorFor (8).shift, 15);
    EXPECT_EQ (StackBlur::divisorFor (254).multiplier, 259u);
    EXPECT_EQ (StackBlur::divisorFor (254).shift, 24);

    // A flat line keeps its value exactly, the largest sum times the multiplier fits 32 bits.
    for (int r = 1; r <= StackBlur::maxRadius; ++r)
    {
        const auto d = StackBlur::divisorFor (r);
        // The triangle weights of one pass sum to this, so level×weight is the largest sum a flat
        // line at that level produces.
        const auto weight = static_cast<juce::uint64> ((r + 1) * (r + 1));

        for (const juce::uint64 level : { 1u, 128u, 255u })
            ASSERT_EQ ((level * weight * d.multiplier) >> d.shift, level) << "radius " << r;

        // At radius 254: 255×65025×259 = 4294576125, just under 4294967295, so the largest
        // possible sum times the multiplier fits an unsigned 32-bit value.
        ASSERT_LE (255 * weight * d.multiplier, 0xFFFFFFFFull) << "radius " << r;
    }
}

TEST_F (StackBlurTest, RadiiAboveTheTableBlurAsItsLastEntry)
{
    // One opaque white pixel on a transparent strip shows the kernel's whole spread along row 2.
    const auto blurred = [] (int radius)
    {
        juce::Image image (juce::Image::ARGB, 24, 6, true, juce::SoftwareImageType());
        image.setPixelAt (3, 2, juce::Colours::white);
        StackBlur::blurImage (image, radius);
        return image;
    };

    const auto capped = blurred (StackBlur::maxRadius);
    // 300 lies above maxRadius, and every pixel of row 2 must equal the result at maxRadius.
    const auto above = blurred (300);

    for (int x = 0; x < 24; ++x)
        EXPECT_EQ (above.getPixelAt (x, 2).getARGB(), capped.getPixelAt (x, 2).getARGB()) << x;

    // Below one nothing happens.
    EXPECT_EQ (blurred (0).getPixelAt (3, 2).getARGB(), 0xFFFFFFFFu);
}

//==============================================================================
TEST_F (ShadowCacheTest, ImagesCarryTheBlursMarginOnEverySide)
{
    struct Case { int width, height, blur, expectedWidth, expectedHeight; const char* what; };

    // The expected sizes follow a padding of 2×blur+6 per side, with blur raised to at least 2 and
    // the panel to at least one pixel: blur 52 gives 110, blur 2 gives 10, blur 300 gives 606.
    const Case cases[] {
        { 0, 0, 52, 1 + 2 * 110, 1 + 2 * 110, "an empty panel still has a pixel" },
        { 240, 288, 52, 240 + 220, 288 + 220, "the info panel's large shadow" },
        { 10, 20, 0, 10 + 20, 20 + 20, "blur 0 counts as 2" },
        { 10, 20, 1, 10 + 20, 20 + 20, "blur 1 counts as 2" },
        { 4, 4, 300, 4 + 2 * 606, 4 + 2 * 606, "blur 300 pads by 606" },
    };

    for (const auto& c : cases)
    {
        const auto image = getCachedShadowImage (c.width, c.height, 12.0f, juce::Colours::black, c.blur);
        EXPECT_EQ (image.getWidth(), c.expectedWidth) << c.what;
        EXPECT_EQ (image.getHeight(), c.expectedHeight) << c.what;
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB) << c.what;
    }

    // Blur 0 and 1 are the same entry as blur 2.
    EXPECT_EQ (ShadowCache::getStats().images, 4);
}

TEST_F (ShadowCacheTest, HitsOnlyForTheSameSizeRadiusBlurAndColour)
{
    // The cache starts empty, so this first request is the single miss every case below is
    // compared with.
    const auto first = getCachedShadowImage (100, 60, 12.0f, juce::Colours::black, 20);
    EXPECT_EQ (ShadowCache::getStats().misses, 1);

    struct Case { int width, height; float radius; juce::Colour colour; int blur; bool hit; const char* what; };

    // A radius off by 0.001 must still hit while one off by 0.01 must miss; both the colour's
    // alpha and its RGB take part in the key.
    const Case cases[] {
        { 100, 60, 12.0f, juce::Colours::black, 20, true, "the same shadow" },
        { 100, 60, 12.001f, juce::Colours::black, 20, true, "a radius off by float noise" },
        { 100, 60, 12.01f, juce::Colours::black, 20, false, "another radius" },
        { 101, 60, 12.0f, juce::Colours::black, 20, false, "another width" },
        { 100, 61, 12.0f, juce::Colours::black, 20, false, "another height" },
        { 100, 60, 12.0f, juce::Colours::black, 21, false, "another blur" },
        { 100, 60, 12.0f, juce::Colour (0x7A000000), 20, false, "another colour" },
    };

    for (const auto& c : cases)
    {
        const auto before = ShadowCache::getStats();
        const auto image = getCachedShadowImage (c.width, c.height, c.radius, c.colour, c.blur);
        const auto after = ShadowCache::getStats();
        EXPECT_EQ (after.hits - before.hits, c.hit ? 1 : 0) << c.what;
        EXPECT_EQ (after.misses - before.misses, c.hit ? 0 : 1) << c.what;

        if (c.hit)
            EXPECT_EQ (image.getPixelData(), first.getPixelData()) << c.what;
    }
}

TEST_F (ShadowCacheTest, PaintingTheSamePanelTwiceRendersEachShadowOnce)
{
    juce::Image canvas (juce::Image::ARGB, 300, 300, true);
    juce::Graphics g (canvas);

    // A glass panel draws two shadows, its style's shadow1 and shadow2, each its own cache entry:
    // two misses the first time, two hits the second.
    drawGlassPanel (g, { 20.0f, 20.0f, 240.0f, 200.0f }, getDefaultPanelStyle());
    EXPECT_EQ (ShadowCache::getStats().misses, 2);

    drawGlassPanel (g, { 20.0f, 20.0f, 240.0f, 200.0f }, getDefaultPanelStyle());
    EXPECT_EQ (ShadowCache::getStats().misses, 2);
    EXPECT_EQ (ShadowCache::getStats().hits, 2);

    // A transparent shadow draws nothing and caches nothing.
    drawSoftShadow (g, { 20.0f, 20.0f, 50.0f, 50.0f }, 12.0f, juce::Colours::transparentBlack, 20, 2.0f, 3.0f);
    // The image count stays at the two panel shadows.
    EXPECT_EQ (ShadowCache::getStats().images, 2);
}

TEST_F (ShadowCacheTest, StaysWithinItsBudgetDroppingTheLeastRecentlyUsed)
{
    // ARGB takes 4 bytes per pixel, and padding is added on both sides: 50×50 at blur 10 pads by
    // 26, giving 102×102×4 = 41616 bytes.
    const auto bytesFor = [] (int w, int h, int blur) { return static_cast<size_t> ((w + 2 * shadowPaddingFor (blur)) * (h + 2 * shadowPaddingFor (blur)) * 4); };
    const auto one = bytesFor (50, 50, 10);

    // Room for two shadows of this size.
    ShadowCache::setByteBudget (2 * one + one / 2);

    // With a budget of 104040 bytes, two and a half entries' worth, a third entry of this size
    // forces the least recently used one out.
    const auto a = getCachedShadowImage (50, 50, 12.0f, juce::Colours::black, 10);
    getCachedShadowImage (50, 50, 13.0f, juce::Colours::black, 10); // b
    getCachedShadowImage (50, 50, 12.0f, juce::Colours::black, 10); // a used again, b is now the oldest
    getCachedShadowImage (50, 50, 14.0f, juce::Colours::black, 10); // c pushes b out

    auto stats = ShadowCache::getStats();
    EXPECT_EQ (stats.images, 2);
    // Exactly two entries of 41616 remain, a and c.
    EXPECT_EQ (stats.bytes, 2 * one);

    const auto missesBefore = stats.misses;
    getCachedShadowImage (50, 50, 12.0f, juce::Colours::black, 10);
    EXPECT_EQ (ShadowCache::getStats().misses, missesBefore) << "a stayed";
    getCachedShadowImage (50, 50, 13.0f, juce::Colours::black, 10);
    EXPECT_EQ (ShadowCache::getStats().misses, missesBefore + 1) << "b was dropped";

    // One shadow larger than the whole budget is still kept (alone), and an image handed out before its
    // entry went keeps its pixels.
    const auto big = getCachedShadowImage (400, 400, 12.0f, juce::Colours::black, 10);
    // 400×400 at blur 10 needs 452×452×4 = 817216 bytes, far over the budget; the test expects it
    // stored anyway and both smaller entries evicted.
    stats = ShadowCache::getStats();
    EXPECT_EQ (stats.images, 1);
    EXPECT_EQ (stats.bytes, bytesFor (400, 400, 10));
    EXPECT_TRUE (big.isValid());
    // a's entry is gone, but the Image kept here still holds its pixels; its centre lies inside
    // the shadow body at full alpha.
    EXPECT_EQ (a.getPixelAt (a.getWidth() / 2, a.getHeight() / 2).getAlpha(), 255);

    // Lowering the budget drops what no longer fits.
    ShadowCache::setByteBudget (0);
    // Even a zero budget leaves one entry, and adding another keeps the count at one.
    EXPECT_EQ (ShadowCache::getStats().images, 1);
    getCachedShadowImage (50, 50, 12.0f, juce::Colours::black, 10);
    EXPECT_EQ (ShadowCache::getStats().images, 1);
}

//==============================================================================
TEST_F (GlassPanel, ShadowsLieUnderTheGrownShapeMovedDownAndAreBlackWhateverTheContextsColour)
{
    // A square shadow: spread 4 on every side, 10 down, blur 6, at alpha 0x80.
    const juce::Rectangle<float> area (60.0f, 50.0f, 40.0f, 40.0f);

    // The context colour is set to red on the second run to show drawSoftShadow does not take it.
    for (const auto leftColour : { juce::Colours::black, juce::Colours::red })
    {
        juce::Image canvas (juce::Image::ARGB, 220, 220, true);

        {
            juce::Graphics g (canvas);
            g.setColour (leftColour);
            drawSoftShadow (g, area, 0.0f, juce::Colour (0x80FF00FF), 6, 4.0f, 10.0f);
        }

        // Spread 4 grows the square to 56..104 by 46..94, and offset 10 moves it to 56..104 by
        // 56..104, so the alpha-weighted centre is (80, 80).
        const auto c = coverageOf (canvas);
        EXPECT_NEAR (c.x, 80.0, 0.1);
        EXPECT_NEAR (c.y, 80.0, 0.1);
        // Dividing coverage by the shadow's alpha 0x80/255 gives its area; blurring spreads alpha
        // without changing the sum, so it should stay near 48² = 2304, within 2%.
        EXPECT_NEAR (c.pixels / (0x80 / 255.0), 48.0 * 48.0, 48.0 * 48.0 * 0.02);

        const auto centre = canvas.getPixelAt (80, 80);
        // Only the alpha 0x80 of the magenta colour reaches the pixel; neither its RGB nor the
        // context's red does.
        EXPECT_TRUE (GuiTest::coloursMatch (centre, juce::Colour (0x80000000), 1)) << centre.toString();
    }
}

TEST_F (GlassPanel, NothingReachesOutsideTheRoundedShape)
{
    // Both styles carry a corner radius of 18, so both are checked against the same points.
    for (const auto& style : { getDefaultPanelStyle(), makeCalloutPanelStyle (ThemeColours::midGrey) })
    {
        juce::Image canvas (juce::Image::ARGB, 200, 200, true);

        {
            juce::Graphics g (canvas);
            // The panel spans x 40..160 and y 40..140: (100,145) and (100,175) lie below it where
            // the offset shadows fall, (35,90) and (165,90) lie beside it, and (41,41) and
            // (158,138) sit in corners cut off by the radius of 18.
            drawGlassPanel (g, { 40.0f, 40.0f, 120.0f, 100.0f }, style);
        }

        // Below the panel (where the shadows fall), beside it, and in a rounded-off corner.
        for (const auto p : { juce::Point<int> (100, 145), juce::Point<int> (100, 175), juce::Point<int> (35, 90),
                              juce::Point<int> (165, 90), juce::Point<int> (41, 41), juce::Point<int> (158, 138) })
            EXPECT_EQ (canvas.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();

        // Inside, the body covers.
        EXPECT_GT (canvas.getPixelAt (100, 90).getAlpha(), 200);
    }
}

TEST_F (GlassPanel, StylesHoldTheirValues)
{
    const auto d = getDefaultPanelStyle();
    const auto c = makeCalloutPanelStyle (ThemeColours::midGrey);
    // A default-constructed style, which the table below expects to have fully transparent
    // colours.
    const PanelStyle plain;

    struct Colours { const char* field; juce::Colour actual; juce::uint32 expected; };

    const Colours colours[] {
        { "default shadow1", d.shadow1Colour, 0x7A000000 }, { "default shadow2", d.shadow2Colour, 0x3B000000 },
        { "default body top", d.bodyTopColour, 0xDE0F0F12 }, { "default body bottom", d.bodyBottomColour, 0xD1030305 },
        { "default outline", d.outlineColour, 0x33FFFFFF }, { "default highlight", d.highlightColour, 0x1AFFFFFF },
        { "default shade", d.shadeColour, 0x3D000000 },
        { "call-out shadow1", c.shadow1Colour, 0x4C000000 }, { "call-out shadow2", c.shadow2Colour, 0x246E6E6E },
        { "call-out body top", c.bodyTopColour, 0xE6646464 }, { "call-out body bottom", c.bodyBottomColour, 0xD63D3D3D },
        { "call-out outline", c.outlineColour, 0x2EFFFFFF }, { "call-out highlight", c.highlightColour, 0x08FFFFFF },
        { "call-out shade", c.shadeColour, 0x2E000000 },
        { "plain shadow1", plain.shadow1Colour, 0 }, { "plain body top", plain.bodyTopColour, 0 }, { "plain outline", plain.outlineColour, 0 },
    };

    for (const auto& colour : colours)
        EXPECT_EQ (colour.actual.getARGB(), colour.expected) << colour.field << ": " << colour.actual.toString();

    // The Shape members hold references to d, c and plain, which outlive the loop.
    struct Shape { const char* style; const PanelStyle& s; int blur1; float spread1, offset1; int blur2; float spread2, offset2; };

    for (const auto& shape : { Shape { "default", d, 52, 8.0f, 16.0f, 32, 4.0f, 5.0f }, Shape { "call-out", c, 36, 5.0f, 10.0f, 24, 2.0f, 2.0f },
                               Shape { "plain", plain, 52, 8.0f, 16.0f, 28, 2.0f, 3.0f } })
    {
        EXPECT_EQ (shape.s.shadow1Blur, shape.blur1) << shape.style;
        EXPECT_EQ (shape.s.shadow1Spread, shape.spread1) << shape.style;
        EXPECT_EQ (shape.s.shadow1OffsetY, shape.offset1) << shape.style;
        EXPECT_EQ (shape.s.shadow2Blur, shape.blur2) << shape.style;
        EXPECT_EQ (shape.s.shadow2Spread, shape.spread2) << shape.style;
        EXPECT_EQ (shape.s.shadow2OffsetY, shape.offset2) << shape.style;
        // All three styles, the default-constructed one included, share a corner radius of 18 and
        // an outline of 1; only the shadow shapes differ.
        EXPECT_EQ (shape.s.cornerRadius, 18.0f) << shape.style;
        EXPECT_EQ (shape.s.outlineThickness, 1.0f) << shape.style;
    }
}
