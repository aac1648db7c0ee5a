/*
 * Draws the knob and slider-thumb images from small design records. paintKnob and paintThumb each
 * build a Surface at pixelsPerUnit times the design's size, lay the shadows first, then the fills,
 * details and edges over them, and return the image. The four public functions only fill in a
 * KnobDesign or a ThumbDesign. The release knob takes its size and body radius from geometry; the
 * others use fixed numbers.
 */
#include "ControlImages.h"

#include "EditorGeometry.h"
#include "Surface.h"
#include "ThemePalette.h"

#include <cmath>

namespace imagemaker
{
    namespace
    {
        // Every image has 2 pixels per design unit; for example, a 72-unit-wide thumb becomes 144
        // pixels wide.
        constexpr float pixelsPerUnit = 2.0f;

        struct KnobDesign
        {
            float size;          // the drawn size, square
            float bodyRadius;    // the knurled skirt
            float faceRadius;    // the dished top
            float pointerInner, pointerOuter, pointerWidth;
            int knurls;
            float haloBlur, haloAlpha;
        };

        juce::Path circle (juce::Point<float> centre, float radius)
        {
            juce::Path path;
            path.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
            return path;
        }

        juce::ColourGradient radial (juce::Point<float> centre, float radius, juce::Colour inner, juce::Colour outer, double innerStop)
        {
            // The gradient is radial, and its second point lies one radius to the right of the
            // centre, which sets its radius. The added stop holds the inner colour flat out to
            // that fraction; with 0.75 the colour only starts to change beyond three quarters of
            // the radius.
            juce::ColourGradient gradient (inner, centre, outer, centre.translated (radius, 0.0f), true);
            gradient.addColour (innerStop, inner);
            return gradient;
        }

        juce::Image paintKnob (const KnobDesign& design)
        {
            // The int cast truncates, so a design size that is not a multiple of 0.5 loses part of
            // a pixel.
            const auto pixels = (int) (design.size * pixelsPerUnit);
            Surface surface (pixels, pixels, pixelsPerUnit);
            const juce::Point<float> centre { design.size * 0.5f, design.size * 0.5f };
            const auto body = circle (centre, design.bodyRadius);
            const auto face = circle (centre, design.faceRadius);

            // A round halo only: the image turns, so any directional shading would turn with it.
            surface.dropShadow (body, juce::Colours::black.withAlpha (design.haloAlpha), design.haloBlur, {});

            surface.paint ([&] (juce::Graphics& g)
            {
                g.setGradientFill (radial (centre, design.bodyRadius, juce::Colour (0xfff6f4ef), juce::Colour (0xffd9d5cd), 0.75));
                g.fillPath (body);

                // Fine knurling around the skirt.
                g.setColour (juce::Colour (0xffbdb8af).withAlpha (0.55f));

                // The knurls are spaced evenly around a full turn; with 72 they are 5 degrees
                // apart. Each runs radially from 3.2 to 0.6 inside the body's edge.
                for (int i = 0; i < design.knurls; ++i)
                {
                    const auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) design.knurls;
                    const juce::Point<float> direction { std::sin (angle), -std::cos (angle) };
                    g.drawLine (juce::Line<float> (centre + direction * (design.bodyRadius - 3.2f),
                                                   centre + direction * (design.bodyRadius - 0.6f)), 0.6f);
                }

                g.setColour (juce::Colour (0xffa9a49b));
                // A stroke is centred on its ellipse, so shrinking the diameter by 0.7 puts the
                // 0.7-wide line from 0.7 inside the body's edge out to the edge itself, never
                // beyond it.
                g.drawEllipse (juce::Rectangle<float> (design.bodyRadius * 2.0f - 0.7f, design.bodyRadius * 2.0f - 0.7f).withCentre (centre), 0.7f);

                g.setGradientFill (radial (centre, design.faceRadius, juce::Colours::white, juce::Colour (0xffefece6), 0.45));
                g.fillPath (face);
            });

            // The top is dished: a soft shade all round inside its edge.
            surface.innerShadow (face, juce::Colours::black.withAlpha (0.16f), design.size / 96.0f * 1.6f, {});

            surface.paint ([&] (juce::Graphics& g)
            {
                g.setColour (juce::Colour (0xffcfcac1));
                g.drawEllipse (juce::Rectangle<float> (design.faceRadius * 2.0f, design.faceRadius * 2.0f).withCentre (centre), 0.6f);

                // The pointer, straight up: the look-and-feel turns it to the value.
                g.setColour (theme::accentPink);
                // The pointer runs from pointerInner to pointerOuter above the centre. The two
                // dots, each as wide as the line, round off both of its ends.
                g.drawLine (juce::Line<float> (centre.translated (0.0f, -design.pointerInner), centre.translated (0.0f, -design.pointerOuter)),
                            design.pointerWidth);
                g.fillEllipse (juce::Rectangle<float> (design.pointerWidth, design.pointerWidth).withCentre (centre.translated (0.0f, -design.pointerInner)));
                g.fillEllipse (juce::Rectangle<float> (design.pointerWidth, design.pointerWidth).withCentre (centre.translated (0.0f, -design.pointerOuter)));
            });

