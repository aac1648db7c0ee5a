/*
 * Tests the look-and-feel classes by rendering their draw calls into offscreen images and checking
 * the typefaces, pixel colours and drawn bounds they produce. Small helpers make known source
 * images, draw a button's caption or background alone, and find the centre of a knob marker's red
 * pixels so that rotation can be measured. Most tests call the drawing methods directly with
 * chosen arguments. The pointer and call-out tests put real components in a GuiTest::TestWindow or
 * a parent component, and they detach the look-and-feel again before the test ends.
 */
#include "LafTestSupport.h"
#include "toolkit/CalloutLookAndFeel.h"
#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/PivraLookAndFeel.h"
#include "toolkit/ThemeColours.h"
#include "toolkit/dialog/QelDialogLookAndFeel.h"

// The look-and-feel family: fonts from the embedded typefaces, the character buttons' colours and lower-case
// captions, image thumbs and knobs, and a call-out box that shows only its content.
namespace
{
    class LookAndFeels : public GuiTestCase {};

    // Every pixel has one known colour, so a thumb drawn from this image can be located exactly by
    // its drawn bounds and its centre colour.
    juce::Image solidImage (int width, int height, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics (image).fillAll (colour);
        return image;
    }

    // The caption of a 64 by 32 button alone, on nothing, as the look-and-feel draws it.
    juce::Image captionOf (juce::LookAndFeel& laf, juce::TextButton& button, bool highlighted = false, bool down = false)
    {
        // The render size is taken from the button, so caption pixels map one to one onto the
        // button's coordinates.
        return LafTest::render (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) { laf.drawButtonText (g, button, highlighted, down); });
    }

    juce::Image backgroundOf (juce::LookAndFeel& laf, juce::Button& button, bool highlighted = false, bool down = false)
    {
        // Red is passed as the suggested background colour. The tests expect theme colours, so a
        // match shows that this argument played no part.
        return LafTest::render (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
                                { laf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down); });
    }

    // A knob image: grey disc area with a red marker at the top centre.
    juce::Image markedKnob (int size)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::grey);
        g.fillEllipse (0.0f, 0.0f, (float) size, (float) size);
        g.setColour (juce::Colours::red);
        // The marker is 8 wide and size / 5 tall, starting at the top edge. For size 100 it covers
        // x 46 to 54 and y 0 to 20, so its centre is (50, 10), which the knob test's geometry
        // relies on.
        g.fillRect (size / 2 - 4, 0, 8, size / 5);
        return image;
    }

    // Averages the coordinates of opaque, strongly red pixels. The alpha threshold drops faint
    // antialiased edges, and the green limit excludes the grey disc, whose green is about 128.
    juce::Point<float> centreOfRed (const juce::Image& image)
    {
        double sx = 0, sy = 0, n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 200 && c.getRed() > 180 && c.getGreen() < 80)
                {
                    sx += x;
                    sy += y;
                    ++n;
                }

        // With no matching pixel it returns (-1, -1) instead of dividing by zero. That point lies
        // far from every expected marker, so the check fails visibly.
        return n > 0 ? juce::Point<float> ((float) (sx / n), (float) (sy / n)) : juce::Point<float> (-1.0f, -1.0f);
    }
}

