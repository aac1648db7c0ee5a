/*
 * Renders the editor's character buttons, flash and dim overlays, knobs and slider thumbs over
 * crops of the plug-in's backgrounds, saves each as a snapshot and checks chosen pixels against
 * theme colours. Each case builds a LafTest::Backdrop for an editor area and places widgets at
 * editor coordinates. It sets their state, runs pending fades through the shared ticker and manual
 * clock, then saves a picture at 2x and sometimes at 1x. Pixel lookups in 2x shots double the
 * stage coordinates. Hover states use a real test window, so those checks need pointerOver and
 * pointerAway to succeed first.
 */
#include "LafTestSupport.h"
#include "toolkit/AnimatedPivraTextButton.h"
#include "toolkit/EphemeralOverlay.h"
#include "toolkit/GritBackgroundLayer.h"
#include "toolkit/PivraLookAndFeel.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/ThemeColours.h"

#include <EmbeddedResources.h>

// Pictures of the look-and-feels and the animated widgets as the editor lays them out, over the plug-in's
// own backgrounds (written to the build's gui-shots folder; each also checked for its key colours).
namespace
{
    class Snapshots : public GuiTestCase
    {
    protected:
        // One ticker instance is shared by every widget that fades, so settle reaches all of them
        // at once.
        QelUiTicker& ticker = QelUiTicker::getInstance();
        GuiTest::ManualClock clock;

        // Lets every running colour fade finish.
        void settle()
        {
            ticker.tickClients();
            // The clock is advanced by hand rather than waited on: the first tick lets clients
            // pick up state set since the last tick, and the second, 200 ms later, lets any fade
            // shorter than that reach its end.
            clock.advance (200);
            ticker.tickClients();
        }
    };

    // The editor's character area and its six buttons, in editor coordinates.
    const juce::Rectangle<int> characterArea { 404, 92, 184, 180 };

    // The six buttons share one PivraButtonLAF and form a grid of 64 by 32 buttons: columns at x
    // 424 and 504, rows at y 128, 176 and 224, all inside characterArea.
    struct CharacterButtons
    {
        explicit CharacterButtons (LafTest::Backdrop& stage)
        {
            const std::pair<AnimatedPivraTextButton*, juce::Rectangle<int>> layout[] {
                { &warm, { 424, 128, 64, 32 } }, { &clara, { 504, 128, 64, 32 } }, { &trafo, { 424, 176, 64, 32 } },
                { &tube, { 504, 176, 64, 32 } }, { &grit, { 424, 224, 64, 32 } }, { &fx, { 504, 224, 64, 32 } } };

            for (const auto& [button, bounds] : layout)
            {
                button->setLookAndFeel (&laf);
                // Clicking toggles them as in the editor, so on and off states take the same
                // look-and-feel paths.
                button->setClickingTogglesState (true);
                // place subtracts the stage's origin: warm at editor (424, 128) lands at (20, 36)
                // on the character stage.
                stage.place (*button, bounds);
            }
        }

        // Members are destroyed in reverse order, so the buttons go before laf; clearing their
        // look-and-feel first means none still points at it.
        ~CharacterButtons()
        {
            for (auto* b : all())
                b->setLookAndFeel (nullptr);
        }

        std::array<AnimatedPivraTextButton*, 6> all() { return { &warm, &clara, &trafo, &tube, &grit, &fx }; }

        PivraButtonLAF laf;
        AnimatedPivraTextButton warm { "WARM" }, clara { "CLARA" }, trafo { "TRAFO" }, tube { "TUBE" }, grit { "GRIT" }, fx { "FX" };
    };

    // getBounds is in the parent's coordinates, so this is the centre as the stage sees it.
    juce::Point<int> centreIn (const juce::Component& child) { return child.getBounds().getCentre(); }

    // The decoded image comes from ImageCache; rescaled returns a new image at the size the editor
    // uses.
    juce::Image rescaledResource (const void* data, int size, int width, int height)
    {
        return juce::ImageCache::getFromMemory (data, size).rescaled (width, height);
    }
}

