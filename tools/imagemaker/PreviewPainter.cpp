/*
 * Paints a scaled mock-up of the editor. It picks a background by the grit flag, then sketches the
 * top bar, slider thumbs and captions, the rotated release knob, the character buttons and both
 * meters at the geometry's positions. The settings panel is painted last, only when it is open.
 * All coordinates are in editor pixels, and one transform scales them to the output size. The
 * helpers share only the Graphics context, so the order of the calls decides what covers what.
 */
#include "PreviewPainter.h"

#include "EditorGeometry.h"
#include "ThemePalette.h"

#include <algorithm>

namespace imagemaker
{
    namespace
    {
        namespace geo = geometry;

        void drawRotated (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> box, float proportion)
        {
            // The proportion maps linearly onto the rotary range: 0 gives 1.2 pi, 1 gives 2.8 pi,
            // and 0.5 gives 2 pi, a whole turn, so the pointer stands straight up.
            const auto angle = geo::rotaryStart + proportion * (geo::rotaryEnd - geo::rotaryStart);
            const auto w = (float) image.getWidth();
            const auto h = (float) image.getHeight();
            // One uniform scale fits the image into the box; a 192 pixel knob in a 96 pixel box
            // gets 0.5. The image is rotated about its own centre first, then scaled, then moved
            // so that its scaled square sits centred in the box.
            const auto s = std::min (box.getWidth() / w, box.getHeight() / h);
            g.drawImageTransformed (image, juce::AffineTransform::rotation (angle, w * 0.5f, h * 0.5f)
                                               .scaled (s)
                                               .translated (box.getX() + (box.getWidth() - s * w) * 0.5f,
                                                            box.getY() + (box.getHeight() - s * h) * 0.5f));
        }

        void drawBarButton (juce::Graphics& g, const Lettering& lettering, juce::Rectangle<float> area, const juce::String& text,
                            bool lightText, bool roundLeft, bool roundRight, float fontHeight)
        {
            juce::Path shape;
            // The corner flags run top-left, top-right, bottom-left, bottom-right, so each button
            // rounds either both left corners or both right ones. The "<" button rounds its left
            // side and ">" its right, which makes them and the flat name field read as one joined
            // bar.
            shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 12.0f, 12.0f,
                                       roundLeft, roundRight, roundLeft, roundRight);
            g.setColour (theme::charcoal);
            g.fillPath (shape);
            g.setColour (lightText ? theme::cream : theme::nearBlack);
            g.setFont (lettering.font (Face::montserratMedium, fontHeight));
            g.drawText (text, area, juce::Justification::centred);
        }

        void drawFilledButton (juce::Graphics& g, const Lettering& lettering, juce::Rectangle<float> area, const juce::String& text,
                               juce::Colour background, juce::Colour foreground)
        {
            g.setColour (background);
            g.fillRoundedRectangle (area, 12.0f);
            g.setColour (foreground);
            g.setFont (lettering.font (Face::montserratMedium, 15.0f));
            g.drawText (text, area, juce::Justification::centred);
        }

        void drawMeter (juce::Graphics& g, juce::Rectangle<float> meter, float value, bool reduction)
        {
            // For the gain-reduction meter, segment 0 is at the top and fills downward. For the
            // level meter it is at the bottom and fills upward.
            const auto& thresholds = reduction ? geo::reductionThresholds : geo::levelThresholds;

            for (int i = 0; i < 15; ++i)
                for (int column = 0; column < 2; ++column)
                {
                    // Each segment first gets a dark unlit disc. The lit colour is painted over it
                    // only if the value reaches the threshold.
                    const auto r = geo::meterSegment (meter, column, i, reduction).reduced (0.08f);
                    g.setColour (juce::Colour (0xe62d2d2d));
                    g.fillEllipse (r);
                    // A value equal to its threshold lights the segment. At a level of -20 dB,
                    // segments 0 to 7 light (up to -22), in both columns. The scene's defaults,
                    // -100 dB and 0 dB of reduction, light none.
                    if (value < thresholds[(size_t) i])
                        continue;

                    auto colour = theme::white;

                    // Reduction segments are all accent pink. Level segments are white up to index
                    // 10, pink from 11 to 13, and red at 14.
                    if (reduction)
                        colour = theme::accentPink;
                    else if (i >= 14)
                        colour = theme::red;
                    else if (i >= 11)
                        colour = theme::pink;

                    g.setColour (colour);
                    g.fillEllipse (r);
                }
        }