TEST_F (LookAndFeels, EveryOneTakesItsFontsFromTheEmbeddedTypefaces)
{
    PivraLookAndFeel pivra;
    PivraButtonLAF button;
    PivraThumbLAF thumb (solidImage (40, 40, juce::Colours::white), { 0, 0, 40, 40 });
    // An empty knob image is enough here because only the font lookup is exercised.
    PivraKnobLAF knob ({});
    PivraSmallWhiteKnobLAF smallKnob;
    QelGlobalLNF global;
    TransparentCalloutLaf_Global callout;
    QelDialog::QelDialogLookAndFeel dialog;

    struct Laf { juce::LookAndFeel* laf; const char* name; };
    const Laf lafs[] { { &pivra, "PivraLookAndFeel" }, { &button, "PivraButtonLAF" }, { &thumb, "PivraThumbLAF" }, { &knob, "PivraKnobLAF" },
                       { &smallKnob, "PivraSmallWhiteKnobLAF" }, { &global, "QelGlobalLNF" }, { &callout, "TransparentCalloutLaf_Global" },
                       { &dialog, "QelDialogLookAndFeel" } };

    struct Font { juce::Font font; juce::Typeface::Ptr expected; const char* what; };
    const Font fonts[] {
        { juce::Font (juce::FontOptions (15.0f)), EmbeddedTypefaces::getMontserratMediumTypeface(), "the framework's default" },
        { juce::Font (juce::FontOptions ("DejaVu Sans", "Book", 15.0f)), EmbeddedTypefaces::getMontserratMediumTypeface(), "a system font" },
        { juce::Font (juce::FontOptions ("Montserrat", 15.0f, juce::Font::bold)), EmbeddedTypefaces::getMontserratBoldTypeface(), "Montserrat bold" },
        { juce::Font (juce::FontOptions ("Jost", 15.0f, juce::Font::plain)), EmbeddedTypefaces::getJostBlackTypeface(), "Jost" },
    };

    // 8 look-and-feels times 4 fonts gives 32 checks. They compare raw typeface pointers, so the
    // very object from EmbeddedTypefaces must be returned, not merely an equal one.
    for (const auto& l : lafs)
        for (const auto& f : fonts)
            EXPECT_EQ (l.laf->getTypefaceForFont (f.font).get(), f.expected.get()) << l.name << ", " << f.what;
}

TEST_F (LookAndFeels, ButtonColoursFollowToggleAndHoverAndIgnoreTheColourIds)
{
    PivraButtonLAF laf;
    juce::TextButton button ("warm");
    button.setSize (64, 32);
    // The colour ids are ignored, whatever they say.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::green);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::blue);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::yellow);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::cyan);

    struct Case { bool on, highlighted, down; juce::Colour background, caption; const char* what; };
    // Hovered and pressed always give the same result. A white fill takes the accent caption when
    // the button is on and the near-black caption when it is off; only the idle states use the
    // pink or dark-grey fill.
    const Case cases[] {
        { true, false, false, ThemeColours::accentPink, ThemeColours::white, "on, mouse away" },
        { true, true, false, ThemeColours::white, ThemeColours::accentPink, "on, hovered" },
        { true, false, true, ThemeColours::white, ThemeColours::accentPink, "on, pressed" },
        { false, false, false, ThemeColours::darkGrey, ThemeColours::dimText, "off, mouse away" },
        { false, true, false, ThemeColours::white, ThemeColours::nearBlack, "off, hovered" },
        { false, false, true, ThemeColours::white, ThemeColours::nearBlack, "off, pressed" },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto background = backgroundOf (laf, button, c.highlighted, c.down);
        // (32, 16) is the centre, and (2, 16) shows the fill reaches x = 2. (0, 16) shows column 0
        // is left empty, and (1, 1) stays empty because the corner is rounded, even though it lies
        // inside the inset.
        EXPECT_EQ (background.getPixelAt (32, 16), c.background) << c.what;
        EXPECT_EQ (background.getPixelAt (2, 16), c.background) << c.what << ": fill inset by one pixel";
        EXPECT_EQ (background.getPixelAt (0, 16).getAlpha(), 0) << c.what << ": nothing outside the inset";
        EXPECT_EQ (background.getPixelAt (1, 1).getAlpha(), 0) << c.what << ": rounded corners";

        // The caption is drawn alone on transparency, so its most intense pixel is the text colour
        // itself.
        const auto ink = LafTest::strongestPixel (captionOf (laf, button, c.highlighted, c.down));
        EXPECT_EQ (ink, c.caption) << c.what << ": caption " << ink.toDisplayString (true);
    }

    // The framework's down state makes the caption hot even when not drawn as down.
    button.setToggleState (true, juce::dontSendNotification);
    // highlighted and down are passed as false here. The pink caption can therefore come only from
    // the button's own down state.
    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (LafTest::strongestPixel (captionOf (laf, button)), ThemeColours::accentPink);
    button.setState (juce::Button::buttonNormal);
}

