#include "LafTestSupport.h"
#include "toolkit/AnimatedPivraTextButton.h"
#include "toolkit/PivraLookAndFeel.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/ThemeColours.h"

#include <algorithm>
#include <limits>

// The character buttons' colour cross-fades on the shared ticker, with the toolkit's clock in the test's hands.
namespace
{
    class AnimatedTextButton : public GuiTestCase
    {
    protected:
        QelUiTicker& ticker = QelUiTicker::getInstance();
        GuiTest::ManualClock clock;
    };

    // Counts its paints, to tell whether a tick repainted it.
    struct CountingButton final : AnimatedPivraTextButton
    {
        using AnimatedPivraTextButton::AnimatedPivraTextButton;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override
        {
            ++paints;
            AnimatedPivraTextButton::paintButton (g, highlighted, down);
        }

        int paints = 0;
    };

    using Pair = AnimatedPivraTextButton::ColourPair;
    const Pair off { ThemeColours::darkGrey, ThemeColours::dimText };
    const Pair offHot { ThemeColours::white, ThemeColours::nearBlack };
    const Pair on { ThemeColours::accentPink, ThemeColours::white };
    const Pair onHot { ThemeColours::white, ThemeColours::accentPink };

    ::testing::AssertionResult shows (const AnimatedPivraTextButton& button, Pair expected, int tolerance = 1)
    {
        const auto bg = button.getCurrentBackgroundColour(), text = button.getCurrentTextColour();

        if (GuiTest::coloursMatch (bg, expected.background, tolerance) && GuiTest::coloursMatch (text, expected.text, tolerance))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "shows " << bg.toDisplayString (true) << " / " << text.toDisplayString (true) << ", expected "
                                             << expected.background.toDisplayString (true) << " / " << expected.text.toDisplayString (true);
    }

    Pair blend (Pair from, Pair to, float amount)
    {
        return { from.background.interpolatedWith (to.background, amount), from.text.interpolatedWith (to.text, amount) };
    }
}

TEST_F (AnimatedTextButton, StartsAtItsStateColoursAndTicksForItsWholeLife)
{
    {
        AnimatedPivraTextButton button ("warm");
        EXPECT_TRUE (shows (button, off, 0));
        EXPECT_FALSE (button.isFading());
        EXPECT_TRUE (ticker.isRegistered (&button));
        EXPECT_TRUE (ticker.isTicking());

        // At rest it stays registered, and ticks change nothing.
        for (int i = 0; i < 5; ++i)
        {
            clock.advance (16);
            ticker.tickClients();
        }

        EXPECT_TRUE (ticker.isRegistered (&button));
        EXPECT_FALSE (button.isFading());
        EXPECT_TRUE (shows (button, off, 0));

        AnimatedPivraTextButton second ("grit"), third ("fx");
        EXPECT_EQ (ticker.getNumClients(), 3);
    }

    EXPECT_EQ (ticker.getNumClients(), 0);
    EXPECT_FALSE (ticker.isTicking());
}

TEST_F (AnimatedTextButton, TargetColoursFollowToggleHoverAndPress)
{
    AnimatedPivraTextButton button ("tube");

    struct Case { bool toggle; juce::Button::ButtonState state; Pair expected; const char* what; };
    const Case cases[] {
        { false, juce::Button::buttonNormal, off, "off" },
        { false, juce::Button::buttonOver, off, "off, over state without the pointer: not hot" },
        { false, juce::Button::buttonDown, offHot, "off, down" },
        { true, juce::Button::buttonNormal, on, "on" },
        { true, juce::Button::buttonDown, onHot, "on, down" },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.toggle, juce::dontSendNotification);
        button.setState (c.state);
        const auto target = button.getTargetColours();
        EXPECT_EQ (target.background, c.expected.background) << c.what;
        EXPECT_EQ (target.text, c.expected.text) << c.what;
    }

    button.setState (juce::Button::buttonNormal);
}

