/*
 * Paints one variant of the editor's background onto a Surface that is twice the window's size in
 * pixels with a factor of 2.0, and returns the image. paintBackground builds a BackgroundPainter;
 * its constructor picks the variant's PanelLook, and paint() then lays layers in a fixed order:
 * panel fill and mottle, fader slots and scales, knob shadow and scale, character tray, meter
 * wells, product name, top bar, and finally grain and speckles. Every step paints over the earlier
 * ones on the same surface, so the order decides what covers what. For example, the top bar covers
 * the panel under it, and the texture covers everything. All positions come from the geometry
 * namespace.
 */
#include "BackgroundPainter.h"

#include "EditorGeometry.h"
#include "Surface.h"
#include "ThemePalette.h"

#include <cmath>

namespace imagemaker
{
    namespace
    {
        namespace geo = geometry;

        // The colours and textures of one variant of the panel.
        struct PanelLook
        {
            juce::Colour bodyTop, bodyBottom;
            float vignette;             // darkening towards the corners
            juce::Colour heading;       // section labels
            juce::Colour scaleText;     // numbers of the scales
            juce::Colour tick, tickAccent;
            juce::Colour well;          // slots and meter wells
            juce::Colour tray;          // the character buttons' tray
            juce::Colour lip;           // light lower edge of every recess
            juce::Colour innerShade;    // shade under the upper rim of every recess
            juce::Colour engraving;     // the product's name
            juce::Colour castShadow;    // what the knob casts on the panel
            juce::Colour barShadow;     // what the top bar casts on the panel
            float grain;                // fine noise, in 8-bit levels
            float mottle;               // cloudy unevenness, in 8-bit levels
            int speckles;               // flecks of grit
        };

        // Any variant other than plain gets the grit look. The two looks differ mainly in darkness
        // and texture: vignette 0.10 against 0.35, grain 2 against 7, mottle 2.5 against 9, and no
        // speckles against 5200.
        PanelLook lookFor (BackgroundVariant variant)
        {
            if (variant == BackgroundVariant::plain)
                return { .bodyTop = juce::Colour (0xffe9e6df), .bodyBottom = juce::Colour (0xffd6d2ca), .vignette = 0.10f,
                         .heading = juce::Colour (0xff5f5b56), .scaleText = juce::Colour (0xff8c877f),
                         .tick = juce::Colour (0xffa29c93), .tickAccent = theme::accentPink,
                         .well = juce::Colour (0xff1f1f21), .tray = juce::Colour (0xffcdc9c1),
                         .lip = juce::Colour (0xfff8f6f1).withAlpha (0.85f), .innerShade = juce::Colours::black.withAlpha (0.40f),
                         .engraving = juce::Colour (0xffc8c3b9), .castShadow = juce::Colours::black.withAlpha (0.30f),
                         .barShadow = juce::Colours::black.withAlpha (0.22f),
                         .grain = 2.0f, .mottle = 2.5f, .speckles = 0 };

            // Grit: a dark cast surface; the name glows faintly in the accent's darkest shade.
            return { .bodyTop = juce::Colour (0xff262528), .bodyBottom = juce::Colour (0xff141316), .vignette = 0.35f,
                     .heading = juce::Colour (0xff9b9a9d), .scaleText = juce::Colour (0xff7d7c80),
                     .tick = juce::Colour (0xff535256), .tickAccent = theme::accentPink,
                     .well = juce::Colour (0xff0b0b0c), .tray = juce::Colour (0xff111012),
                     .lip = juce::Colours::white.withAlpha (0.08f), .innerShade = juce::Colours::black.withAlpha (0.85f),
                     .engraving = juce::Colour (0xff46232f), .castShadow = juce::Colours::black.withAlpha (0.65f),
                     .barShadow = juce::Colours::black.withAlpha (0.55f),
                     .grain = 7.0f, .mottle = 9.0f, .speckles = 5200 };
        }

        // Negative scale values get this character rather than an ASCII hyphen.
        const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