TEST_F (LookAndFeels, ButtonColoursFollowARealPointer)
{
    PivraButtonLAF laf;
    juce::TextButton button ("CLARA");
    button.setLookAndFeel (&laf);
    button.setSize (64, 32);
    button.setToggleState (true, juce::dontSendNotification);

    {
        GuiTest::TestWindow window (button, LafTest::windowSpot (3));
        ASSERT_TRUE (LafTest::pointerAway (window, button)); // wherever an earlier test left it

        auto shot = GuiTest::saveSnapshot (button, "laf-button-on-away");
        // (4, 16) lies inside the fill and clear of the rounded corners, so it reads the plain
        // background colour.
        EXPECT_EQ (shot.getPixelAt (4, 16), ThemeColours::accentPink);
        EXPECT_EQ (LafTest::strongestPixel (captionOf (laf, button)), ThemeColours::white);

        ASSERT_TRUE (LafTest::pointerOver (window, button, { 32, 16 }));
        shot = GuiTest::saveSnapshot (button, "laf-button-on-hovered");
        EXPECT_EQ (shot.getPixelAt (4, 16), ThemeColours::white);
        // Not drawn as highlighted: the pointer alone makes it hot.
        EXPECT_EQ (backgroundOf (laf, button).getPixelAt (4, 16), ThemeColours::white);
        EXPECT_EQ (LafTest::strongestPixel (captionOf (laf, button)), ThemeColours::accentPink);

        ASSERT_TRUE (LafTest::pointerAway (window, button));
        // Once the pointer leaves, the fill returns to pink, so the hot state is not latched.
        EXPECT_EQ (backgroundOf (laf, button).getPixelAt (4, 16), ThemeColours::accentPink);
    }

    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeels, CaptionsAreDrawnInLowerCase)
{
    PivraButtonLAF laf;
    juce::TextButton upper ("TRAFO"), lower ("trafo"), mixed ("TraFo");

    for (auto* b : { &upper, &lower, &mixed })
        b->setSize (64, 32);

    // The lower-case caption is the reference: it must draw something, and the upper-case and
    // mixed-case captions must match it pixel for pixel.
    const auto lowerCaption = captionOf (laf, lower);
    EXPECT_FALSE (LafTest::isBlank (lowerCaption));
    EXPECT_TRUE (LafTest::samePixels (captionOf (laf, upper), lowerCaption));
    EXPECT_TRUE (LafTest::samePixels (captionOf (laf, mixed), lowerCaption));

    // The same caption in capitals, drawn as the look-and-feel draws but without lowering it, differs.
    const auto capitals = LafTest::render (64, 32, [] (juce::Graphics& g)
    {
        g.setFont (makeMontserratFont (18.0f));
        g.setColour (ThemeColours::dimText);
        // The box (6, 1, 52, 28) is the 64 by 32 button minus 12 in width and 4 in height. The dim
        // text colour matches the off, idle caption, so only the letter case differs from the real
        // caption.
        g.drawFittedText ("TRAFO", { 6, 1, 52, 28 }, juce::Justification::centred, 1);
    });
    EXPECT_FALSE (LafTest::samePixels (capitals, lowerCaption));

    // The caption stays inside its box (6, 1, width - 12, height - 4); a button too small for a box or a fill
    // draws nothing.
    EXPECT_TRUE (juce::Rectangle<int> (6, 1, 52, 28).contains (LafTest::drawnBounds (lowerCaption)));
    juce::TextButton tiny ("grit");
    tiny.setSize (2, 2);
    // For a 2 by 2 button the caption box would be 2 - 12 = -10 wide, so neither text nor fill
    // appears.
    EXPECT_TRUE (LafTest::isBlank (captionOf (laf, tiny)));
    EXPECT_TRUE (LafTest::isBlank (backgroundOf (laf, tiny)));
}