TEST_F (AnimatedTextButton, ToggleOnCrossFadesOverOneHundredFiftyMilliseconds)
{
    AnimatedPivraTextButton button ("clara");
    button.setToggleState (true, juce::dontSendNotification); // as a parameter attachment sets it

    // The first tick sees the change and starts the fade at its own time.
    struct Step { juce::uint32 atMs; float eased; bool fading; };
    const Step steps[] {
        { 0, 0.0f, true },
        { 30, smoothStep (0.2f), true },     // 0.104
        { 75, 0.5f, true },
        { 120, smoothStep (0.8f), true },    // 0.896
        { 149, smoothStep (149.0f / 150.0f), true },
        { 150, 1.0f, false },
        { 400, 1.0f, false },
    };

    const auto start = clock.now();

    for (const auto& s : steps)
    {
        clock.set (start + s.atMs);
        ticker.tickClients();
        EXPECT_TRUE (shows (button, blend (off, on, s.eased))) << "at " << s.atMs << " ms";
        EXPECT_EQ (button.isFading(), s.fading) << "at " << s.atMs << " ms";
    }

    // The end is exact, not merely close.
    EXPECT_TRUE (shows (button, on, 0));
}

TEST_F (AnimatedTextButton, AChangeDuringAFadeRestartsFromTheColoursShown)
{
    AnimatedPivraTextButton button ("trafo");
    button.setToggleState (true, juce::dontSendNotification);
    ticker.tickClients();
    clock.advance (75);
    ticker.tickClients();
    const Pair midway { button.getCurrentBackgroundColour(), button.getCurrentTextColour() };
    EXPECT_TRUE (shows (button, blend (off, on, 0.5f)));

    // Switched off again half-way: back from the colours shown, over a full 150 ms.
    button.setToggleState (false, juce::dontSendNotification);
    ticker.tickClients();
    EXPECT_TRUE (shows (button, midway, 0));
    clock.advance (75);
    ticker.tickClients();
    EXPECT_TRUE (shows (button, blend (midway, off, 0.5f)));
    clock.advance (75);
    ticker.tickClients();
    EXPECT_TRUE (shows (button, off, 0));
    EXPECT_FALSE (button.isFading());
}

TEST_F (AnimatedTextButton, HoverThroughARealWindowFadesToWhiteAndBack)
{
    PivraButtonLAF laf;
    AnimatedPivraTextButton button ("warm");
    button.setLookAndFeel (&laf);
    button.setSize (64, 32);

    {
        // The real ticker runs while the loop pumps, but the clock stands still: only the test moves the fades.
        // Once the pointer is where the test wants it, the checks run without pumping, so no late crossing
        // event changes the hover under them.
        GuiTest::TestWindow window (button, LafTest::windowSpot (0));
        ASSERT_TRUE (LafTest::pointerAway (window, button));
        clock.advance (150);
        ticker.tickClients();
        EXPECT_TRUE (shows (button, off, 0));

        ASSERT_TRUE (LafTest::pointerOver (window, button, { 30, 15 }));
        ticker.tickClients();
        EXPECT_TRUE (button.isFading());
        EXPECT_TRUE (shows (button, off, 0)) << "the fade starts from the colours shown";
        clock.advance (60);
        ticker.tickClients();
        const Pair shownWhenLeft { button.getCurrentBackgroundColour(), button.getCurrentTextColour() };
        EXPECT_TRUE (shows (button, blend (off, offHot, smoothStep (0.4f))));

        // The look-and-feel paints what the button shows now.
        const auto shot = GuiTest::saveSnapshot (button, "animated-button-hover-midway");
        EXPECT_TRUE (GuiTest::coloursMatch (shot.getPixelAt (4, 16), shownWhenLeft.background));

        // Leaving during the fade fades back from the colours shown at that moment.
        ASSERT_TRUE (LafTest::pointerAway (window, button));
        ticker.tickClients();
        EXPECT_TRUE (shows (button, shownWhenLeft, 0));
        clock.advance (75);
        ticker.tickClients();
        EXPECT_TRUE (shows (button, blend (shownWhenLeft, off, 0.5f)));

        // Back in, to the end.
        ASSERT_TRUE (LafTest::pointerOver (window, button, { 30, 15 }));
        ticker.tickClients();
        clock.advance (150);
        ticker.tickClients();
        EXPECT_TRUE (shows (button, offHot, 0));
        EXPECT_EQ (GuiTest::saveSnapshot (button, "animated-button-hovered").getPixelAt (4, 16), ThemeColours::white);

        // A click toggles it (the editor's buttons toggle on click): hot and on.
        button.setClickingTogglesState (true);
        window.click ({ 30, 15 });
        EXPECT_TRUE (button.getToggleState());
        ASSERT_TRUE (LafTest::pointerOver (window, button, { 30, 15 }));
        ticker.tickClients();
        clock.advance (150);
        ticker.tickClients();
        EXPECT_TRUE (shows (button, onHot, 0));

        window.leave();
    }

    button.setLookAndFeel (nullptr);
}

