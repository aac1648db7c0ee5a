#pragma once

#include "GuiTestSupport.h"

#include <EmbeddedResources.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Pictures for the look-and-feel and widget tests: drawing into images, finding what was drawn, and the
// plug-in's own backgrounds behind the widgets (the editor draws its 1600 by 960 images over 800 by 480).
namespace LafTest
{
    // Draws into a transparent ARGB image of the logical size at the scale.
    inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& draw, float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        draw (g);
        return image;
    }

    // The bounds of the pixels whose alpha is above the threshold; empty when there are none.
    inline juce::Rectangle<int> drawnBounds (const juce::Image& image, int alphaAbove = 0)
    {
        int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > alphaAbove)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }

        return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    }

    inline bool isBlank (const juce::Image& image) { return drawnBounds (image).isEmpty(); }

    inline bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    // The colour of the most opaque pixel (the first found): the ink of a text drawn on nothing.
    inline juce::Colour strongestPixel (const juce::Image& image)
    {
        juce::Colour best = juce::Colours::transparentBlack;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > best.getAlpha())
                    best = c;

        return best;
    }

    // Windows of these tests sit apart from the harness's default spot (80, 80) and from each other, in the
    // lower right of the 1280 by 800 display: GUI test processes run side by side on one display. Each spot
    // has room for its test's window (spot 4 for the 184 by 180 character stage, the others up to 80 by 48,
    // spots 5 and 7 up to 100 by 60, spot 6 up to 120 by 60, spot 2 up to 90 by 50).
    inline juce::Point<int> windowSpot (int index)
    {
        static const juce::Point<int> spots[] { { 900, 560 }, { 990, 560 }, { 1080, 560 }, { 900, 620 }, { 1090, 615 }, { 990, 620 },
                                                { 900, 680 }, { 900, 740 }, { 1005, 680 }, { 1005, 740 }, { 1180, 560 } };
        return spots[juce::jlimit (0, (int) std::size (spots) - 1, index)];
    }

    // The pointer is the display's, and X brings its crossing events a little after a move (or after another
    // process moved it): move, let them arrive, and try again until the component sees the pointer as asked.
    // Checks that follow without pumping the message loop see that state, whatever comes later.
    inline bool pointerOver (GuiTest::TestWindow& window, const juce::Component& target, juce::Point<int> position)
    {
        for (int attempt = 0; attempt < 25; ++attempt)
        {
            window.moveMouse (position);
            GuiTest::pump (40);

            if (target.isMouseOver (true))
                return true;
        }

        return false;
    }

    inline bool pointerAway (GuiTest::TestWindow& window, const juce::Component& target)
    {
        for (int attempt = 0; attempt < 25; ++attempt)
        {
            window.leave();
            GuiTest::pump (40);

            if (! target.isMouseOver (true))
                return true;
        }

        return false;
    }

    inline juce::Image backgroundImage() { return juce::ImageCache::getFromMemory (EmbeddedResources::PIVRA_BG_png, EmbeddedResources::PIVRA_BG_pngSize); }
    inline juce::Image gritImage() { return juce::ImageCache::getFromMemory (EmbeddedResources::PIVRA_BG_GRIT_png, EmbeddedResources::PIVRA_BG_GRIT_pngSize); }

    // A piece of the editor: the background image's crop behind children placed in editor coordinates.
    class Backdrop : public juce::Component
    {
    public:
        Backdrop (const juce::Image& background, juce::Rectangle<int> editorArea) : image (background), area (editorArea)
        {
            setSize (area.getWidth(), area.getHeight());
            setOpaque (true);
        }

        void place (juce::Component& child, juce::Rectangle<int> editorBounds)
        {
            addAndMakeVisible (child);
            child.setBounds (editorBounds - area.getPosition());
        }

        void paint (juce::Graphics& g) override
        {
            // The editor stretches the whole image over 800 by 480: draw the same transform, clipped.
            const auto sx = (float) image.getWidth() / 800.0f, sy = (float) image.getHeight() / 480.0f;
            g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / sx, 1.0f / sy)
                                               .translated ((float) -area.getX(), (float) -area.getY()));
        }

    private:
        juce::Image image;
        juce::Rectangle<int> area;
    };
}