        void drawSettingsPanel (juce::Graphics& g, const Lettering& lettering, const ImageSet& images)
        {
            const auto panel = geo::settingsPanel;
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            // A fake shadow is drawn first: the panel shape moved 6 down, grown by 4 and filled
            // with black at 35%. The body and outline then cover all of it except its lower rim.
            g.fillRoundedRectangle (panel.translated (0.0f, 6.0f).expanded (4.0f), 16.0f);
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xde0f0f12), panel.getY(), juce::Colour (0xd1030305), panel.getBottom()));
            g.fillRoundedRectangle (panel, 12.0f);
            g.setColour (juce::Colour (0x33ffffff));
            // Reducing by half a pixel keeps the whole 1 pixel stroke inside the panel's edge.
            g.drawRoundedRectangle (panel.reduced (0.5f), 12.0f, 1.0f);

            // Takes a box in panel-relative coordinates and returns it in editor pixels.
            const auto at = [&] (float x, float y, float w, float h) { return juce::Rectangle<float> (panel.getX() + x, panel.getY() + y, w, h); };
            drawFilledButton (g, lettering, at (48, 24, 128, 32), "MODERN", theme::darkGrey, theme::white);
            drawFilledButton (g, lettering, at (48, 64, 128, 32), "STEREO", theme::darkGrey, theme::white);
            drawFilledButton (g, lettering, at (48, 104, 128, 32), "SAFE", theme::accentPink, theme::white);
            // The knob positions and the value texts below are fixed sample values and are not
            // read from the scene.
            drawRotated (g, images.filterKnob, at (40, 148, 64, 64), 0.51f);
            drawRotated (g, images.filterKnob, at (120, 148, 64, 64), 0.98f);
            g.setColour (juce::Colour (0xff1c1c1c));
            g.setFont (lettering.font (Face::montserratMedium, 16.0f));
            g.drawText ("200", at (40, 148, 64, 64), juce::Justification::centred);
            g.drawText ("20000", at (120, 148, 64, 64), juce::Justification::centred);
            g.setColour (theme::white);
            g.drawText ("hpf", at (40, 220, 64, 16), juce::Justification::centred);
            g.drawText ("lpf", at (120, 220, 64, 16), juce::Justification::centred);
            g.setColour (theme::accentPink);
            g.setFont (lettering.font (Face::montserratBold, 16.0f));
            g.drawText ("Pivra v1.3.1", at (16, 248, 192, 16), juce::Justification::centred);
        }
    }

    juce::Image paintPreview (const Lettering& lettering, const ImageSet& images, const PreviewScene& scene, float scale)
    {
        // The output is the window size times the scale, rounded; a scale of 2 gives 1600 by 960.
        // It starts fully transparent.
        juce::Image preview (juce::Image::ARGB, juce::roundToInt (geo::windowWidth * scale), juce::roundToInt (geo::windowHeight * scale), true);
        juce::Graphics g (preview);
        // The transform is applied before any drawing, so every coordinate below stays in the
        // editor's own 800 by 480 pixels.
        g.addTransform (juce::AffineTransform::scale (scale));
        g.drawImage (scene.grit ? images.gritBackground : images.background, { 0.0f, 0.0f, geo::windowWidth, geo::windowHeight });

        // The top bar.
        drawBarButton (g, lettering, { 172, 15, 34, 34 }, "<", true, true, false, 18.0f);
        drawBarButton (g, lettering, { 206, 15, 324, 34 }, "Factory/Warm Hug", true, false, false, 17.0f);
        drawBarButton (g, lettering, { 530, 15, 34, 34 }, ">", true, false, true, 18.0f);
        drawBarButton (g, lettering, { 576, 15, 34, 34 }, "A", true, true, false, 18.0f);
        drawBarButton (g, lettering, { 610, 15, 34, 34 }, "B", false, false, true, 18.0f);
        // The settings toggle shows "-" with light text while the panel is open, and "+" with dark
        // text while it is closed.
        drawBarButton (g, lettering, { 656, 15, 34, 34 }, scene.settingsOpen ? "-" : "+", scene.settingsOpen, true, true, 23.0f);
        drawBarButton (g, lettering, { 702, 15, 50, 34 }, "BYP", false, true, true, 18.0f);

        // Sliders: thumbs at their values, and the captions under them.
        const std::array<float, 3> values { scene.inDb, scene.clampDb, scene.outDb };
        const std::array<juce::String, 3> captions { "IN", "CLAMP", "OUT" };

        for (size_t i = 0; i < geo::faders.size(); ++i)
        {
            const auto& fader = geo::faders[i];
            // Index 1 is CLAMP and gets the white thumb; IN and OUT get the pink one.
            const auto& thumb = i == 1 ? images.whiteThumb : images.pinkThumb;
            // With IN at 0 dB the proportion is 0.5, so y is 400 - 136 = 264 and the thumb box
            // spans y 244 to 284. With CLAMP at -6 dB the proportion is 0.8, so y is 182.4, which
            // rounds to 182.
            const auto y = geo::faderRowY (fader, values[i]);
            g.drawImage (thumb, { fader.centreX - fader.thumbWidth * 0.5f, y - geo::thumbHeight * 0.5f, fader.thumbWidth, geo::thumbHeight });

            // The CLAMP caption is always accent pink. IN and OUT are white on the grit background
            // and dark grey on the plain one.
            const auto captionColour = i == 1 ? theme::accentPink : (scene.grit ? theme::white : theme::darkGrey);
            g.setColour (captionColour);
            g.setFont (lettering.font (Face::jostBlack, 26.0f));
            g.drawText (captions[i], juce::Rectangle<float> (fader.centreX - 48.0f, geo::captionTop, 96.0f, geo::captionHeight),
                        juce::Justification::centred);
        }

        // The box is 96 pixels square around (360, 176), so it spans x 312 to 408 and y 128 to
        // 224. The default 150 ms maps to a proportion of 0.5, which leaves the pointer upright.
        const auto knobBox = juce::Rectangle<float> (geo::knobSize, geo::knobSize).withCentre (geo::knobCentre);
        drawRotated (g, images.releaseKnob, knobBox, geo::releaseProportion (scene.releaseMs));

        if (scene.showKnobValue)
        {
            g.setColour (theme::darkGrey);
            g.setFont (lettering.font (Face::jostBlack, 21.0f));
            // The value is shown with two decimals, for example "150.00", in a 27 pixel band
            // across the middle of the knob.
            g.drawText (juce::String (scene.releaseMs, 2), knobBox.withSizeKeepingCentre (knobBox.getWidth(), 27.0f), juce::Justification::centred);
        }

        const std::array<juce::String, 6> names { "warm", "clara", "trafo", "tube", "grit", "fx" };

        // The names, the button rectangles and scene.characters all share one index order: row by
        // row, left column first.
        for (size_t i = 0; i < names.size(); ++i)
        {
            const auto area = geo::characterButtons[i];
            const auto on = scene.characters[i];
            g.setColour (on ? theme::accentPink : theme::darkGrey);
            // The 1 pixel inset leaves a gap around each button. The text box is trimmed 1 pixel
            // at the top and 3 at the bottom, which lifts the centred label about a pixel.
            g.fillRoundedRectangle (area.reduced (1.0f), 12.0f);
            g.setColour (on ? theme::white : theme::dimText);
            g.setFont (lettering.font (Face::montserratMedium, 18.0f));
            g.drawText (names[i], area.withTrimmedLeft (6).withTrimmedRight (6).withTrimmedTop (1).withTrimmedBottom (3), juce::Justification::centred);
        }

        drawMeter (g, geo::gainReductionMeter, scene.reductionDb, true);
        drawMeter (g, geo::levelMeter, scene.levelDb, false);

        // The panel is painted last because it overlaps both meters and the top of the knob area.
        if (scene.settingsOpen)
            drawSettingsPanel (g, lettering, images);

        return preview;
    }
}
