/*
 * Tests EphemeralOverlay, a component that never takes a click and fades its alpha in steps of
 * 1/60 s, one per call of its timer callback. startFlash runs one or more passes that each fade in
 * to a peak and back out, then hides; fadeInAndHold fades from the alpha shown to a peak and stops
 * the timer; fadeOutAndHide fades from the current alpha to nothing and hides. Most tests call
 * timerCallback by hand and read alpha, phase, passesLeft, flashMode, startAlpha, visibility and
 * whether the timer runs. The other tests put the overlay in a real window to check the timer, the
 * clicks and the painting.
 */
#include "LafTestSupport.h"
#include "toolkit/EphemeralOverlay.h"
#include "toolkit/ThemeColours.h"

// Flashes and the dim layer: fades that advance 1/60 s per tick of the overlay's own timer, whatever the
// clock says, and never take a click.
namespace
{
    class Overlay : public GuiTestCase
    {
    protected:
        GuiTest::ManualClock clock; // stands still: the overlay counts ticks, not time
    };

    // A component keeps its alpha as a byte: what it shows is within one step of what was set.
    constexpr float alphaStep = 1.0f / 255.0f;

    // Calls the timer callback directly, so each call is one tick however much time passes.
    void step (EphemeralOverlay& overlay, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            overlay.timerCallback();
    }

    // Runs ticks until the timer stops (at most the limit); the number run.
    int runToRest (EphemeralOverlay& overlay, int limit = 1000)
    {
        int ticks = 0;

        // The limit ends the loop if the timer never stops.
        while (overlay.isTimerRunning() && ticks < limit)
        {
            overlay.timerCallback();
            ++ticks;
        }

        return ticks;
    }
}

TEST_F (Overlay, StartsHiddenTransparentAndClickThrough)
{
    EphemeralOverlay overlay;
    overlay.setBounds (0, 0, 64, 32);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);
    EXPECT_FALSE (overlay.isTimerRunning());

    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    // The point is inside the bounds, yet the overlay does not claim it.
    EXPECT_FALSE (overlay.hitTest (10, 10));

    EXPECT_EQ (overlay.overlayColour, juce::Colour (0x33FFFFFF));
    EXPECT_EQ (overlay.fadeInMs, 50);
    EXPECT_EQ (overlay.fadeOutMs, 300);
    EXPECT_FLOAT_EQ (overlay.peakAlpha, 0.2f);
    EXPECT_FLOAT_EQ (overlay.cornerRadius, 12.0f);
}

TEST_F (Overlay, AFlashFadesInAndOutForEachPassThenHides)
{
    juce::Component parent;
    parent.setSize (100, 60);
    EphemeralOverlay overlay;
    parent.addChildComponent (overlay);
    overlay.setBounds (10, 10, 64, 32);

    // The arguments are the fade-in and fade-out times in ms, the peak alpha and the number of
    // passes.
    overlay.startFlash (60, 260, 0.4f, 2);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);

    // Fade-in: 60 ms is 3.6 ticks of 1/60 s, linear to 0.4. Fade-out: 260 ms is 15.6 ticks, linear to 0.
    struct Check { int afterTicks; float alpha; int phase; bool visible; bool running; const char* what; };
    // Each pass takes 4 ticks to fade in (the fourth tick, past 3.6, clamps to the peak) and 16 to
    // fade out, so 20 ticks a pass: the second pass peaks at tick 24 and ends at tick 40.
    const Check checks[] {
        { 1, 0.4f / 3.6f, 0, true, true, "fading in" },
        { 2, 0.8f / 3.6f, 0, true, true, "fading in" },
        { 3, 1.2f / 3.6f, 0, true, true, "fading in" },
        { 4, 0.4f, 1, true, true, "peak: the fade-out starts next" },
        { 12, 0.4f * (1.0f - 8.0f / 15.6f), 1, true, true, "fading out" },
        { 19, 0.4f * (1.0f - 15.0f / 15.6f), 1, true, true, "nearly out" },
        { 20, 0.0f, 0, true, true, "second pass starts" },
        { 24, 0.4f, 1, true, true, "second peak" },
        { 40, 0.0f, 1, false, false, "hidden after the last pass" },
    };

    // ticks holds the total run so far; each check steps only the difference to its own tick
    // count.
    int ticks = 0;

    for (const auto& c : checks)
    {
        step (overlay, c.afterTicks - ticks);
        ticks = c.afterTicks;
        EXPECT_NEAR (overlay.getAlpha(), c.alpha, alphaStep) << c.what << " after " << ticks;
        EXPECT_EQ (overlay.phase, c.phase) << c.what << " after " << ticks;
        EXPECT_EQ (overlay.isVisible(), c.visible) << c.what << " after " << ticks;
        EXPECT_EQ (overlay.isTimerRunning(), c.running) << c.what << " after " << ticks;
    }

    EXPECT_EQ (overlay.passesLeft, 0);
}

