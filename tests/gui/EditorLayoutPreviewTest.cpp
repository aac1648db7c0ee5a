/*
 * Builds the editor's children inside one component, sets them to chosen values, and lets the UI
 * ticker run under a manual clock before snapshots are rendered at 1x and 2x. The pixel checks use
 * lineCentre to find thin lines in two images: the full snapshot and a snapshot of the background
 * alone. Comparing the two lines up each thumb's value line or the knob's pointer with the tick
 * painted beneath it. meterSegments rebuilds the meters' square geometry so the dark wells can be
 * sampled. The second test sends real mouse and key events through a TestWindow, so the value
 * label, the knob's value and the inline capsule are captured in the middle of an interaction.
 */
#include "LafTestSupport.h"
#include "core/plugin/ParameterLayout.h"
#include "toolkit/AnimatedPivraTextButton.h"
#include "toolkit/BarButton.h"
#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/GritBackgroundLayer.h"
#include "toolkit/InfoPanelToggleButton.h"
#include "toolkit/InlineInputCapsule.h"
#include "toolkit/InteractiveSlider.h"
#include "toolkit/KobrixHitboxLNF.h"
#include "toolkit/PivraLookAndFeel.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/ThemeColours.h"

#include <EmbeddedResources.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// The editor's window as its layout will build it: the toolkit's widgets at the editor's bounds over the
// background images, which are painted against those bounds. Writes layout-preview-{plain,grit}-{1x,2x}.png
// and checks where an image and a widget must meet exactly. The meters are left out: their wells are
// painted into the background and checked against the meters' segment geometry.
namespace
{
    // Loads the image through JUCE's ImageCache, which keys it by the data pointer.
    juce::Image embedded (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

    // The editor's children that sit over the background at rest, under the editor's member names.
    struct EditorLayout final : juce::Component
    {
        EditorLayout()
        {
            // Children without a look-and-feel of their own resolve to this one through the parent
            // chain, so it is set before any child is added.
            setLookAndFeel (&editorLookAndFeel);

            // The background layer takes both images up front, so setGrit can switch between them
            // without reloading anything.
            gritBackground.backgroundImage = embedded (EmbeddedResources::PIVRA_BG_png, EmbeddedResources::PIVRA_BG_pngSize);
            gritBackground.gritImage = embedded (EmbeddedResources::PIVRA_BG_GRIT_png, EmbeddedResources::PIVRA_BG_GRIT_pngSize);
            addAndMakeVisible (gritBackground);

            // The top bar: "<", the display and ">" form one pill, "A" and "B" another.
            for (auto* button : topBar())
            {
                addAndMakeVisible (*button);
                // The shared styling comes first; the per-button corner calls below then override
                // the radius on the pill ends and on the display.
                button->setHoverFillStyle (true);
                button->setCornerRadius (12.0f);
            }

            for (auto* button : { &previousPresetButton, &nextPresetButton, &presetDisplayButton })
                button->setLightText (true);

            presetDisplayButton.getProperties().set ("isPresetDisplay", true);
            // "<" and "A" share one corner pattern and ">" and "B" the mirrored one, while the
            // display between them gets radius 0. Together the three parts of each group read as a
            // single shape.
            previousPresetButton.setRoundedCorners (12.0f, true, false, true, false);
            slotAButton.setRoundedCorners (12.0f, true, false, true, false);
            nextPresetButton.setRoundedCorners (12.0f, false, true, false, true);
            slotBButton.setRoundedCorners (12.0f, false, true, false, true);
            presetDisplayButton.setCornerRadius (0.0f);
            settingsToggleButton.setClickingTogglesState (true);
            bypassButton.setClickingTogglesState (true);
            slotAButton.setSelected (true);

            infoPanelToggle.setLookAndFeel (&hitboxLookAndFeel);
            addAndMakeVisible (infoPanelToggle);

            for (auto* button : characterButtons())
            {
                button->setClickingTogglesState (true);
                button->setLookAndFeel (&characterButtonLookAndFeel);
                addAndMakeVisible (*button);
            }

            for (auto* slider : { &inGainSlider, &clampCeilSlider, &outGainSlider })
            {
                // This colour is temporary: setGrit, called at the end of the constructor,
                // overwrites textBoxTextColourId on these three sliders.
                slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF1C1C1C));
                slider->valueFontHeight = 18.0f;
                slider->setSliderSnapsToMousePosition (false);
                // With drawValueText off, the sliders paint no value of their own; their values
                // appear through the captions wired up by setValueLabel.
                slider->drawValueText = false;
            }

            for (auto* slider : { &inGainSlider, &clampCeilSlider, &outGainSlider, &releaseKnob })
            {
                // Keyboard focus is turned off so that a click on a slider does not take focus
                // away from the window.
                slider->setWantsKeyboardFocus (false);
                addAndMakeVisible (*slider);
            }

            releaseKnob.setColour (juce::Slider::textBoxTextColourId, ThemeColours::darkGrey);
            releaseKnob.setValueFont (EmbeddedTypefaces::getJostFamilyName(), juce::Font::bold);
            releaseKnob.valueFontHeight = 21.0f;

            inGainSlider.setSliderStyle (juce::Slider::LinearVertical);
            clampCeilSlider.setSliderStyle (juce::Slider::LinearVertical);
            outGainSlider.setSliderStyle (juce::Slider::LinearVertical);
            inGainSlider.setLookAndFeel (&pinkThumbLookAndFeel);
            clampCeilSlider.setLookAndFeel (&whiteThumbLookAndFeel);
            outGainSlider.setLookAndFeel (&pinkThumbLookAndFeel);
            // Each range has a 0.01 step, so values such as -12.5 and -7.5 land exactly on a step.
            inGainSlider.setNormalisableRange ({ -30.0, 30.0, 0.01 });
            clampCeilSlider.setNormalisableRange ({ -30.0, 0.0, 0.01 });
            outGainSlider.setNormalisableRange ({ -30.0, 30.0, 0.01 });

            releaseKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            releaseKnob.setLookAndFeel (&knobLookAndFeel);
            const auto release = makeReleaseRange();
            // JUCE passes start, end and value to these lambdas; both ignore start and end and
            // defer to releaseFromNormalised and releaseToNormalised. The knob's proportion
            // therefore follows that curve rather than a straight line between release.start and
            // release.end.
            releaseKnob.setNormalisableRange ({ release.start, release.end,
                                                [] (double, double, double p) { return (double) releaseFromNormalised ((float) p); },
                                                [] (double, double, double v) { return (double) releaseToNormalised ((float) v); } });

            // Each caption label is paired with its text in one table, so the loop below styles
            // all three the same way.
            const std::pair<juce::Label*, const char*> captions[] { { &inLabel, "IN" }, { &clampLabel, "CLAMP" }, { &outLabel, "OUT" } };

            for (const auto& [label, text] : captions)
            {
                label->setText (text, juce::dontSendNotification);
                label->setFont (makeJostFont (26.0f));
                label->setJustificationType (juce::Justification::centred);
                addAndMakeVisible (*label);
            }

            // CLAMP's pink is set once here, because setGrit only recolours IN and OUT.
            clampLabel.setColour (juce::Label::textColourId, ThemeColours::accentPink);
            // After this call the slider drives the label's text and alpha. The second test relies
            // on that when it checks inLabel's text and outLabel's alpha.
            inGainSlider.setValueLabel (&inLabel);
            clampCeilSlider.setValueLabel (&clampLabel);
            outGainSlider.setValueLabel (&outLabel);
            // Starting plain gives the caption colours a defined state even when a test never
            // calls setGrit.
            setGrit (false);

            // setSize calls resized, which places every child at the fixed coordinates below.
            setSize (800, 480);
        }