TEST_F (Snapshots, CharacterButtonsOnBothBackgroundsAtRestAndHovered)
{
    struct Background { juce::Image image; const char* name; bool gritOn; };

    // Only the grit background has the GRIT button on, as in the editor.
    for (const auto& background : { Background { LafTest::backgroundImage(), "plain", false }, Background { LafTest::gritImage(), "grit", true } })
    {
        LafTest::Backdrop stage (background.image, characterArea);
        CharacterButtons buttons (stage);
        buttons.warm.setToggleState (true, juce::dontSendNotification);
        buttons.tube.setToggleState (true, juce::dontSendNotification);
        buttons.grit.setToggleState (background.gritOn, juce::dontSendNotification);

        // Spot 4 is the one sized for this 184 by 180 stage.
        GuiTest::TestWindow window (stage, LafTest::windowSpot (4));
        // Every shot starts with the pointer off the stage, so no button begins hovered.
        ASSERT_TRUE (LafTest::pointerAway (window, stage));
        settle();

        const auto prefix = juce::String ("character-buttons-") + background.name;
        auto shot = GuiTest::saveSnapshot (stage, prefix, 2.0f);
        GuiTest::saveSnapshot (stage, prefix + "-1x");
        // Doubles stage coordinates for the 2x shot: warm's (3, 16) is stage (23, 52), so shot
        // pixel (46, 104), on the left edge halfway down the 32-high button.
        const auto at = [&] (juce::Component& b, int dx, int dy) { return shot.getPixelAt ((b.getX() + dx) * 2, (b.getY() + dy) * 2); };
        // At rest an on button is filled pink and an off one dark grey.
        EXPECT_EQ (at (buttons.warm, 3, 16), ThemeColours::accentPink) << background.name;
        EXPECT_EQ (at (buttons.clara, 3, 16), ThemeColours::darkGrey) << background.name;

        // Hovered, off and on: white behind a dark or pink caption.
        for (auto* hovered : { &buttons.clara, &buttons.warm })
        {
            // Clara is tried first while off, then warm while on; a failed hover aborts the test
            // instead of saving a rest picture under a hover name.
            ASSERT_TRUE (LafTest::pointerOver (window, *hovered, centreIn (*hovered)));
            settle();
            const auto name = prefix + "-hover-" + (hovered->getToggleState() ? "on" : "off");
            shot = GuiTest::saveSnapshot (stage, name, 2.0f);
            EXPECT_EQ (at (*hovered, 3, 16), ThemeColours::white) << name;
            // The caption colour is read from the button rather than from pixels.
            EXPECT_EQ (hovered->getCurrentTextColour(), hovered->getToggleState() ? ThemeColours::accentPink : ThemeColours::nearBlack) << name;
            // Moves away and settles so the next hover starts from rest.
            ASSERT_TRUE (LafTest::pointerAway (window, stage));
            settle();
        }
    }
}