TEST_F (LookAndFeels, ThumbSitsAtTheEndsOfItsTrack)
{
    const auto thumbImage = solidImage (40, 30, ThemeColours::accentPink);
    PivraThumbLAF laf (thumbImage, { 0, 0, 40, 30 });

    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange (-30.0, 30.0);
    slider.setSize (100, 300);

    struct Case { double value; int x, y, width, height; juce::Rectangle<int> expected; const char* what; };
    // In the middle case, value 0 is halfway through -30..30, so y = 20 + (200 - 30) / 2 = 105. In
    // every case with width 60, x = 10 + (60 - 40) / 2 + 3 = 23.
    const Case cases[] {
        // Minimum: the bottom edge at y + height; maximum: the top edge at y; x is 3 right of centre.
        { -30.0, 10, 20, 60, 200, { 23, 190, 40, 30 }, "minimum" },
        { 30.0, 10, 20, 60, 200, { 23, 20, 40, 30 }, "maximum" },
        { 0.0, 10, 20, 60, 200, { 23, 105, 40, 30 }, "middle" },
        // (35 - 40) / 2 truncates toward zero: -2.
        { 30.0, 10, 20, 35, 200, { 11, 20, 40, 30 }, "track narrower than the thumb" },
    };

    for (const auto& c : cases)
    {
        slider.setValue (c.value, juce::dontSendNotification);
        const auto image = LafTest::render (120, 260, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::black.withAlpha (0.2f)); // a faint colour left in the context
            // The three position arguments are all zero, so the placement the cases expect can
            // come only from the slider's own value.
            laf.drawLinearSlider (g, c.x, c.y, c.width, c.height, 0.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
        });

        EXPECT_EQ (LafTest::drawnBounds (image), c.expected) << c.what;
        // The centre pixel is exactly the image colour, so the faint colour left in the context
        // neither tints the thumb nor lowers its opacity.
        EXPECT_EQ (image.getPixelAt (c.expected.getCentreX(), c.expected.getCentreY()), ThemeColours::accentPink) << c.what << ": drawn at full opacity";
    }

    // A look-and-feel built with an empty thumb image leaves the track blank.
    PivraThumbLAF empty ({}, { 0, 0, 40, 30 });
    EXPECT_TRUE (LafTest::isBlank (LafTest::render (120, 260, [&] (juce::Graphics& g)
    { empty.drawLinearSlider (g, 10, 20, 60, 200, 0.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider); })));
}

TEST_F (LookAndFeels, KnobImageTurnsWithTheSliderAndFitsItsBox)
{
    PivraKnobLAF laf (markedKnob (100));
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    const auto pi = juce::MathConstants<float>::pi;

    struct Case { float proportion; juce::Point<float> marker; const char* what; };
    // The image (100 by 100) fits the box (20, 10, 80, 60) at scale 0.6, centred: 60 by 60 at (30, 10).
    // The marker's centre is 10 below the image's top: 6 after scaling, so 24 from the centre (60, 40).
    const Case cases[] {
        { 0.0f, { 36.0f, 40.0f }, "start angle (-pi/2): marker on the left" },
        { 0.5f, { 60.0f, 16.0f }, "middle (0): marker on top" },
        { 1.0f, { 84.0f, 40.0f }, "end angle (pi/2): marker on the right" },
    };

    for (const auto& c : cases)
    {
        // The angle is start + proportion * (end - start). For example, proportion 0.5 gives -pi/2
        // + 0.5 * pi = 0, which leaves the marker at the top.
        const auto image = LafTest::render (120, 80, [&] (juce::Graphics& g) { laf.drawRotarySlider (g, 20, 10, 80, 60, c.proportion, -pi / 2, pi / 2, slider); });
        const auto marker = centreOfRed (image);
        // The 1.5 pixel tolerance allows for edge pixels that centreOfRed drops or keeps depending
        // on antialiasing.
        EXPECT_NEAR (marker.x, c.marker.x, 1.5f) << c.what;
        EXPECT_NEAR (marker.y, c.marker.y, 1.5f) << c.what;
        // The box (29, 9, 62, 62) is the fitted 60 by 60 image at (30, 10) with one pixel of slack
        // on each side.
        EXPECT_TRUE (juce::Rectangle<int> (29, 9, 62, 62).contains (LafTest::drawnBounds (image, 8))) << c.what;
    }

    // Without an image, nothing at all.
    {
        PivraKnobLAF empty ({});
        EXPECT_TRUE (LafTest::isBlank (LafTest::render (120, 80, [&] (juce::Graphics& g) { empty.drawRotarySlider (g, 20, 10, 80, 60, 0.3f, -pi / 2, pi / 2, slider); })));
    }
}