        ~EditorLayout() override
        {
            // The members are destroyed only after this body has run, so each child is detached
            // from its member look-and-feel here.
            for (auto* button : characterButtons())
                button->setLookAndFeel (nullptr);

            for (auto* slider : { &inGainSlider, &clampCeilSlider, &outGainSlider, &releaseKnob })
            {
                // dismissInlineEditor runs for each slider before it loses its look-and-feel and
                // before the slider is destroyed.
                slider->dismissInlineEditor();
                slider->setLookAndFeel (nullptr);
            }

            infoPanelToggle.setLookAndFeel (nullptr);
            // The Component base is destroyed after every member, editorLookAndFeel included, so
            // its pointer to that look-and-feel has to be cleared here.
            setLookAndFeel (nullptr);
        }

        // The editor's bounds for its children at 800 by 480.
        void resized() override
        {
            gritBackground.setBounds (getLocalBounds());
            previousPresetButton.setBounds (172, 15, 34, 34);
            // The right-hand buttons are chained leftwards from the window edge. At width 800:
            // bypass x 702, settings x 656, B x 610, A x 576, ">" x 530.
            bypassButton.setBounds (getWidth() - 98, 15, 50, 34);
            settingsToggleButton.setBounds (bypassButton.getX() - 46, 15, 34, 34);
            slotBButton.setBounds (settingsToggleButton.getX() - 46, 15, 34, 34);
            // A sits flush against B (an offset of 34 equals their width), so A and B form one
            // pill.
            slotAButton.setBounds (slotBButton.getX() - 34, 15, 34, 34);
            nextPresetButton.setBounds (slotAButton.getX() - 46, 15, 34, 34);
            // The display fills the gap between "<" (ending at 206) and ">", which is 530 - 206 =
            // 324 pixels at width 800.
            presetDisplayButton.setBounds (206, 15, nextPresetButton.getX() - 206, 34);
            infoPanelToggle.setBounds (32, 0, 128, 64);
            inGainSlider.setBounds (41, 96, 72, 336);
            clampCeilSlider.setBounds (137, 96, 40, 336);
            outGainSlider.setBounds (201, 96, 72, 336);
            inLabel.setBounds (32, 412, 96, 32);
            clampLabel.setBounds (112, 412, 96, 32);
            outLabel.setBounds (192, 412, 96, 32);
            releaseKnob.setBounds (312, 128, 96, 96);
            warmButton.setBounds (424, 128, 64, 32);
            claraButton.setBounds (504, 128, 64, 32);
            trafoButton.setBounds (424, 176, 64, 32);
            tubeButton.setBounds (504, 176, 64, 32);
            gritButton.setBounds (424, 224, 64, 32);
            fxButton.setBounds (504, 224, 64, 32);
        }