            return surface.getImage();
        }

        struct ThumbDesign
        {
            float width, height;         // the drawn size; the cap is centred in it
            float capWidth, capHeight, cornerRadius;
            juce::Colour top, bottom, rim, valueLine;
            float lineThickness, lineInset;
        };

        juce::Image paintThumb (const ThumbDesign& design)
        {
            Surface surface ((int) (design.width * pixelsPerUnit), (int) (design.height * pixelsPerUnit), pixelsPerUnit);
            // The cap is centred in a larger image to leave room for the shadows. The pink thumb's
            // 64 × 24 cap in 72 × 40 leaves 4 units on each side and 8 above and below.
            const auto cap = juce::Rectangle<float> (design.capWidth, design.capHeight).withCentre ({ design.width * 0.5f, design.height * 0.5f });
            juce::Path capShape;
            capShape.addRoundedRectangle (cap, design.cornerRadius);

            // A soft shadow 2.2 down and a tight contact shadow 0.6 down.
            surface.dropShadow (capShape, juce::Colours::black.withAlpha (0.42f), 2.2f, { 0.0f, 2.2f });
            surface.dropShadow (capShape, juce::Colours::black.withAlpha (0.25f), 0.6f, { 0.0f, 0.6f });

            surface.paint ([&] (juce::Graphics& g)
            {
                g.setGradientFill (juce::ColourGradient::vertical (design.top, cap.getY(), design.bottom, cap.getBottom()));
                g.fillPath (capShape);

                // Light catches the upper edge; the lower edge turns away.
                g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.45f), cap.getY(),
                                                                   juce::Colours::white.withAlpha (0.0f), cap.getY() + 3.0f));
                // The highlight fades out over the cap's top 3 units and is inset 0.6 so it stays
                // inside the rim.
                g.fillRoundedRectangle (cap.reduced (0.6f), design.cornerRadius - 0.6f);
                g.setColour (design.rim);
                // An inset of 0.3 with a stroke of 0.6 keeps the rim line wholly inside the cap's
                // outline.
                g.drawRoundedRectangle (cap.reduced (0.3f), design.cornerRadius - 0.3f, 0.6f);

                // Grip ridges either side of the value line.
                for (const auto dy : { -6.0f, -3.5f, 3.5f, 6.0f })
                {
                    const auto y = cap.getCentreY() + dy;
                    g.setColour (juce::Colours::black.withAlpha (0.10f));
                    // Each ridge is a dark half-unit line with a light one just below it, which
                    // reads as a groove. The ridges sit 3.5 and 6 units each side of the centre
                    // and end 2 units short of the value line's ends.
                    g.fillRect (juce::Rectangle<float> (cap.getX() + design.lineInset + 2.0f, y - 0.5f, cap.getWidth() - 2.0f * design.lineInset - 4.0f, 0.5f));
                    g.setColour (juce::Colours::white.withAlpha (0.28f));
                    g.fillRect (juce::Rectangle<float> (cap.getX() + design.lineInset + 2.0f, y, cap.getWidth() - 2.0f * design.lineInset - 4.0f, 0.5f));
                }

                g.setColour (design.valueLine);
                // The value line spans the cap less lineInset on each side and is vertically
                // centred. A corner radius of half its thickness rounds its ends fully.
                g.fillRoundedRectangle (juce::Rectangle<float> (cap.getX() + design.lineInset, cap.getCentreY() - design.lineThickness * 0.5f,
                                                                cap.getWidth() - 2.0f * design.lineInset, design.lineThickness),
                                        design.lineThickness * 0.5f);
            });

            return surface.getImage();
        }
    }

    juce::Image paintReleaseKnob()
    {
        // The values follow KnobDesign's field order: size, bodyRadius, faceRadius, pointerInner,
        // pointerOuter, pointerWidth, knurls, haloBlur, haloAlpha.
        return paintKnob ({ geometry::knobSize, geometry::knobBodyRadius, 34.0f, 25.0f, 38.5f, 4.0f, 72, 2.4f, 0.55f });
    }

    juce::Image paintFilterKnob()
    {
        return paintKnob ({ 64.0f, 28.5f, 23.0f, 16.0f, 25.5f, 3.2f, 56, 1.6f, 0.6f });
    }

    juce::Image paintPinkThumb()
    {
        // The values follow ThumbDesign's field order: width, height, capWidth, capHeight,
        // cornerRadius, top, bottom, rim, valueLine, lineThickness, lineInset.
        return paintThumb ({ 72.0f, 40.0f, 64.0f, 24.0f, 6.0f,
                             juce::Colour (0xfff28fa6), juce::Colour (0xffdc6781), juce::Colour (0xffb94d66),
                             juce::Colours::white, 2.0f, 5.0f });
    }

    juce::Image paintWhiteThumb()
    {
        return paintThumb ({ 40.0f, 40.0f, 32.0f, 24.0f, 6.0f,
                             juce::Colours::white, juce::Colour (0xffe4e0d9), juce::Colour (0xffa8a39a),
                             theme::accentPink, 2.5f, 4.0f });
    }
}