TEST_F (AnimatedTextButton, AtRestATickRepaintsNothing)
{
    PivraButtonLAF laf;
    CountingButton button ("fx");
    button.setLookAndFeel (&laf);
    button.setSize (64, 32);

    {
        GuiTest::TestWindow window (button, LafTest::windowSpot (1));
        ASSERT_TRUE (LafTest::pointerAway (window, button));
        clock.advance (150);
        ticker.tickClients();
        GuiTest::pump (50);

        // Resting: the real ticker ticks it for a while, and nothing is painted. A focus or expose event from
        // the server can repaint the window once on a busy display; a button that repainted on its ticks would
        // paint in every spell, so one spell without a paint in three tries shows it rests.
        const auto paintsWhileResting = [&]
        {
            int fewest = std::numeric_limits<int>::max();

            for (int spell = 0; spell < 3 && fewest > 0; ++spell)
            {
                GuiTest::pumpUntilQuiet ([&] { return button.paints; });
                button.paints = 0;
                ticker.tickClients();
                GuiTest::pump (120);
                fewest = std::min (fewest, button.paints);
            }

            return fewest;
        };

        EXPECT_EQ (paintsWhileResting(), 0);

        // A fade repaints (the counter does count), and once it ends the paints stop again.
        button.setToggleState (true, juce::dontSendNotification);
        ticker.tickClients();
        EXPECT_TRUE (button.isFading());
        GuiTest::pump (30); // the state change's own repaint
        button.paints = 0;
        clock.advance (50);
        ticker.tickClients();
        GuiTest::pump (30);
        EXPECT_GT (button.paints, 0);

        clock.advance (150);
        ticker.tickClients();
        EXPECT_FALSE (button.isFading());
        EXPECT_EQ (paintsWhileResting(), 0);
    }

    button.setLookAndFeel (nullptr);
}

TEST_F (AnimatedTextButton, DestroyedMidFadeLeavesNoTickerClientOrTimer)
{
    PivraButtonLAF laf;
    juce::Component parent;
    parent.setSize (90, 50);
    auto button = std::make_unique<AnimatedPivraTextButton> ("grit");
    button->setLookAndFeel (&laf);
    parent.addAndMakeVisible (*button);
    button->setBounds (10, 10, 64, 32);

    {
        GuiTest::TestWindow window (parent, LafTest::windowSpot (2));
        button->setToggleState (true, juce::dontSendNotification);
        ticker.tickClients();
        clock.advance (50);
        ticker.tickClients();
        ASSERT_TRUE (button->isFading());

        button->setLookAndFeel (nullptr);
        button.reset();
        EXPECT_EQ (ticker.getNumClients(), 0);
        EXPECT_FALSE (ticker.isTicking());

        // Nothing is left to call into the freed button (the sanitizer build would catch it).
        clock.advance (50);
        GuiTest::pump (80);
    }
}

TEST_F (AnimatedTextButton, ThePaintedColoursAreTheAnimatedOnes)
{
    PivraButtonLAF laf;
    AnimatedPivraTextButton button ("CLARA");
    button.setSize (64, 32);
    button.setToggleState (true, juce::dontSendNotification);
    ticker.tickClients();
    clock.advance (75);
    ticker.tickClients();

    // Highlight flags and colour ids do not matter: the animated colours do.
    const auto background = LafTest::render (64, 32, [&] (juce::Graphics& g) { laf.drawButtonBackground (g, button, juce::Colours::red, true, true); });
    EXPECT_EQ (background.getPixelAt (32, 16), button.getCurrentBackgroundColour());

    const auto caption = LafTest::render (64, 32, [&] (juce::Graphics& g) { laf.drawButtonText (g, button, true, true); });
    EXPECT_EQ (LafTest::strongestPixel (caption), button.getCurrentTextColour());
}