        // The grit background at once, and the caption colours that go with it.
        void setGrit (bool on)
        {
            // The second argument is false; the test comment above the method reads this as
            // switching the background at once rather than animating.
            gritBackground.setGritActive (on, false);
            // The grit background takes white captions and the plain one dark grey. The same
            // colour also goes to each slider's text-box colour, so the values match the captions.
            const auto captionColour = on ? ThemeColours::white : ThemeColours::darkGrey;
            inLabel.setColour (juce::Label::textColourId, captionColour);
            outLabel.setColour (juce::Label::textColourId, captionColour);

            for (auto* slider : { &inGainSlider, &clampCeilSlider, &outGainSlider })
                slider->setColour (juce::Slider::textBoxTextColourId, captionColour);
        }

        // Both helpers build a new array of pointers on every call, so indexing a temporary, as
        // the first test does, is fine.
        std::array<BarButton*, 7> topBar() { return { &previousPresetButton, &presetDisplayButton, &nextPresetButton, &slotAButton,
                                                      &slotBButton, &settingsToggleButton, &bypassButton }; }
        std::array<AnimatedPivraTextButton*, 6> characterButtons() { return { &warmButton, &trafoButton, &tubeButton,
                                                                             &claraButton, &gritButton, &fxButton }; }

        // Look-and-feels and images first: the widgets that use them go before them.
        PivraLookAndFeel editorLookAndFeel;
        PivraButtonLAF characterButtonLookAndFeel;
        KobrixHitboxLNF hitboxLookAndFeel;
        juce::Image knobImage { embedded (EmbeddedResources::PIVRA_KNOB_WHITE_png, EmbeddedResources::PIVRA_KNOB_WHITE_pngSize).rescaled (96, 96) };
        juce::Image whiteThumbImage { embedded (EmbeddedResources::PIVRA_SLIDER_WHITE_png, EmbeddedResources::PIVRA_SLIDER_WHITE_pngSize).rescaled (40, 40) };
        juce::Image pinkThumbImage { embedded (EmbeddedResources::PIVRA_SLIDER_PINK_png, EmbeddedResources::PIVRA_SLIDER_PINK_pngSize).rescaled (72, 40) };
        PivraThumbLAF whiteThumbLookAndFeel { whiteThumbImage, { 0, 0, 40, 40 } };
        PivraThumbLAF pinkThumbLookAndFeel { pinkThumbImage, { 0, 0, 72, 40 } };
        PivraKnobLAF knobLookAndFeel { knobImage };