        // A positive value gets a plus sign and a negative one gets the minus character before its
        // magnitude. For example, 10 gives "+10", -20 gives minus + "20", and 0 gives a bare "0"
        // with no sign.
        juce::String signedDecibels (int value)
        {
            if (value > 0)
                return "+" + juce::String (value);

            if (value < 0)
                return minus + juce::String (-value);

            return "0";
        }

        juce::Point<float> onDial (juce::Point<float> centre, float angle, float radius)
        {
            // The angle is measured clockwise from twelve o'clock, because y grows downwards.
            // Angle 0 gives (0, -radius), straight up, and a quarter turn gives (radius, 0), to
            // the right.
            return centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
        }

        void centreOn (juce::Path& path, juce::Point<float> centre)
        {
            // Centres the path's bounding box, not a text baseline, so glyph shapes such as
            // descenders shift the result.
            const auto offset = centre - path.getBounds().getCentre();
            path.applyTransform (juce::AffineTransform::translation (offset));
        }

        juce::Path roundedRectangle (juce::Rectangle<float> area, float radius)
        {
            juce::Path path;
            path.addRoundedRectangle (area, radius);
            return path;
        }

        // A shape sunk into the panel: a light lip along its lower edge, its own fill and the shade
        // of its upper rim.
        void sink (Surface& surface, const juce::Path& shape, juce::Colour fill, const PanelLook& look, float depth)
        {
            surface.paint ([&] (juce::Graphics& g)
            {
                g.setColour (look.lip);
                // The lip is the same shape moved down by half the depth plus 0.25, and the fill
                // then covers all of it except that lower strip. With depth 2, a 1.25-unit light
                // band shows under the shape, and the inner shadow below, offset by the full depth
                // with a blur of 0.9 times the depth, darkens the upper rim.
                g.fillPath (shape, juce::AffineTransform::translation (0.0f, 0.5f * depth + 0.25f));
                g.setColour (fill);
                g.fillPath (shape);
            });
            surface.innerShadow (shape, look.innerShade, 0.9f * depth, { 0.0f, depth });
        }

        class BackgroundPainter
        {
        public:
            BackgroundPainter (const Lettering& l, BackgroundVariant v)
                : lettering (l), variant (v), look (lookFor (v)),
                  surface ((int) (geo::windowWidth * 2.0f), (int) (geo::windowHeight * 2.0f), 2.0f)
            {
            }

            juce::Image paint()
            {
                paintPanel();
                paintFaders();
                paintKnobScale();
                paintCharacterTray();
                paintMeters();
                paintProductName();
                paintTopBar();
                // Texture goes last so the grain and speckles lie over the scales, wells and
                // lettering as well as the bare panel.
                paintTexture();
                return surface.getImage();
            }

        private:
            // The panel body starts below the top bar and runs to the window's bottom; body paint,
            // mottle, speckles and panel grain all stay inside it.
            const juce::Rectangle<float> body { 0.0f, geo::topBarHeight, geo::windowWidth, geo::windowHeight - geo::topBarHeight };

            void paintPanel()
            {
                surface.paint ([&] (juce::Graphics& g)
                {
                    g.setGradientFill (juce::ColourGradient::vertical (look.bodyTop, body.getY(), look.bodyBottom, body.getBottom()));
                    g.fillRect (body);

                    // Light falls on the middle of the panel; the corners fall off a little.
                    const auto centre = body.getCentre().translated (0.0f, -40.0f);
                    // The radial gradient runs from a point 40 above the body's centre out to the
                    // bottom-left corner (0, windowHeight), so that distance is its radius. The
                    // stop at 0.55 keeps the inner 55% fully clear; beyond it the darkening grows
                    // to look.vignette at the corner distance, which is 0.10 for plain and 0.35
                    // for grit.
                    juce::ColourGradient falloff (juce::Colours::black.withAlpha (0.0f), centre,
                                                  juce::Colours::black.withAlpha (look.vignette), { 0.0f, geo::windowHeight }, true);
                    falloff.addColour (0.55, juce::Colours::black.withAlpha (0.0f));
                    g.setGradientFill (falloff);
                    g.fillRect (body);
                });

                if (look.mottle > 0.0f)
                    surface.addMottle (body, 46.0f, look.mottle, variant == BackgroundVariant::plain ? 11u : 23u);
            }