TEST_F (LookAndFeels, SmallWhiteKnobDrawsItsImageOrElseTheFrameworksKnob)
{
    // The image it loads itself, and the same look-and-feel with its image taken away.
    struct WithoutImage final : PivraSmallWhiteKnobLAF
    {
        // Clearing the inherited knobImage forces the path taken when no image is available.
        WithoutImage() { knobImage = {}; }
    };

    PivraSmallWhiteKnobLAF withImage;
    WithoutImage withoutImage;
    juce::LookAndFeel_V4 framework;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setSize (64, 64);
    // The arguments are the same for every look-and-feel: a sweep from 1.2 pi to 2.8 pi at a
    // quarter of the way along.
    const auto start = juce::MathConstants<float>::pi * 1.2f, end = juce::MathConstants<float>::pi * 2.8f;

    const auto draw = [&] (juce::LookAndFeel& laf)
    { return LafTest::render (64, 64, [&] (juce::Graphics& g) { laf.drawRotarySlider (g, 0, 0, 64, 64, 0.25f, start, end, slider); }); };

    const auto fallback = draw (withoutImage);
    EXPECT_FALSE (LafTest::isBlank (fallback));
    // The fallback must be pixel-identical to LookAndFeel_V4's own knob for the same arguments.
    EXPECT_TRUE (LafTest::samePixels (fallback, draw (framework)));

    const auto knob = draw (withImage);
    EXPECT_FALSE (LafTest::isBlank (knob));
    EXPECT_FALSE (LafTest::samePixels (knob, fallback));
    // The 128-pixel image fitted to 64: a white disc filling the box.
    EXPECT_GT (knob.getPixelAt (32, 40).getBrightness(), 0.8f);
}

TEST_F (LookAndFeels, CallOutBoxShowsOnlyItsContent)
{
    TransparentCalloutLaf_Global laf;

    struct Panel final : juce::Component
    {
        Panel() { setSize (100, 60); }
        void paint (juce::Graphics& g) override { g.fillAll (ThemeColours::midGrey); }
    };

    struct Case { juce::LookAndFeel* laf; bool onlyContent; const char* what; };
    juce::LookAndFeel_V4 framework;

    // The framework's call-out is the control case: it must draw more than the content, so the
    // transparent case's checks cannot pass by accident.
    for (const auto& c : { Case { &laf, true, "transparent call-out" }, Case { &framework, false, "the framework's call-out" } })
    {
        juce::Component parent;
        parent.setSize (300, 240);
        parent.setLookAndFeel (c.laf);
        Panel content;

        {
            const juce::Rectangle<int> target { 140, 10, 20, 20 };
            // The box is created inside the parent, so the parent's look-and-feel is the one that
            // decides its border and background.
            juce::CallOutBox box (content, target, &parent);
            // The box's own arrow size counts toward its border too: the call-outs of the editor set it to 0.
            box.setArrowSize (0.0f);
            box.updatePosition (target, parent.getLocalBounds());

            // The transparent look-and-feel gives no border at all; the framework's gives 20 even
            // with the arrow size at 0.
            EXPECT_EQ (c.laf->getCallOutBoxBorderSize (box), c.onlyContent ? 0 : 20) << c.what;
            EXPECT_EQ (content.getPosition(), c.onlyContent ? juce::Point<int>() : juce::Point<int> (20, 20)) << c.what;

            const auto shot = GuiTest::saveSnapshot (parent, juce::String ("laf-callout-") + (c.onlyContent ? "transparent" : "framework"));
            // The content's bounds are relative to the box, so adding the box's position gives the
            // area in the parent's coordinates, where the snapshot is taken.
            const auto contentArea = content.getBounds() + box.getPosition();
            // For the transparent call-out everything drawn is exactly the content's rectangle.
            // For the framework's, the frame around it makes the drawn bounds larger.
            EXPECT_EQ (LafTest::drawnBounds (shot) == contentArea, c.onlyContent) << c.what;
            EXPECT_EQ (shot.getPixelAt (contentArea.getCentreX(), contentArea.getCentreY()), ThemeColours::midGrey) << c.what;

            // Drawn directly, the background is nothing.
            if (c.onlyContent)
            {
                juce::Path outline;
                outline.addRectangle (0.0f, 0.0f, 100.0f, 60.0f);
                // An empty cache image is passed, so the look-and-feel has no cached background it
                // could draw from.
                juce::Image cache;
                EXPECT_TRUE (LafTest::isBlank (LafTest::render (100, 60, [&] (juce::Graphics& g) { laf.drawCallOutBoxBackground (box, g, outline, cache); })));
            }
        }

        parent.setLookAndFeel (nullptr);
    }
}