TEST_F (Overlay, OnePassZeroOrNegativeAllRunExactlyOneFlash)
{
    for (const auto passes : { 1, 0, -3 })
    {
        EphemeralOverlay overlay;
        overlay.setBounds (0, 0, 64, 32);
        overlay.startFlash (60, 260, 0.6f, passes);
        // 20 ticks is one pass of 4 in and 16 out, as traced in the test above; the peak does not
        // change it.
        EXPECT_EQ (runToRest (overlay), 20) << passes << " passes";
        EXPECT_FALSE (overlay.isVisible()) << passes << " passes";
        EXPECT_EQ (overlay.getAlpha(), 0.0f) << passes << " passes";
    }
}

TEST_F (Overlay, AZeroFadeInReachesThePeakOnTheFirstTick)
{
    EphemeralOverlay overlay;
    // With no fade-in time, the first tick goes straight to the peak and the fade-out phase.
    overlay.startFlash (0, 100, 0.5f, 1);
    step (overlay, 1);
    EXPECT_NEAR (overlay.getAlpha(), 0.5f, alphaStep);
    EXPECT_EQ (overlay.phase, 1);
}

TEST_F (Overlay, FadeInAndHoldStopsAtThePeakAndContinuesFromTheAlphaShown)
{
    EphemeralOverlay overlay;
    overlay.setBounds (0, 0, 200, 100);

    // The bypass dim: 150 ms (9 ticks) to 0.8, then held with the timer stopped.
    overlay.fadeInAndHold (150, 0.8f);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.fadeOutMs, 0);
    step (overlay, 4);
    const auto half = overlay.getAlpha();
    // After 4 of the 9 ticks the alpha is 0.8 * 4/9, about 0.356.
    EXPECT_NEAR (half, 0.8f * 4.0f / 9.0f, alphaStep);

    // Asked again half-way: from the alpha shown, not from 0.
    overlay.fadeInAndHold (150, 0.8f);
    // A second fadeInAndHold starts from the alpha shown, so the next tick moves a ninth of the
    // remaining gap.
    EXPECT_FLOAT_EQ (overlay.startAlpha, half);
    step (overlay, 1);
    EXPECT_NEAR (overlay.getAlpha(), half + (0.8f - half) / 9.0f, alphaStep);

    // The restarted fade takes 9 ticks: one has already run, so eight are left before the timer
    // stops at 0.8.
    EXPECT_EQ (runToRest (overlay), 8);
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.8f);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());

    // Then out: from 0.8 to nothing over 150 ms, and hidden.
    overlay.fadeOutAndHide (150);
    EXPECT_EQ (overlay.flashMode, 2);
    EXPECT_EQ (overlay.phase, 1);
    step (overlay, 3);
    // Three of nine ticks out of 0.8: 0.8 * 2/3, about 0.533; six more ticks end it.
    EXPECT_NEAR (overlay.getAlpha(), 0.8f * (1.0f - 3.0f / 9.0f), alphaStep);
    EXPECT_EQ (runToRest (overlay), 6);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);
}

TEST_F (Overlay, FadeOutAndHideOfANearlyTransparentOrHiddenOverlayHidesAtOnce)
{
    struct Case { bool visible; float alpha; const char* what; };

    // A hidden overlay and overlays at or near zero alpha are all hidden straight away, with no
    // fade.
    for (const auto& c : { Case { false, 0.5f, "hidden" }, Case { true, 0.001f, "alpha 0.001" }, Case { true, 0.0f, "alpha 0" } })
    {
        EphemeralOverlay overlay;
        overlay.fadeInAndHold (0, 0.5f);
        step (overlay, 1); // held, timer stopped
        overlay.setAlpha (c.alpha);
        overlay.setVisible (c.visible);
        overlay.startTimer (16); // even a running timer is stopped

        overlay.fadeOutAndHide (150);
        EXPECT_FALSE (overlay.isTimerRunning()) << c.what;
        EXPECT_FALSE (overlay.isVisible()) << c.what;
        EXPECT_EQ (overlay.getAlpha(), 0.0f) << c.what;
    }
}