            void heading (const juce::String& text, float centreX)
            {
                // Every section label shares the baseline y 108 and is centred on the given x.
                const auto path = lettering.line (Face::montserratBold, text, 10.0f, 0.2f, { centreX, 108.0f },
                                                  juce::Justification::centred);
                surface.paint ([&] (juce::Graphics& g)
                {
                    g.setColour (look.heading);
                    g.fillPath (path);
                });
            }

            void scaleNumber (const juce::String& text, juce::Point<float> visualCentreLeftOrRight, juce::Justification justification)
            {
                // Figures at 8.5 have a cap height of about 6: the baseline sits 3 below the centre.
                const auto path = lettering.line (Face::montserratMedium, text, 8.5f, 0.02f,
                                                  visualCentreLeftOrRight.translated (0.0f, 3.0f), justification);
                surface.paint ([&] (juce::Graphics& g)
                {
                    g.setColour (look.scaleText);
                    g.fillPath (path);
                });
            }

            // The sliders draw only their thumbs: the slots, ticks and numbers are the panel's.
            void paintFaders()
            {
                constexpr int divisions = 6; // 10 dB steps for the gains, 5 dB for the clamp

                for (size_t i = 0; i < geo::faders.size(); ++i)
                {
                    const auto& fader = geo::faders[i];
                    const auto x = fader.centreX;
                    // k = 0 gives the fader's maximum and k = divisions its minimum, in equal
                    // steps. For example, a fader from 0 down to -30 would get 0, -5, …, -30.
                    const auto tickValue = [&] (int k) { return fader.maximum - (fader.maximum - fader.minimum) * (float) k / (float) divisions; };

                    surface.paint ([&] (juce::Graphics& g)
                    {
                        for (int k = 0; k <= divisions; ++k)
                        {
                            const auto value = tickValue (k);
                            const auto y = geo::faderRowY (fader, value);
                            // The tolerance catches a computed zero that lands a hair off 0.0.
                            // That tick is drawn 12 long in the accent colour, the others 8 in the
                            // plain tick colour. Each tick is drawn on both sides of the slot,
                            // starting 7 units from its centre.
                            const auto isZero = std::abs (value) < 0.01f;
                            const auto length = isZero ? 12.0f : 8.0f;
                            g.setColour (isZero ? look.tickAccent : look.tick);
                            g.fillRect (juce::Rectangle<float> (x - 7.0f - length, y - 0.5f, length, 1.0f));
                            g.fillRect (juce::Rectangle<float> (x + 7.0f, y - 0.5f, length, 1.0f));
                        }
                    });

                    // The slot is 6 wide and reaches 10 units past the top and bottom value rows,
                    // so the thumb's ends stay over it.
                    const auto slot = roundedRectangle ({ x - 3.0f, geo::faderTopY - 10.0f, 6.0f,
                                                          geo::faderBottomY - geo::faderTopY + 20.0f }, 3.0f);
                    sink (surface, slot, look.well, look, 1.5f);

                    // IN has its numbers on the left, OUT on the right, CLAMP in the gap between it and IN.
                    const auto& in = geo::faders[0];
                    // Index 0 puts its numbers 5 left of its thumb, index 2 and above put them 5
                    // right of theirs, and index 1 centres them midway between the first fader's
                    // thumb's right edge and its own thumb's left edge.
                    const auto numberX = i == 0 ? x - fader.thumbWidth * 0.5f - 5.0f
                                       : i == 1 ? 0.5f * (in.centreX + in.thumbWidth * 0.5f + x - fader.thumbWidth * 0.5f)
                                                : x + fader.thumbWidth * 0.5f + 5.0f;
                    const auto justification = i == 0 ? juce::Justification::right
                                             : i == 1 ? juce::Justification::centred
                                                      : juce::Justification::left;

                    for (int k = 0; k <= divisions; ++k)
                    {
                        const auto value = tickValue (k);
                        // lround turns a value such as -9.9999 from the float steps into "-10"
                        // rather than a truncated "-9".
                        scaleNumber (signedDecibels ((int) std::lround (value)), { numberX, geo::faderRowY (fader, value) }, justification);
                    }
                }
            }