        GritBackgroundLayer gritBackground;
        BarButton previousPresetButton { "<", makeMontserratFont (18.0f) };
        BarButton nextPresetButton { ">", makeMontserratFont (18.0f) };
        BarButton presetDisplayButton { "Factory/Default", makeMontserratFont (17.0f) };
        BarButton slotAButton { "A", makeMontserratFont (18.0f) };
        BarButton slotBButton { "B", makeMontserratFont (18.0f) };
        BarButton settingsToggleButton { "+", makeMontserratFont (23.0f) };
        BarButton bypassButton { "BYP", makeMontserratFont (18.0f) };
        InfoPanelToggleButton infoPanelToggle;
        AnimatedPivraTextButton warmButton { "warm" }, trafoButton { "trafo" }, tubeButton { "tube" },
                                claraButton { "clara" }, gritButton { "grit" }, fxButton { "fx" };
        juce::Label inLabel, clampLabel, outLabel;
        InteractiveSlider inGainSlider, outGainSlider, clampCeilSlider, releaseKnob;
    };

    // Uses the Rec. 601 luma weights on 0–255 channels: white gives 255 and black gives 0. The
    // meter check accepts anything under 60 as dark.
    float luma (juce::Colour c) { return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue(); }

    float colourDistance (juce::Colour a, juce::Colour b)
    {
        // Sums the absolute channel differences, giving a range of 0 to 765. For example, pure red
        // against pure black is 255.
        return (float) (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()));
    }

    // Where a thin line crosses a short run of pixels, in pixel coordinates (pixel i spans i to i + 1): the
    // centre of the pixels weighted by how far each is from the colour at both ends of the run, less a floor
    // that keeps the grit's grain and flecks out of the weights.
    float lineCentre (const juce::Image& image, juce::Point<int> from, juce::Point<int> step, int count)
    {
        // The reference colour is the midpoint of the run's first and last pixels, so a line that
        // crosses a gradient is still measured against the background at its own position.
        const auto ends = image.getPixelAt (from.x, from.y).interpolatedWith (image.getPixelAt (from.x + step.x * (count - 1),
                                                                                                from.y + step.y * (count - 1)), 0.5f);
        std::vector<float> distances;

        for (int i = 0; i < count; ++i)
            distances.push_back (colourDistance (image.getPixelAt (from.x + step.x * i, from.y + step.y * i), ends));

        // Weights below a quarter of the run's largest distance drop to zero. With a peak of 200,
        // for example, every pixel within 50 of the reference colour is ignored.
        const auto floor = 0.25f * *std::max_element (distances.begin(), distances.end());
        float sum = 0.0f, weights = 0.0f;

        for (int i = 0; i < count; ++i)
        {
            const auto w = std::max (0.0f, distances[(size_t) i] - floor);
            const auto p = from + step * i;
            // Only the coordinate along the step is averaged, and each pixel counts at its centre,
            // i + 0.5. A line filling pixel 10 alone therefore returns 10.5.
            sum += w * ((float) (step.x != 0 ? p.x : p.y) + 0.5f);
            weights += w;
        }

        // A uniform run has a largest distance of 0, so every weight is zero and the function
        // returns -1. That value then fails the callers' EXPECT_NEAR checks instead of dividing by
        // zero.
        return weights > 0.0f ? sum / weights : -1.0f;
    }

    // A meter's segment squares at its bounds, as the meters lay them out: fifteen rows of two.
    std::array<juce::Rectangle<float>, 30> meterSegments (juce::Rectangle<int> meter)
    {
        // The meter loses two pixels in each direction for its frame; the std::max keeps a meter
        // smaller than 2 pixels from producing a negative size.
        const auto h = std::max (0.0f, (float) meter.getHeight() - 2.0f), w = std::max (0.0f, (float) meter.getWidth() - 2.0f);
        // The column is 14 * 1.5 + 15 * 17 = 276 units tall, so k shrinks it to fit any meter
        // shorter than that and never enlarges it. For 48 by 272, h = 270 and k ≈ 0.978, giving
        // size ≈ 16.63 and pitch ≈ 18.10.
        const auto k = std::min (h / 276.0f, 1.0f);
        const auto gap = 1.5f * k, size = 17.0f * k, pitch = size + gap;
        // The squares are centred in the inner area and offset by the frame's 1 pixel. In the
        // 272-high example the column fills h exactly, so top = 1, and left ≈ 6.64.
        const auto left = (w - (2.0f * size + gap)) * 0.5f + 1.0f, top = (h - (14.0f * gap + 15.0f * size)) * 0.5f + 1.0f;
        std::array<juce::Rectangle<float>, 30> squares;

        for (int row = 0; row < 15; ++row)
            for (int column = 0; column < 2; ++column)
                squares[(size_t) (row * 2 + column)] = { (float) meter.getX() + left + (float) column * pitch,
                                                         (float) meter.getY() + top + (float) row * pitch, size, size };

        return squares;
    }

    // This fixture shares the ticker singleton and a manual clock. The clock is a member, so each
    // test builds it before any animation samples the time.
    class EditorLayoutPreview : public GuiTestCase
    {
    protected:
        void settle()
        {
            // Ticking on both sides of a 200 ms clock step means anything the ticker drives sees
            // that time pass. Snapshots then show settled states rather than the start of a
            // transition.
            ticker.tickClients();
            clock.advance (200);
            ticker.tickClients();
        }

        QelUiTicker& ticker = QelUiTicker::getInstance();
        GuiTest::ManualClock clock;
    };
}