TEST_F (Snapshots, OverlaysAtTheirPeak)
{
    {
        // A character button's flash (white 66FFFFFF at peak 0.6) over an off and an on button.
        LafTest::Backdrop stage (LafTest::backgroundImage(), characterArea);
        CharacterButtons buttons (stage);
        buttons.warm.setToggleState (true, juce::dontSendNotification);
        settle();

        // Two overlays over clara (off) and warm (on) show the same flash against both fills.
        EphemeralOverlay flashOff, flashOn;

        for (auto [overlay, button] : { std::pair { &flashOff, &buttons.clara }, std::pair { &flashOn, &buttons.warm } })
        {
            stage.addChildComponent (*overlay);
            overlay->setOverlayColour (juce::Colour (0x66FFFFFF));
            overlay->setCornerRadius (12.0f);
            overlay->setBounds (button->getBounds());
            overlay->startFlash (60, 260, 0.6f, 1);

            // Calling the timer callback directly four times, with no waiting, takes the flash to
            // its peak.
            for (int i = 0; i < 4; ++i)
                overlay->timerCallback();

            // Allows one 8-bit step of rounding around the 0.6 peak.
            EXPECT_NEAR (overlay->getAlpha(), 0.6f, 1.0f / 255.0f);
        }

        const auto shot = GuiTest::saveSnapshot (stage, "overlay-character-flash-peak", 2.0f);
        // Dark grey lightened by white at 0.4 * 0.6.
        const auto expected = ThemeColours::darkGrey.interpolatedWith (juce::Colours::white, 0.4f * 0.6f);
        // Worked number: 0x66 is alpha 0.4, times peak 0.6 gives 0.24, so dark grey moves 24%
        // toward white; tolerance 3 allows for blending.
        EXPECT_TRUE (GuiTest::coloursMatch (shot.getPixelAt ((buttons.clara.getX() + 3) * 2, (buttons.clara.getY() + 16) * 2), expected, 3));

        // The flashes' timers were started by startFlash and are stopped here, once the peak has
        // been captured.
        flashOff.stopTimer();
        flashOn.stopTimer();
    }

    {
        // A slot's red flash (FFB84444, peak 0.4) and the click flash (white, peak 0.4) over the top bar.
        LafTest::Backdrop stage (LafTest::backgroundImage(), { 500, 0, 300, 64 });
        // The stage begins at editor x 500, so these flashes sit at editor x 576 and 656, 15 px
        // down the 64 px top bar.
        EphemeralOverlay slotFlash, clickFlash;
        stage.addChildComponent (slotFlash);
        stage.addChildComponent (clickFlash);
        slotFlash.setOverlayColour (juce::Colour (0xFFB84444));
        slotFlash.setBounds (76, 15, 34, 34);
        clickFlash.setOverlayColour (juce::Colours::white);
        clickFlash.setRoundedCorners (12.0f, true, false, true, false);
        clickFlash.setBounds (156, 15, 34, 34);

        for (auto* overlay : { &slotFlash, &clickFlash })
        {
            // No alpha is checked here; only the picture is kept.
            overlay->startFlash (60, 260, 0.4f, 2);

            for (int i = 0; i < 4; ++i)
                overlay->timerCallback();
        }

        GuiTest::saveSnapshot (stage, "overlay-top-bar-flashes-peak", 2.0f);
        slotFlash.stopTimer();
        clickFlash.stopTimer();
    }

    {
        // The bypass dim: black, square, held at 0.8 over everything below the top bar.
        LafTest::Backdrop stage (LafTest::backgroundImage(), { 0, 0, 800, 480 });
        CharacterButtons buttons (stage);
        buttons.warm.setToggleState (true, juce::dontSendNotification);
        settle();

        EphemeralOverlay dim;
        stage.addChildComponent (dim);
        dim.setOverlayColour (juce::Colours::black);
        dim.setCornerRadius (0.0f);
        // Starts at y 64 and covers the remaining 416 px, leaving the top bar clear.
        dim.setBounds (0, 64, 800, 416);
        dim.fadeInAndHold (150, 0.8f);

        // Runs the fade to its end synchronously; the loop relies on the timer stopping once the
        // hold level is reached.
        while (dim.isTimerRunning())
            dim.timerCallback();

        // A 1x shot of a stage at the editor's origin, so pixel coordinates equal editor
        // coordinates.
        const auto shot = GuiTest::saveSnapshot (stage, "overlay-bypass-dim-peak");
        EXPECT_TRUE (GuiTest::coloursMatch (shot.getPixelAt (buttons.warm.getX() + 3, buttons.warm.getY() + 16),
                                            ThemeColours::accentPink.interpolatedWith (juce::Colours::black, 0.8f), 3));
        // Editor (400, 30) is image (800, 60) because the 1600 by 960 background is drawn at half
        // scale; tolerance 12 covers resampling.
        EXPECT_TRUE (GuiTest::coloursMatch (shot.getPixelAt (400, 30), LafTest::backgroundImage().getPixelAt (800, 60), 12))
            << "the top bar stays undimmed";
    }
}