            void paintKnobScale()
            {
                const auto centre = geo::knobCentre;
                juce::Path knob;
                knob.addEllipse (juce::Rectangle<float> (2.0f * geo::knobBodyRadius, 2.0f * geo::knobBodyRadius).withCentre (centre));

                // A broad, soft shadow 3.5 down and a tight contact shadow 1 down, both from the
                // knob's body circle.
                surface.dropShadow (knob, look.castShadow, 3.5f, { 0.0f, 3.5f });
                surface.dropShadow (knob, look.castShadow, 1.0f, { 0.0f, 1.0f });

                surface.paint ([&] (juce::Graphics& g)
                {
                    constexpr int ticks = 11;

                    for (int i = 0; i < ticks; ++i)
                    {
                        // With 11 ticks the proportion steps by 0.1 from rotaryStart to rotaryEnd.
                        // Ticks 0, 5 and 10 are major, 5.5 long and 1.5 thick, and only the middle
                        // one, i == 5, takes the accent colour.
                        const auto proportion = (float) i / (float) (ticks - 1);
                        const auto angle = geo::rotaryStart + proportion * (geo::rotaryEnd - geo::rotaryStart);
                        const auto major = i == 0 || i == ticks - 1 || i == ticks / 2;
                        g.setColour (i == ticks / 2 ? look.tickAccent : look.tick);
                        // Short enough that the ticks at three o'clock stay clear of the character tray.
                        g.drawLine (juce::Line<float> (onDial (centre, angle, 47.5f), onDial (centre, angle, major ? 53.0f : 50.5f)),
                                    major ? 1.5f : 1.0f);
                    }
                });

                // The end values under the end ticks, where "2000" keeps off the tray too.
                scaleNumber ("1", onDial (centre, geo::rotaryStart, 58.0f).translated (0.0f, 5.0f), juce::Justification::centred);
                // Each end label sits 58 from the centre along its end tick's angle and is then
                // moved 5 down.
                scaleNumber ("2000", onDial (centre, geo::rotaryEnd, 58.0f).translated (0.0f, 5.0f), juce::Justification::centred);
                heading ("RELEASE", centre.x);
            }

            void paintCharacterTray()
            {
                // The buttons fill their bounds less a pixel with corners of 12: the tray's corners follow
                // theirs at its margin, and the margin leaves room for the release knob's scale.
                const auto buttons = geo::characterButtons[0].getUnion (geo::characterButtons[5]);
                constexpr float margin = 8.0f;
                // The corner radius is 12 + 8 + 1 = 21: the buttons' 12-unit corners, moved out by
                // the margin and by the one pixel the buttons leave. The rectangle is the union of
                // buttons 0 and 5, grown by the margin.
                sink (surface, roundedRectangle (buttons.expanded (margin), 12.0f + margin + 1.0f), look.tray, look, 2.0f);
                heading ("CHARACTER", buttons.getCentreX());
            }