TEST_F (Overlay, ItsOwnTimerDrivesTheFadeWhateverTheClockSays)
{
    juce::Component parent;
    parent.setSize (100, 60);
    EphemeralOverlay overlay;
    parent.addChildComponent (overlay);
    overlay.setBounds (10, 10, 64, 32);

    // A real window, so the overlay's own timer fires through the message loop instead of by hand.
    GuiTest::TestWindow window (parent, LafTest::windowSpot (5));
    overlay.startFlash (50, 100, 0.6f, 1);
    // The clock stands still the whole time: the fades count ticks.
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return ! overlay.isVisible(); }, 3000));
    EXPECT_FALSE (overlay.isTimerRunning());
}

TEST_F (Overlay, ClicksGoThroughToWhatIsBelow)
{
    juce::Component parent;
    parent.setSize (120, 60);
    juce::TextButton button ("below");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    parent.addAndMakeVisible (button);
    button.setBounds (10, 10, 100, 40);

    EphemeralOverlay overlay;
    parent.addChildComponent (overlay);
    overlay.setBounds (button.getBounds());
    overlay.fadeInAndHold (0, 0.8f);
    step (overlay, 1);
    ASSERT_TRUE (overlay.isVisible());

    GuiTest::TestWindow window (parent, LafTest::windowSpot (6));
    // getComponentAt finds the button, not the overlay, even though the visible overlay covers it.
    EXPECT_EQ (parent.getComponentAt (40, 30), &button);
    window.click ({ 40, 30 });
    EXPECT_EQ (clicks, 1);
}

TEST_F (Overlay, PaintsItsColourWithTheCornersAsked)
{
    EphemeralOverlay overlay;
    overlay.setBounds (0, 0, 64, 32);
    overlay.setOverlayColour (ThemeColours::accentPink);

    const auto paint = [&] { return LafTest::render (64, 32, [&] (juce::Graphics& g) { overlay.paint (g); }); };

    struct Corners { juce::Point<int> point; bool filled; };
    struct Case { std::function<void()> set; std::vector<Corners> corners; const char* what; };
    const Case cases[] {
        { [&] { overlay.setCornerRadius (12.0f); }, { { { 0, 0 }, false }, { { 63, 0 }, false }, { { 0, 31 }, false }, { { 63, 31 }, false } }, "all four rounded" },
        { [&] { overlay.setCornerRadius (0.0f); }, { { { 0, 0 }, true }, { { 63, 0 }, true }, { { 0, 31 }, true }, { { 63, 31 }, true } }, "square" },
        { [&] { overlay.setRoundedCorners (12.0f, true, false, false, true); }, { { { 0, 0 }, false }, { { 63, 0 }, true }, { { 0, 31 }, true }, { { 63, 31 }, false } }, "top-left and bottom-right" },
        { [&] { overlay.setRoundedCorners (12.0f, false, false, false, false); }, { { { 0, 0 }, true }, { { 63, 31 }, true } }, "no corner flag" },
    };

    for (const auto& c : cases)
    {
        c.set();
        const auto image = paint();
        // Called directly, paint gives the set colour itself at the centre pixel.
        EXPECT_EQ (image.getPixelAt (32, 16), ThemeColours::accentPink) << c.what;

        // A corner pixel counts as filled at alpha 240 or more; a radius of 12 leaves the
        // outermost pixel of a rounded corner mostly clear.
        for (const auto& corner : c.corners)
            EXPECT_EQ (image.getPixelAt (corner.point.x, corner.point.y).getAlpha() >= 240, corner.filled)
                << c.what << " at " << corner.point.toString() << ": alpha " << (int) image.getPixelAt (corner.point.x, corner.point.y).getAlpha();
    }
}

TEST_F (Overlay, DestroyedMidFadeLeavesNoTimer)
{
    juce::Component parent;
    parent.setSize (100, 60);
    auto overlay = std::make_unique<EphemeralOverlay>();
    parent.addChildComponent (*overlay);
    overlay->setBounds (10, 10, 64, 32);

    GuiTest::TestWindow window (parent, LafTest::windowSpot (7));
    overlay->startFlash (60, 260, 0.4f, 3);
    step (*overlay, 6);
    ASSERT_TRUE (overlay->isTimerRunning());
    // Destroyed with its timer still running and one pass of three not yet over.
    overlay.reset();

    // Its timer went with it: nothing calls into the freed overlay (the sanitizer build would catch it).
    GuiTest::pump (100);
    // The destroyed overlay is no longer a child of the parent.
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}
