#include "LafTestSupport.h"
#include "toolkit/GritBackgroundLayer.h"
#include "toolkit/ThemeColours.h"

// The background layer: the grit image cross-faded over the background in 150 ms, linear, by the toolkit's
// clock; and a quick on and off that must not leave the grit image shown.
namespace
{
    class BackgroundLayer : public GuiTestCase
    {
    protected:
        GuiTest::ManualClock clock;
    };

    juce::Image solid (juce::Colour colour, int width = 160, int height = 96)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics (image).fillAll (colour);
        return image;
    }

    const juce::Colour plainColour { 0xFFD8D4CC };
    const juce::Colour gritColour { 0xFF202024 };

    // Moves the clock to the time and runs one step of the layer's fade, as its timer would.
    void stepAt (GritBackgroundLayer& layer, GuiTest::ManualClock& clock, juce::uint32 time)
    {
        clock.set (time);
        layer.timerCallback();
    }

    juce::Colour centrePixel (GritBackgroundLayer& layer)
    {
        const auto image = layer.createComponentSnapshot (layer.getLocalBounds());
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }
}

TEST_F (BackgroundLayer, IsOpaqueClickThroughAndIdle)
{
    GritBackgroundLayer layer;
    EXPECT_TRUE (layer.isOpaque());
    bool self = true, children = true;
    layer.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (layer.isFading());
    EXPECT_EQ (layer.getGritOpacity(), 0.0f);

    // Without images it is FF1C1C1C.
    layer.setSize (80, 48);
    EXPECT_EQ (centrePixel (layer), ThemeColours::nearBlack);
}

TEST_F (BackgroundLayer, CrossFadesLinearlyOverOneHundredFiftyMilliseconds)
{
    GritBackgroundLayer layer;
    layer.setSize (80, 48);
    layer.backgroundImage = solid (plainColour);
    layer.gritImage = solid (gritColour);

    const auto start = clock.now();
    layer.setGritActive (true, true);
    EXPECT_TRUE (layer.isFading());

    struct Step { juce::uint32 atMs; float opacity; bool fading; };
    for (const auto& s : { Step { 0, 0.0f, true }, Step { 30, 0.2f, true }, Step { 75, 0.5f, true }, Step { 120, 0.8f, true },
                           Step { 150, 1.0f, false } })
    {
        stepAt (layer, clock, start + s.atMs);
        EXPECT_FLOAT_EQ (layer.getGritOpacity(), s.opacity) << "at " << s.atMs << " ms";
        EXPECT_EQ (layer.isFading(), s.fading) << "at " << s.atMs << " ms";
        EXPECT_TRUE (GuiTest::coloursMatch (centrePixel (layer), plainColour.interpolatedWith (gritColour, s.opacity)))
            << "at " << s.atMs << " ms: " << centrePixel (layer).toDisplayString (true);
    }

    // And back down the same way.
    const auto back = clock.now();
    layer.setGritActive (false, true);
    stepAt (layer, clock, back + 75);
    EXPECT_FLOAT_EQ (layer.getGritOpacity(), 0.5f);
    stepAt (layer, clock, back + 150);
    EXPECT_EQ (layer.getGritOpacity(), 0.0f);
    EXPECT_FALSE (layer.isFading());
    EXPECT_EQ (centrePixel (layer), plainColour);
}

TEST_F (BackgroundLayer, ThePluginsImagesCrossFadePixelForPixel)
{
    // At twice the scale the 1600 by 960 images land pixel for pixel on the 800 by 480 layer.
    GritBackgroundLayer layer;
    layer.setSize (800, 480);
    layer.backgroundImage = LafTest::backgroundImage();
    layer.gritImage = LafTest::gritImage();
    ASSERT_EQ (layer.backgroundImage.getBounds(), juce::Rectangle<int> (0, 0, 1600, 960));

    const juce::Point<int> probes[] { { 100, 100 }, { 1000, 400 }, { 720, 160 }, { 1300, 900 }, { 1530, 580 } };
    const auto start = clock.now();
    layer.setGritActive (true, true);

    struct Step { juce::uint32 atMs; float opacity; const char* name; };
    for (const auto& s : { Step { 0, 0.0f, "background-layer-0" }, Step { 75, 0.5f, "background-layer-0.5" }, Step { 150, 1.0f, "background-layer-1" } })
    {
        stepAt (layer, clock, start + s.atMs);
        const auto shot = GuiTest::saveSnapshot (layer, s.name, 2.0f);
        ASSERT_EQ (shot.getWidth(), 1600);

        for (const auto& p : probes)
        {
            const auto expected = layer.backgroundImage.getPixelAt (p.x, p.y).interpolatedWith (layer.gritImage.getPixelAt (p.x, p.y), s.opacity);
            EXPECT_TRUE (GuiTest::coloursMatch (shot.getPixelAt (p.x, p.y), expected, 3))
                << s.name << " at " << p.toString() << ": " << shot.getPixelAt (p.x, p.y).toDisplayString (true) << ", expected " << expected.toDisplayString (true);
        }
    }
}