            void paintMeter (juce::Rectangle<float> meter, bool fromTop, const juce::String& name)
            {
                const auto first = geo::meterSegment (meter, 0, 0, true);
                const auto last = geo::meterSegment (meter, 1, 14, true);
                const auto segments = first.getUnion (last);
                const auto wellArea = segments.expanded (5.5f);
                // The well is the union of the two given segments grown by 5.5. Its corner radius
                // is half the segment width plus the same 5.5, so the well's rounding follows the
                // segments' at that distance.
                sink (surface, roundedRectangle (wellArea, first.getWidth() * 0.5f + 5.5f), look.well, look, 2.0f);
                heading (name, meter.getCentreX());

                // The gain-reduction meter, which fills from the top, gets its scale on the left;
                // the level meter gets it on the right. In both, the numbers stand 5 clear of the
                // well.
                const auto scaleOnLeft = fromTop;
                const auto x = scaleOnLeft ? wellArea.getX() - 5.0f : wellArea.getRight() + 5.0f;
                const auto justification = scaleOnLeft ? juce::Justification::right : juce::Justification::left;

                if (fromTop)
                {
                    for (auto segment : { 1, 3, 6, 8, 11, 14 })
                    {
                        const auto y = geo::meterSegment (meter, 0, segment, true).getCentreY();
                        // The labels sit only beside segments 1, 3, 6, 8, 11 and 14, and each
                        // threshold is truncated to an int for display.
                        scaleNumber (juce::String ((int) geo::reductionThresholds[(size_t) segment]), { x, y }, justification);
                    }
                }
                else
                {
                    for (auto segment : { 14, 13, 12, 10, 8, 5, 1 })
                    {
                        const auto y = geo::meterSegment (meter, 0, segment, false).getCentreY();
                        // ceil then lround give whole decibels rounded upwards. For example, -2.5
                        // shows as "−2" and 0.4 as "+1".
                        const auto threshold = (int) std::lround (std::ceil (geo::levelThresholds[(size_t) segment]));
                        scaleNumber (signedDecibels (threshold), { x, y }, justification);
                    }
                }
            }

            void paintMeters()
            {
                paintMeter (geo::gainReductionMeter, true, "GR");
                paintMeter (geo::levelMeter, false, "OUTPUT");
            }

            // The product's name, sunk into the free middle of the panel under the knob and the tray and
            // centred on them, with its three jobs under it.
            void paintProductName()
            {
                const auto knobLeft = geo::knobCentre.x - geo::knobSize * 0.5f;
                // The name is centred midway between the release knob's left edge and the right
                // edge of button 5, not on the window.
                const auto centreX = 0.5f * (knobLeft + geo::characterButtons[5].getRight());
                const auto name = lettering.line (Face::jostBlack, "PIVRA", 66.0f, 0.08f, { centreX, 384.0f },
                                                  juce::Justification::centred);
                sink (surface, name, look.engraving, look, 1.6f);

                const auto dot = juce::String::charToString ((juce::juce_wchar) 0x00b7);
                const auto line = lettering.line (Face::montserratBold, "COLOUR  " + dot + "  CLAMP  " + dot + "  LIMIT", 9.0f, 0.32f,
                                                  { centreX, 411.0f }, juce::Justification::centred);
                surface.paint ([&] (juce::Graphics& g)
                {
                    g.setColour (look.heading.withMultipliedAlpha (0.8f));
                    g.fillPath (line);
                });
            }

            void paintTopBar()
            {
                const juce::Rectangle<float> bar { 0.0f, 0.0f, geo::windowWidth, geo::topBarHeight };
                juce::Path barShape;
                barShape.addRectangle (bar);
                // The shadow is painted before the bar, so the bar hides its own part and only the
                // blur, moved 2 down, shows on the panel.
                surface.dropShadow (barShape, look.barShadow, 3.0f, { 0.0f, 2.0f });

                surface.paint ([&] (juce::Graphics& g)
                {
                    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2b2b2e), 0.0f, juce::Colour (0xff1c1c1e), bar.getBottom()));
                    g.fillRect (bar);
                    g.setColour (juce::Colours::white.withAlpha (0.05f));
                    // A faint 1-unit highlight along the bar's top and a near-black 1-unit line
                    // along its bottom edge.
                    g.fillRect (bar.withHeight (1.0f));
                    g.setColour (juce::Colour (0xff0e0e0f));
                    g.fillRect (bar.withTop (bar.getBottom() - 1.0f));
                });

