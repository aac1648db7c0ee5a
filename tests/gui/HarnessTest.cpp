/*
 * Checks the GUI test support itself. A Probe component counts the enter, exit, press and release
 * callbacks a TestWindow delivers through its peer. Its snapshots are sampled at two scales for
 * the two colours it paints. A ManualClock must drive UiClock::now only while it exists.
 */
#include "GuiTestSupport.h"
#include "toolkit/UiClock.h"

// The harness itself: real windows take input through their peer, pictures come out with the colours
// painted, and the toolkit's clock is the test's while it holds one.
namespace
{
    class Harness : public GuiTestCase {};

    struct Probe final : juce::Component
    {
        Probe() { setSize (120, 60); }
        // The right half, x 60 to 119, gets the second colour. So pixel (5, 5) and a pixel 5 from
        // the right edge sample one colour each at any scale.
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF2D2D2D)); g.setColour (juce::Colour (0xFFEA7993)); g.fillRect (60, 0, 60, 60); }
        void mouseEnter (const juce::MouseEvent&) override { ++enters; }
        void mouseExit (const juce::MouseEvent&) override { ++exits; }
        // Only the latest press's right-button flag is kept, so the right click at (70, 40)
        // decides what the test sees.
        void mouseDown (const juce::MouseEvent& e) override { downs.push_back (e.getPosition()); rightDown = e.mods.isRightButtonDown(); }
        void mouseUp (const juce::MouseEvent&) override { ++ups; }

        int enters = 0, exits = 0, ups = 0;
        bool rightDown = false;
        std::vector<juce::Point<int>> downs;
    };
}

TEST_F (Harness, AWindowTakesPointerInputThroughItsPeer)
{
    Probe probe;
    GuiTest::TestWindow window (probe);

    window.moveMouse ({ 10, 10 });
    EXPECT_EQ (probe.enters, 1);
    EXPECT_TRUE (probe.isMouseOver());

    window.click ({ 30, 20 });
    ASSERT_EQ (probe.downs.size(), 1u);
    EXPECT_EQ (probe.downs[0], juce::Point<int> (30, 20));
    EXPECT_EQ (probe.ups, 1);

    window.click ({ 70, 40 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (probe.rightDown);

    window.leave();
    EXPECT_EQ (probe.exits, 1);
    EXPECT_FALSE (probe.isMouseOver());
}

TEST_F (Harness, SnapshotsCarryThePaintedColoursAtAnyScale)
{
    Probe probe;

    for (const auto scale : { 1.0f, 2.0f })
    {
        // juce::String (scale, 0) prints no decimals, so the two files end in "1" and "2", the
        // name checked at the end.
        const auto image = GuiTest::saveSnapshot (probe, "harness-probe-" + juce::String (scale, 0), scale);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (120 * scale));
        EXPECT_TRUE (GuiTest::coloursMatch (image.getPixelAt (5, 5), juce::Colour (0xFF2D2D2D)));
        EXPECT_TRUE (GuiTest::coloursMatch (image.getPixelAt (image.getWidth() - 5, 5), juce::Colour (0xFFEA7993)));
    }

    EXPECT_TRUE (GuiTest::snapshotFolder().getChildFile ("harness-probe-2.png").existsAsFile());
}

TEST_F (Harness, TheToolkitClockIsTheTestsWhileItHoldsOne)
{
    {
        GuiTest::ManualClock clock (5000);
        EXPECT_EQ (UiClock::now(), 5000u);
        clock.advance (16);
        EXPECT_EQ (UiClock::now(), 5016u);
        // Pumping the message loop leaves the manual time where it was: only advance moves it.
        GuiTest::pump (30);
        EXPECT_EQ (UiClock::now(), 5016u);
    }

    // Back on the framework's counter.
    const auto real = juce::Time::getMillisecondCounter();
    EXPECT_LE (real - UiClock::now(), 5u);
}