TEST_F (BackgroundLayer, OnThenOffBeforeTheFirstTickLeavesTheGritImageHidden)
{
    // Switched on, the opacity is still 0 until the first tick: compared with the opacity shown, "off" would
    // find nothing to do and the fade would run on to 1, the grit image shown with grit off. The layer
    // compares with where the running fade is going.
    GritBackgroundLayer layer;
    layer.setSize (80, 48);
    layer.backgroundImage = solid (plainColour);
    layer.gritImage = solid (gritColour);

    const auto start = clock.now();
    layer.setGritActive (true, true);
    layer.setGritActive (false, true);

    for (juce::uint32 ms = 0; ms <= 300; ms += 16)
        stepAt (layer, clock, start + ms);

    EXPECT_EQ (layer.getGritOpacity(), 0.0f);
    EXPECT_FALSE (layer.isFading());
    EXPECT_EQ (centrePixel (layer), plainColour);

    // The same with the real timer running in between.
    {
        GuiTest::TestWindow window (layer, LafTest::windowSpot (8));
        layer.setGritActive (true, true);
        layer.setGritActive (false, true);
        clock.advance (200);
        GuiTest::pump (60);
        EXPECT_EQ (layer.getGritOpacity(), 0.0f);
        EXPECT_FALSE (layer.isFading());
    }
}

TEST_F (BackgroundLayer, TurnedBackMidFadeItFadesBackFromTheOpacityShown)
{
    GritBackgroundLayer layer;
    layer.setSize (80, 48);

    const auto start = clock.now();
    layer.setGritActive (true, true);
    stepAt (layer, clock, start + 75);
    EXPECT_FLOAT_EQ (layer.getGritOpacity(), 0.5f);

    layer.setGritActive (false, true);
    EXPECT_EQ (layer.getGritTarget(), 0.0f);
    stepAt (layer, clock, start + 75 + 75);
    EXPECT_FLOAT_EQ (layer.getGritOpacity(), 0.25f);
    stepAt (layer, clock, start + 75 + 150);
    EXPECT_EQ (layer.getGritOpacity(), 0.0f);
    EXPECT_FALSE (layer.isFading());
}

TEST_F (BackgroundLayer, AskingForTheStateItIsGoingToChangesNothing)
{
    GritBackgroundLayer layer;
    layer.setSize (80, 48);

    // Already there: nothing starts.
    layer.setGritActive (false, true);
    EXPECT_FALSE (layer.isFading());

    // Already going there: the running fade goes on as it was (it is not restarted from the opacity shown).
    const auto start = clock.now();
    layer.setGritActive (true, true);
    stepAt (layer, clock, start + 75);
    layer.setGritActive (true, true);
    stepAt (layer, clock, start + 150);
    EXPECT_EQ (layer.getGritOpacity(), 1.0f);
    EXPECT_FALSE (layer.isFading());

    // At rest at 1: nothing starts.
    layer.setGritActive (true, true);
    EXPECT_FALSE (layer.isFading());
}

TEST_F (BackgroundLayer, WithoutAnimationItSwitchesAtOnceAndStopsAnyFade)
{
    GritBackgroundLayer layer;
    layer.setSize (80, 48);
    layer.gritImage = solid (gritColour);

    layer.setGritActive (true, true);
    stepAt (layer, clock, clock.now() + 40);
    ASSERT_TRUE (layer.isFading());

    layer.setGritActive (false, false);
    EXPECT_FALSE (layer.isFading());
    EXPECT_EQ (layer.getGritOpacity(), 0.0f);

    layer.setGritActive (true, false);
    EXPECT_FALSE (layer.isFading());
    EXPECT_EQ (layer.getGritOpacity(), 1.0f);
    // No background image: FF1C1C1C below, the grit image on top.
    EXPECT_EQ (centrePixel (layer), gritColour);

    layer.setGritActive (false, false);
    EXPECT_EQ (centrePixel (layer), ThemeColours::nearBlack);
}

TEST_F (BackgroundLayer, ItsOwnTimerRunsTheFadeByTheClock)
{
    GritBackgroundLayer layer;
    layer.setSize (80, 48);
    GuiTest::TestWindow window (layer, LafTest::windowSpot (9));

    layer.setGritActive (true, true);
    GuiTest::pump (60);
    EXPECT_TRUE (layer.isFading()) << "the clock stands still: the fade waits for it";
    EXPECT_EQ (layer.getGritOpacity(), 0.0f);

    clock.advance (75);
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return layer.getGritOpacity() == 0.5f; }, 1000));
    clock.advance (75);
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return ! layer.isFading(); }, 1000));
    EXPECT_EQ (layer.getGritOpacity(), 1.0f);
}

TEST_F (BackgroundLayer, DestroyedMidFadeLeavesNoTimer)
{
    juce::Component parent;
    parent.setSize (80, 48);
    auto layer = std::make_unique<GritBackgroundLayer>();
    parent.addAndMakeVisible (*layer);
    layer->setBounds (parent.getLocalBounds());

    GuiTest::TestWindow window (parent, LafTest::windowSpot (10));
    layer->setGritActive (true, true);
    clock.advance (40);
    GuiTest::pump (40);
    ASSERT_TRUE (layer->isFading());
    layer.reset();

    clock.advance (200);
    GuiTest::pump (80); // the sanitizer build would catch a callback into the freed layer
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}