                paintMakerLogo();
            }

            // The maker's mark, centred under the info panel's toggle: a pink badge and the name.
            void paintMakerLogo()
            {
                const auto area = geo::logoHitArea;
                constexpr float badgeSize = 20.0f;
                constexpr float gap = 9.0f;
                auto word = lettering.line (Face::montserratBold, "KOBRIX", 12.5f, 0.24f, {}, juce::Justification::left);
                // totalWidth lets the badge, the gap and the word be centred as one group. For
                // example, a word 60 wide gives 89, so the badge's centre lands 44.5 - 10 = 34.5
                // left of the area's centre.
                const auto totalWidth = badgeSize + gap + word.getBounds().getWidth();
                const auto badge = juce::Rectangle<float> (badgeSize, badgeSize)
                                       .withCentre ({ area.getCentreX() - totalWidth * 0.5f + badgeSize * 0.5f, area.getCentreY() });
                centreOn (word, { badge.getRight() + gap + word.getBounds().getWidth() * 0.5f, area.getCentreY() });
                auto letter = lettering.line (Face::jostBlack, "K", 15.0f, 0.0f, {}, juce::Justification::left);
                // The letter is centred on its bounding box and then nudged 0.5 to the right
                // inside the badge.
                centreOn (letter, badge.getCentre().translated (0.5f, 0.0f));

                surface.paint ([&] (juce::Graphics& g)
                {
                    g.setColour (theme::accentPink);
                    g.fillRoundedRectangle (badge, 5.0f);
                    g.setColour (juce::Colour (0xff232325));
                    g.fillPath (letter);
                    g.setColour (theme::cream);
                    g.fillPath (word);
                });
            }

            void paintTexture()
            {
                if (look.speckles > 0)
                    paintSpeckles();

                // The panel's grain seed depends on the variant. The top bar gets its own grain at
                // a fixed 1.6 with the same seed in both variants, so the bar looks alike on both
                // panels.
                surface.addGrain (body, look.grain, variant == BackgroundVariant::plain ? 101u : 211u);
                surface.addGrain ({ 0.0f, 0.0f, geo::windowWidth, geo::topBarHeight }, 1.6f, 307u);
            }

            // Flecks of light and dark grit, as on a cast or sand-blasted surface.
            void paintSpeckles()
            {
                // A fixed seed gives the same speckles on every run.
                juce::Random random (0x5eed);

                surface.paint ([&] (juce::Graphics& g)
                {
                    for (int i = 0; i < look.speckles; ++i)
                    {
                        // x starts at 0 because the body's left edge is at 0; y is offset by the
                        // body's top so no fleck lands on the top bar.
                        const auto x = random.nextFloat() * body.getWidth();
                        const auto y = body.getY() + random.nextFloat() * body.getHeight();
                        // Multiplying two uniform numbers favours small values, so most flecks
                        // stay near 0.35 and few reach the 1.45 maximum.
                        const auto size = 0.35f + random.nextFloat() * random.nextFloat() * 1.1f;
                        // About 55% of flecks are light, with alpha 0.05–0.17; dark ones reach
                        // 0.05–0.40, so dark grit reads stronger.
                        const auto light = random.nextFloat() < 0.55f;
                        const auto alpha = 0.05f + random.nextFloat() * (light ? 0.12f : 0.35f);
                        g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
                        g.fillEllipse (x - size * 0.5f, y - size * 0.5f, size, size);
                    }
                });
            }

            // Only a reference is held: the Lettering must outlive the painter, which
            // paintBackground guarantees by using the painter only within the call.
            const Lettering& lettering;
            const BackgroundVariant variant;
            const PanelLook look;
            // Declared after look, so in the constructor look is already set when the surface is
            // made, and every paint step reads both.
            Surface surface;
        };
    }

    juce::Image paintBackground (const Lettering& lettering, BackgroundVariant variant)
    {
        return BackgroundPainter (lettering, variant).paint();
    }
}