TEST_F (EditorLayoutPreview, BothBackgroundsUnderTheEditorsChildren)
{
    struct Scene
    {
        const char* name;
        bool grit;
        double in, clamp, out;
        std::array<bool, 6> characters; // warm, trafo, tube, clara, grit, fx
    };

    // Every slider value is a labelled tick of its scale; the knob sits at the middle of its range.
    const Scene scenes[] { { "plain", false, 10.0, -5.0, -20.0, { true, true, false, false, false, false } },
                           { "grit", true, -10.0, -25.0, 20.0, { true, false, false, true, true, false } } };

    for (const auto& scene : scenes)
    {
        // Failures inside the loop are labelled with the scene's name.
        SCOPED_TRACE (scene.name);
        // A fresh editor per scene ensures no toggle or animation state carries over from the
        // previous scene.
        EditorLayout editor;
        editor.setGrit (scene.grit);
        editor.inGainSlider.setValue (scene.in, juce::dontSendNotification);
        editor.clampCeilSlider.setValue (scene.clamp, juce::dontSendNotification);
        editor.outGainSlider.setValue (scene.out, juce::dontSendNotification);
        editor.releaseKnob.setValue (150.0, juce::dontSendNotification);

        // The loop relies on characterButtons and Scene::characters listing the same six buttons
        // in the same order.
        for (size_t i = 0; i < scene.characters.size(); ++i)
            editor.characterButtons()[i]->setToggleState (scene.characters[i], juce::dontSendNotification);

        settle();
        const auto prefix = juce::String ("layout-preview-") + scene.name;
        const auto shot = GuiTest::saveSnapshot (editor, prefix + "-1x", 1.0f);
        const auto shot2x = GuiTest::saveSnapshot (editor, prefix + "-2x", 2.0f);
        // The background is rendered alone at 2x so that its ticks can be measured where the
        // thumbs and the knob would otherwise cover them.
        const auto background2x = editor.gritBackground.createComponentSnapshot (editor.gritBackground.getLocalBounds(), true, 2.0f);

        // Each thumb's value line lies on the tick of its value, both found in the pictures (at 2x, where the
        // background is drawn pixel for pixel): the tick beside the slot, the line across the thumb's middle.
        for (auto* slider : { &editor.inGainSlider, &editor.clampCeilSlider, &editor.outGainSlider })
        {
            // For inGainSlider this gives 41 + 3 + 36 = 80, the column in which the value line is
            // measured.
            const auto centreX = slider->getX() + 3 + slider->getWidth() / 2;
            const auto proportion = (float) slider->valueToProportionOfLength (slider->getValue());
            const auto expectedY = 400.0f - proportion * 272.0f; // the thumb's travel: y 400 at the minimum, 128 at the maximum
            // Both runs are 11 device pixels starting 5 above the expected line. For IN at +10 dB,
            // the proportion is 40/60, expectedY ≈ 218.67, and the run covers device rows 432 to
            // 442. The background run is taken 22 device pixels to the right of the line's column.
            const auto from = juce::Point<int> (2 * centreX + 22, juce::roundToInt (2.0f * expectedY) - 5);
            // Dividing by 2 turns the 2x device position back into editor coordinates, so it can
            // be compared with expectedY.
            const auto tick = lineCentre (background2x, from, { 0, 1 }, 11) / 2.0f;
            const auto line = lineCentre (shot2x, from.withX (2 * centreX), { 0, 1 }, 11) / 2.0f;
            EXPECT_NEAR (tick, expectedY, 0.6f) << slider->getValue();
            // The line must sit much closer to the tick (0.15) than the tick sits to the computed
            // value (0.6).
            EXPECT_NEAR (line, tick, 0.15f) << slider->getValue();
        }

        // The knob at the middle of its range points straight at the top tick of its scale.
        {
            // The knob's bounds centre is (360, 176), so the centre in 2x device pixels is (720,
            // 352).
            const auto centre = editor.releaseKnob.getBounds().getCentre() * 2;
            // Both horizontal runs are 33 pixels wide and start 16 pixels left of the centre
            // column. The pointer is measured 64 device pixels above the centre and the top tick
            // 102 above it.
            const auto pointer = lineCentre (shot2x, centre.translated (-16, -64), { 1, 0 }, 33) / 2.0f;
            const auto topTick = lineCentre (background2x, centre.translated (-16, -102), { 1, 0 }, 33) / 2.0f;
            // Checking the colour confirms that the run really crossed the pink pointer rather
            // than the knob's body.
            EXPECT_TRUE (GuiTest::coloursMatch (shot2x.getPixelAt (centre.x, centre.y - 64), ThemeColours::accentPink, 40));
            EXPECT_NEAR (pointer, (float) centre.x / 2.0f, 0.15f);
            EXPECT_NEAR (topTick, pointer, 0.15f);
        }

        // The maker's logo is centred under the info panel's toggle, well inside it.
        {
            // The bar's colour is sampled at (20, 32), a point to the left of the toggle, so the
            // logo can stand out against it.
            const auto barColour = shot.getPixelAt (20, 32);
            juce::Rectangle<int> logo;

            // Every pixel in the 172 by 60 area that differs from the bar by more than 120 is
            // added to a bounding box; the first such pixel seeds it.
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 172; ++x)
                    if (colourDistance (shot.getPixelAt (x, y), barColour) > 120.0f)
                        logo = logo.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : logo.getUnion ({ x, y, 1, 1 });

            const auto toggle = editor.infoPanelToggle.getBounds();
            // The toggle is (32, 0, 128, 64), so the logo has to fit within (40, 8, 112, 48).
            EXPECT_TRUE (toggle.reduced (8).contains (logo)) << logo.toString();
            EXPECT_NEAR (logo.getCentreX(), toggle.getCentreX(), 1);
            EXPECT_NEAR (logo.getCentreY(), toggle.getCentreY(), 1);
        }

        // Every segment of both meters falls inside its dark well, with room to spare (the meters draw
        // their off segments themselves, over it).
        if (! scene.grit)
        {
            // The meter bounds are listed here directly rather than read from a component, because
            // the meters themselves are not part of this layout.
            for (const auto& meter : { juce::Rectangle<int> (616, 128, 48, 272), juce::Rectangle<int> (696, 128, 48, 272) })
                for (const auto& square : meterSegments (meter))
                    for (const auto& p : { square.getCentre(), square.getCentre().translated (0.0f, -square.getHeight() * 0.5f - 2.0f),
                                           square.getCentre().translated (0.0f, square.getHeight() * 0.5f + 2.0f),
                                           square.getCentre().translated (-square.getWidth() * 0.5f - 2.0f, 0.0f),
                                           square.getCentre().translated (square.getWidth() * 0.5f + 2.0f, 0.0f) })
                        ASSERT_LT (luma (shot.getPixelAt ((int) p.x, (int) p.y)), 60.0f) << meter.toString() << " at " << p.toString();
        }
    }
}