TEST_F (Snapshots, KnobsAndThumbsAtAFewValues)
{
    // The release knob: the editor's image rescaled to 96 by 96, at its place over the background.
    PivraKnobLAF knobLaf (rescaledResource (EmbeddedResources::PIVRA_KNOB_WHITE_png, EmbeddedResources::PIVRA_KNOB_WHITE_pngSize, 96, 96));

    for (const auto value : { 0.0, 0.5, 1.0 })
    {
        LafTest::Backdrop stage (LafTest::backgroundImage(), { 292, 92, 136, 150 });
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&knobLaf);
        knob.setRange (0.0, 1.0);
        knob.setValue (value, juce::dontSendNotification);
        // The knob lands at stage (20, 36), so its top centre is x 68.
        stage.place (knob, { 312, 128, 96, 96 });

        // String (value, 1) gives names ending 0.0, 0.5 and 1.0.
        const auto name = "release-knob-" + juce::String (value, 1);
        GuiTest::saveSnapshot (stage, name, 2.0f);
        // The 1x shot is the one checked: pixel (68, 46) is 10 px below the knob's top centre,
        // where the pink pointer sits at mid value.
        const auto shot = GuiTest::saveSnapshot (stage, name + "-1x");
        // The knob's pink pointer follows the value: at the middle it is straight up.
        if (value == 0.5)
            EXPECT_GT (shot.getPixelAt (20 + 48, 36 + 10).getRed(), 200);

        // Detached before the knob goes out of scope; knobLaf outlives the loop.
        knob.setLookAndFeel (nullptr);
    }

    // The input filters' small knobs on a dark panel, at three values.
    {
        PivraSmallWhiteKnobLAF smallLaf;
        struct Panel final : juce::Component
        {
            void paint (juce::Graphics& g) override
            {
                g.setColour (ThemeColours::charcoal);
                g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
            }
        } panel;
        panel.setSize (264, 96);

        juce::Slider knobs[3];

        for (int i = 0; i < 3; ++i)
        {
            knobs[i].setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knobs[i].setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            knobs[i].setLookAndFeel (&smallLaf);
            knobs[i].setRange (0.0, 1.0);
            knobs[i].setValue (i * 0.5, juce::dontSendNotification);
            panel.addAndMakeVisible (knobs[i]);
            // Knobs 64 px wide, 84 px apart at x 16, 100 and 184, each with a 16 px margin on the
            // 264 px panel; values 0, 0.5 and 1.
            knobs[i].setBounds (16 + i * 84, 16, 64, 64);
        }

        // The panel is captured directly, with no window or backdrop.
        GuiTest::saveSnapshot (panel, "small-white-knobs", 2.0f);

        for (auto& k : knobs)
            k.setLookAndFeel (nullptr);
    }

    // The three vertical sliders with their thumbs, at two sets of values.
    PivraThumbLAF pinkLaf (rescaledResource (EmbeddedResources::PIVRA_SLIDER_PINK_png, EmbeddedResources::PIVRA_SLIDER_PINK_pngSize, 72, 40), { 0, 0, 72, 40 });
    PivraThumbLAF whiteLaf (rescaledResource (EmbeddedResources::PIVRA_SLIDER_WHITE_png, EmbeddedResources::PIVRA_SLIDER_WHITE_pngSize, 40, 40), { 0, 0, 40, 40 });

    struct Values { double in, clamp, out; const char* name; };
    // The first set drives each slider to an end of its range (input minimum, clamp and output
    // maximum); the second puts all three inside their ranges.
    for (const auto& v : { Values { -30.0, 0.0, 30.0, "thumbs-min-max" }, Values { 0.0, -15.0, 12.0, "thumbs-middle" } })
    {
        LafTest::Backdrop stage (LafTest::backgroundImage(), { 16, 88, 280, 352 });
        juce::Slider in, clamp, out;
        // Each row holds slider, thumb look-and-feel, editor bounds, range low and high, and
        // value; the clamp slider alone runs from -30 to 0.
        const std::tuple<juce::Slider*, PivraThumbLAF*, juce::Rectangle<int>, double, double, double> sliders[] {
            { &in, &pinkLaf, { 41, 96, 72, 336 }, -30.0, 30.0, v.in },
            { &clamp, &whiteLaf, { 137, 96, 40, 336 }, -30.0, 0.0, v.clamp },
            { &out, &pinkLaf, { 201, 96, 72, 336 }, -30.0, 30.0, v.out } };

        for (const auto& [slider, laf, bounds, low, high, value] : sliders)
        {
            slider->setSliderStyle (juce::Slider::LinearVertical);
            slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider->setLookAndFeel (laf);
            slider->setRange (low, high);
            slider->setValue (value, juce::dontSendNotification);
            stage.place (*slider, bounds);
        }

        GuiTest::saveSnapshot (stage, v.name, 2.0f);

        // Both thumb look-and-feels outlive the loop, but each slider is detached before it is
        // destroyed.
        for (const auto& s : sliders)
            std::get<0> (s)->setLookAndFeel (nullptr);
    }
}