// The sliders showing their values over the background: IN's label showing its value mid-drag, the release
// knob painting its own, and the capsule open over OUT's label with a typed value.
TEST_F (EditorLayoutPreview, SliderValuesAndTheValueEntryOverTheBackground)
{
    for (const auto grit : { false, true })
    {
        SCOPED_TRACE (grit ? "grit" : "plain");
        EditorLayout editor;
        editor.setGrit (grit);
        editor.inGainSlider.setValue (-12.5, juce::dontSendNotification);
        editor.clampCeilSlider.setValue (-3.0, juce::dontSendNotification);
        editor.outGainSlider.setValue (4.0, juce::dontSendNotification);
        editor.releaseKnob.setValue (40.0, juce::dontSendNotification);
        settle();
        // The test window shows the editor at (20, 20) and gives it a real peer to receive mouse
        // and key events.
        GuiTest::TestWindow window (editor, { 20, 20 });

        // IN pressed, moved up 30 pixels and held; the release knob clicked.
        const auto in = editor.inGainSlider.getBounds().getCentre();
        window.moveMouse (in);
        window.press (in);
        // The drag leaves the real pointer in place: moving it would read as a release to the X server.
        window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, in.translated (0, -30).toFloat(),
                                        juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        // Pumping the message loop lets the press and the move be delivered before the timer is
        // driven.
        GuiTest::pump (5);

        // The slider's timer is stepped by hand: 12 callbacks of 16 ms each move the manual clock
        // 192 ms, however slow the machine running the test.
        for (int i = 0; i < 12; ++i)
        {
            clock.advance (16);
            editor.inGainSlider.timerCallback();
        }

        window.click (editor.releaseKnob.getBounds().getCentre());

        // OUT double-clicked, a value typed.
        const auto out = editor.outGainSlider.getBounds().getCentre();
        const auto timeout = juce::MouseEvent::getDoubleClickTimeout();
        juce::MouseEvent::setDoubleClickTimeout (10000); // however loaded the machine, these two clicks are one double-click
        window.click (out);
        window.click (out);
        // The original timeout is restored straight after the two clicks, so no later test
        // inherits the long one.
        juce::MouseEvent::setDoubleClickTimeout (timeout);
        GuiTest::pump (30);
        // A null result means the double-click did not open a capsule, and the rest of the test
        // depends on it.
        auto* capsule = dynamic_cast<InlineInputCapsule*> (editor.outGainSlider.getInlineCapsule());
        ASSERT_NE (capsule, nullptr);

        for (auto c : juce::String ("-7.5"))
            window.peer().handleKeyPress (juce::KeyPress ((int) c, {}, c));

        // The clock is advanced past the capsule's fade-in, and the loop is then pumped until the
        // capsule reports that it is open.
        clock.advance (InlineInputCapsule::fadeInMs);
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return capsule->getState() == InlineInputCapsule::open; }));

        const auto name = juce::String ("layout-preview-slider-values-") + (grit ? "grit" : "plain");
        const auto shot = GuiTest::saveSnapshot (editor, name, 2.0f);

        EXPECT_EQ (editor.inLabel.getText(), editor.inGainSlider.getTextFromValue (editor.inGainSlider.getValue()));
        // Dragging a vertical slider upwards raises its value, so the hold must have moved IN
        // above where it started.
        EXPECT_GT (editor.inGainSlider.getValue(), -12.5);
        EXPECT_EQ (editor.releaseKnob.getValueAlpha(), 1.0f);
        // While the capsule is open over OUT, the OUT label is fully hidden.
        EXPECT_EQ (editor.outLabel.getAlpha(), 0.0f);
        EXPECT_EQ (capsule->getTextEditor().getText(), "-7.5");

        editor.outGainSlider.dismissInlineEditor();
        // An event at the same point with no modifiers releases IN's press, so the peer does not
        // keep a button held while the editor is destroyed.
        window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, in.translated (0, -30).toFloat(), {},
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
        editor.inGainSlider.dismissInlineEditor();
    }
}
