/*
 * Checks that BarButton paints the right colours for each style and state, shapes its corners from
 * its radius and flags, places its caption by justification, inset and the preset-display
 * property, eases its hover through the shared ticker, handles right clicks, and stays idle once
 * still. Time is under the test's control. Each test owns a ManualClock, and the fixture's step
 * advances it and then ticks the ticker's clients by hand, so an animation moves only when a test
 * says so. Pixel helpers read snapshots taken at scale 1. The last test lays buttons out on Boards
 * for snapshots at two scales.
 */
#include "GuiTestSupport.h"
#include "toolkit/BarButton.h"
#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/ThemeColours.h"

#include <functional>
#include <memory>

namespace
{
    // Holds the singleton ticker so tests can check registration and client counts. Each test
    // brings its own ManualClock.
    class BarButtons : public GuiTestCase
    {
    protected:
        QelUiTicker& ticker = QelUiTicker::getInstance();

        // Lets the clock run and the ticker step the animation, as the 16 ms timer would.
        void step (GuiTest::ManualClock& clock, juce::uint32 ms)
        {
            // The clock must move before the tick, so that the tick reads the new time. A step of
            // 0 ms only ticks, which lets a test see an animation at its starting point.
            clock.advance (ms);
            ticker.tickClients();
        }

        // Starts the hover toward the target and advances one full hover duration in a single
        // step, so the amount ends at the target. This lights a button without a real pointer, and
        // it is how the style cases get their hover, down and disabled-hover states.
        void settleHover (BarButton& button, GuiTest::ManualClock& clock, float target)
        {
            button.animateHoverTo (target);
            step (clock, BarButton::hoverDurationMs);
        }

        // Moving the real pointer brings X crossing events of its own a little later: let them arrive
        // before the clock moves, so every enter and exit happens at the same test time.
        static void pointerTo (GuiTest::TestWindow& window, juce::Point<int> position)
        {
            window.moveMouse (position);
            GuiTest::pump (40);
        }

        // The exit is the same as pointerTo: a window leave, then a pump so the crossing event
        // lands before the clock moves.
        static void pointerAway (GuiTest::TestWindow& window)
        {
            window.leave();
            GuiTest::pump (40);
        }
    };

    // Counts paints so a test can tell whether an idle button still schedules repaints.
    struct CountingBarButton final : BarButton
    {
        using BarButton::BarButton;

        void paintButton (juce::Graphics& g, bool over, bool down) override
        {
            ++paints;
            BarButton::paintButton (g, over, down);
        }

        int paints = 0;
    };

    // Clipped to the component's bounds at scale 1, so image pixels line up one to one with
    // component coordinates; fixed probes such as (6, 24) rely on that.
    juce::Image render (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    // Whether the caption shows the colour: a heavy caption has pixels fully inside its strokes.
    bool captionShows (const juce::Image& image, juce::Colour colour)
    {
        // Scans only the middle half in each direction, away from corners and outline. A 120 x 48
        // image is searched over x 30..89 and y 12..35. The first pixel within the default
        // tolerance ends the search.
        for (int y = image.getHeight() / 4; y < image.getHeight() * 3 / 4; ++y)
            for (int x = image.getWidth() / 4; x < image.getWidth() * 3 / 4; ++x)
                if (GuiTest::coloursMatch (image.getPixelAt (x, y), colour))
                    return true;

        return false;
    }

    // The first and last columns holding caption pixels, in the middle rows (away from any outline).
    juce::Range<int> captionColumns (const juce::Image& image, juce::Colour background)
    {
        // -1 is the sentinel for finding no caption pixel. The range then comes out as {-1, 0}.
        int first = -1, last = -1;

        // Skips the outer column on each side and two rows at top and bottom. A tolerance of 24
        // lets slight shading of the background pass as background. The break after the first
        // differing pixel counts each column once.
        for (int x = 1; x < image.getWidth() - 1; ++x)
            for (int y = 2; y < image.getHeight() - 2; ++y)
                if (! GuiTest::coloursMatch (image.getPixelAt (x, y), background, 24))
                {
                    if (first < 0)
                        first = x;

                    last = x;
                    break;
                }

        // The end is exclusive. For example, caption pixels in columns 10..50 give {10, 51}, and
        // with a 324-wide button the right margin comes out as 324 - 51 = 273.
        return { first, last + 1 };
    }

    // Builds a press for a direct call to mouseDown, so no release ever follows it. It has one
    // click, is not a drag, and uses the same position and time for both the event and its
    // mouse-down.
    juce::MouseEvent pressEvent (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                 &c, &c, now, position, now, 1, false };
    }

    // Property names the tests set on a button. menuHoverLock keeps the hover after the pointer
    // leaves, and isPresetDisplay centres the caption.
    const juce::Identifier menuHoverLock ("menuHoverLock");
    const juce::Identifier isPresetDisplay ("isPresetDisplay");
}

//==============================================================================
TEST_F (BarButtons, EachStylePaintsItsColoursInEveryState)
{
    // The disabled variants check that being disabled outweighs hover and selection, for the
    // hover-fill style.
    enum class State { rest, hover, down, selected, on, disabled, disabledHover, disabledSelected };

    // Each style is a lambda applied to a fresh button before its state is set.
    const auto plain = [] (BarButton&) {};
    const auto plainNoOutline = [] (BarButton& b) { b.setHoverOutline (false); };
    const auto filled = [] (BarButton& b) { b.setFilledStyle (true); };
    const auto dialog = [] (BarButton& b) { b.setFilledStyle (true); b.setLightText (true); b.setHoverColour (ThemeColours::dialogPink); };
    const auto overridden = [] (BarButton& b) { b.setFilledStyle (true); b.setColourOverride (ThemeColours::accentPink, ThemeColours::nearBlack); };
    const auto hoverFill = [] (BarButton& b) { b.setHoverFillStyle (true); };
    const auto hoverFillLight = [] (BarButton& b) { b.setHoverFillStyle (true); b.setLightText (true); };

    // outline means the top-edge probe shows white. Otherwise that probe must show the body
    // colour, proving no outline was drawn.
    struct Case { const char* what; std::function<void (BarButton&)> style; State state; juce::Colour body, caption; bool outline; };

    using namespace ThemeColours;
    const Case cases[] {
        { "plain at rest", plain, State::rest, darkGrey, white, false },
        { "plain hovered", plain, State::hover, darkGrey, white, true },
        { "plain down", plain, State::down, darkGrey, white, true },
        { "plain selected", plain, State::selected, darkGrey, white, false },
        { "plain disabled", plain, State::disabled, darkGrey, white, false },
        { "plain hovered without outline", plainNoOutline, State::hover, darkGrey, white, false },
        { "filled at rest", filled, State::rest, darkGrey, white, false },
        { "filled hovered without hover colour", filled, State::hover, darkGrey, white, false },
        { "filled disabled", filled, State::disabled, darkGrey, dimText, false },
        { "dialog at rest", dialog, State::rest, darkGrey, white, false },
        { "dialog hovered", dialog, State::hover, dialogPink, white, false },
        { "dialog down", dialog, State::down, dialogPink, white, false },
        { "dialog disabled keeps its light caption", dialog, State::disabled, darkGrey, white, false },
        { "override at rest", overridden, State::rest, accentPink, nearBlack, false },
        { "override disabled keeps its caption", overridden, State::disabled, accentPink, nearBlack, false },
        { "hover-fill at rest", hoverFill, State::rest, charcoal, nearBlack, false },
        { "hover-fill hovered", hoverFill, State::hover, midGrey, nearBlack, false },
        { "hover-fill down", hoverFill, State::down, midGrey, nearBlack, false },
        { "hover-fill selected", hoverFill, State::selected, charcoal, cream, false },
        { "hover-fill on", hoverFill, State::on, charcoal, cream, false },
        { "hover-fill disabled ignores the hover", hoverFill, State::disabledHover, charcoal, nearBlack, false },
        { "hover-fill disabled ignores selection", hoverFill, State::disabledSelected, charcoal, nearBlack, false },
        { "hover-fill light caption", hoverFillLight, State::rest, charcoal, cream, false },
    };

    // One clock serves every case. Each settleHover moves it on another 150 ms, which is harmless
    // because every button is new.
    GuiTest::ManualClock clock;

    for (const auto& c : cases)
    {
        // A fresh button per case keeps styles from carrying over. A heavy 30-point caption has
        // stroke interiors that match the caption colour exactly, which captionShows needs.
        BarButton button ("HI", makeMontserratBoldFont (30.0f));
        button.setSize (120, 48);
        c.style (button);

        switch (c.state)
        {
            case State::rest: break;
            case State::hover: settleHover (button, clock, 1.0f); break;
            // A pressed button is settled to full hover as well, since the table expects down to
            // look like hovered.
            case State::down: button.setState (juce::Button::buttonDown); settleHover (button, clock, 1.0f); break;
            case State::selected: button.setSelected (true); break;
            case State::on: button.setToggleState (true, juce::dontSendNotification); break;
            case State::disabled: button.setEnabled (false); break;
            case State::disabledHover: button.setEnabled (false); settleHover (button, clock, 1.0f); break;
            case State::disabledSelected: button.setEnabled (false); button.setSelected (true); break;
        }

        const auto image = render (button);
        // (6, 24) sits in the body at mid-height, left of the caption and clear of the rounded
        // corners.
        EXPECT_TRUE (GuiTest::coloursMatch (image.getPixelAt (6, 24), c.body)) << c.what << ": body " << image.getPixelAt (6, 24).toDisplayString (true);
        EXPECT_TRUE (captionShows (image, c.caption)) << c.what << ": caption";

        // The middle of the top row shows the outline where one is drawn, and the body where none
        // is.
        const auto edge = image.getPixelAt (60, 0);
        EXPECT_TRUE (GuiTest::coloursMatch (edge, c.outline ? white : c.body)) << c.what << ": top edge " << edge.toDisplayString (true);
    }
}

TEST_F (BarButtons, CornerFlagsShapeTheBody)
{
    // Each flag says whether that corner should come out rounded, which makes its corner pixel
    // transparent.
    struct Case { const char* what; std::function<void (BarButton&)> shape; bool topLeft, topRight, bottomLeft, bottomRight; };

    // The fourth case expects setCornerRadius alone to round all four corners again after flags
    // that rounded only two. The last case shows that flags without a radius round nothing.
    const Case cases[] {
        { "default", [] (BarButton&) {}, true, true, true, true },
        { "radius 0", [] (BarButton& b) { b.setCornerRadius (0.0f); }, false, false, false, false },
        { "left pill end", [] (BarButton& b) { b.setRoundedCorners (12.0f, true, false, true, false); }, true, false, true, false },
        { "radius 12 rounds all again", [] (BarButton& b) { b.setRoundedCorners (12.0f, false, true, false, true); b.setCornerRadius (12.0f); }, true, true, true, true },
        { "flags without radius", [] (BarButton& b) { b.setRoundedCorners (0.0f, true, true, true, true); }, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        // An empty caption leaves only the body at the corner pixels.
        BarButton button ("", makeMontserratFont (15.0f));
        button.setSize (128, 32);
        c.shape (button);
        const auto image = render (button);

        const auto corner = [&] (int x, int y) { return image.getPixelAt (x, y); };
        const auto check = [&] (juce::Colour pixel, bool rounded, const char* which)
        {
            // The snapshot has no background, so a rounded corner leaves its corner pixel fully
            // transparent, while a square corner shows the darkGrey body.
            EXPECT_TRUE (GuiTest::coloursMatch (pixel, rounded ? juce::Colours::transparentBlack : ThemeColours::darkGrey))
                << c.what << ", " << which << ": " << pixel.toDisplayString (true);
        };

        check (corner (0, 0), c.topLeft, "top left");
        check (corner (127, 0), c.topRight, "top right");
        check (corner (0, 31), c.bottomLeft, "bottom left");
        check (corner (127, 31), c.bottomRight, "bottom right");
    }
}

TEST_F (BarButtons, CaptionPlacementFollowsJustificationInsetAndThePresetDisplay)
{
    const juce::String longName ("User/Late Night Vocal Bus With Extra Glue And Air");
    const juce::String shortName ("Default");

    // minLeft and maxLeft bound the first caption column. A centred caption must have left and
    // right margins within 4 px of each other and at least 8 px. An uncentred one must leave at
    // least 100 px on the right.
    struct Case { const char* what; juce::String caption; bool presetDisplay; int inset; int minLeft, maxLeft; bool centred; };

    // With an inset of 16 the menu item's first pixel falls at 16..19 columns, leaving room for
    // the glyph's side bearing.
    const Case cases[] {
        // A long name stays 8 pixels off both ends, centred, and is cut with an ellipsis.
        { "long preset name", longName, true, 0, 8, 40, true },
        // The display centres whatever justification it was given.
        { "short preset name", shortName, true, 0, 100, 200, true },
        // Elsewhere the justification and inset hold (the state menu's items).
        { "menu item", shortName, false, 16, 16, 19, false },
    };

    for (const auto& c : cases)
    {
        BarButton button (c.caption, makeMontserratFont (17.0f));
        button.setSize (324, 34);
        button.setHoverFillStyle (true);
        button.setLightText (true);
        button.setCornerRadius (0.0f);
        // Every case asks for centred-left. The preset display is expected to centre regardless.
        button.setTextJustification (juce::Justification::centredLeft);
        button.setTextInset (c.inset);
        button.getProperties().set (isPresetDisplay, c.presetDisplay);

        // charcoal is the hover-fill style's body at rest, as the style table shows, so any other
        // pixel counts as caption.
        const auto columns = captionColumns (render (button), ThemeColours::charcoal);
        const auto rightMargin = 324 - columns.getEnd();
        EXPECT_GE (columns.getStart(), c.minLeft) << c.what;
        EXPECT_LE (columns.getStart(), c.maxLeft) << c.what;
        EXPECT_GE (rightMargin, c.centred ? 8 : 100) << c.what;

        if (c.centred)
            EXPECT_NEAR (columns.getStart(), rightMargin, 4) << c.what;
    }

    // Guards the first case: if the long name fit in 324 px, no ellipsis would be needed and the
    // margins would prove nothing.
    EXPECT_GT (measureTextWidth (makeMontserratFont (17.0f), longName), 324.0f + 4.0f) << "the long name must not fit";
}

//==============================================================================
TEST_F (BarButtons, HoverEasesInAndOutOverOneHundredFiftyMilliseconds)
{
    GuiTest::ManualClock clock;
    BarButton button ("BYP", makeMontserratFont (18.0f));
    button.setSize (120, 40);
    // A real window, so pointer moves deliver genuine enter and exit events.
    GuiTest::TestWindow window (button);

    struct Step { juce::uint32 advanceMs; float hover; bool running; };

    pointerTo (window, { 20, 20 });
    EXPECT_TRUE (ticker.isRegistered (&button));

    // The 0 ms tick starts the fade at 0. Then 75 ms gives 0.5, 150 ms gives 1 and the button
    // leaves the ticker, and a further 100 ms changes nothing.
    for (const auto& s : { Step { 0, 0.0f, true }, Step { 75, 0.5f, true }, Step { 75, 1.0f, false }, Step { 100, 1.0f, false } })
    {
        step (clock, s.advanceMs);
        EXPECT_FLOAT_EQ (button.getHoverAmount(), s.hover);
        EXPECT_EQ (ticker.isRegistered (&button), s.running);
    }

    pointerAway (window);

    // The exit mirrors the entry: 1, then 0.5 at half way, then 0 and off the ticker.
    for (const auto& s : { Step { 0, 1.0f, true }, Step { 75, 0.5f, true }, Step { 75, 0.0f, false } })
    {
        step (clock, s.advanceMs);
        EXPECT_FLOAT_EQ (button.getHoverAmount(), s.hover);
        EXPECT_EQ (ticker.isRegistered (&button), s.running);
    }
}

TEST_F (BarButtons, LeavingMidWayReversesFromTheAmountItHas)
{
    GuiTest::ManualClock clock;
    BarButton button ("A", makeMontserratFont (18.0f));
    button.setSize (60, 40);
    GuiTest::TestWindow window (button);

    pointerTo (window, { 20, 20 });
    // 90 of 150 ms leaves the amount between half and full, a point from which to reverse.
    step (clock, 90);
    const auto reached = button.getHoverAmount();
    ASSERT_GT (reached, 0.5f);
    ASSERT_LT (reached, 1.0f);

    // No jump: the way back starts where the way in stopped, and takes the full 150 ms from there.
    pointerAway (window);
    step (clock, 0);
    EXPECT_FLOAT_EQ (button.getHoverAmount(), reached);
    // Half the duration halves the amount, so the way back runs from the reached value to 0 over
    // the full 150 ms, not over a shorter, proportional time.
    step (clock, 75);
    EXPECT_FLOAT_EQ (button.getHoverAmount(), reached * 0.5f);
    // At 149 ms the fade is still running. The final millisecond lands exactly on 0 and
    // deregisters the button.
    step (clock, 74);
    EXPECT_GT (button.getHoverAmount(), 0.0f);
    EXPECT_TRUE (ticker.isRegistered (&button));
    step (clock, 1);
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 0.0f);
    EXPECT_FALSE (ticker.isRegistered (&button));
}

TEST_F (BarButtons, MenuHoverLockKeepsTheHoverUntilReleased)
{
    GuiTest::ManualClock clock;
    BarButton button ("Default", makeMontserratFont (17.0f));
    button.setSize (200, 34);
    GuiTest::TestWindow window (button);

    pointerTo (window, { 20, 20 });
    step (clock, 150);
    ASSERT_FLOAT_EQ (button.getHoverAmount(), 1.0f);

    // A menu opened from the button shows: the pointer leaves, the button stays lit and idle.
    button.getProperties().set (menuHoverLock, true);
    pointerAway (window);
    // With the lock set, 300 ms pass with the hover still full and no ticker client.
    step (clock, 300);
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 1.0f);
    EXPECT_FALSE (ticker.isRegistered (&button));

    // The menu closes: the lock is cleared and the hover fades out.
    button.getProperties().set (menuHoverLock, false);
    // The pointer left while locked, so no exit event remains to start the fade. The call starts
    // it.
    button.fadeHoverOut();
    step (clock, 75);
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 0.5f);
    step (clock, 75);
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 0.0f);

    // Unlocked, leaving fades as usual.
    pointerTo (window, { 20, 20 });
    step (clock, 150);
    pointerAway (window);
    step (clock, 150);
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 0.0f);
    EXPECT_FALSE (ticker.isRegistered (&button));
}

//==============================================================================
TEST_F (BarButtons, RightClickReportsWithoutClickingAndLeftClickClicks)
{
    GuiTest::ManualClock clock;
    BarButton button ("A", makeMontserratFont (18.0f));
    button.setSize (60, 40);
    int clicks = 0, rightClicks = 0;
    button.onClick = [&] { ++clicks; };
    button.onRightClick = [&] (const juce::MouseEvent& e) { ++rightClicks; EXPECT_TRUE (e.mods.isRightButtonDown()); };
    GuiTest::TestWindow window (button);
    const juce::Point<int> centre (30, 20);

    // A right click must reach onRightClick only. The pointer entered with it, so the hover
    // settles to full.
    window.click (centre, juce::ModifierKeys::rightButtonModifier);
    GuiTest::pump (60);
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);
    step (clock, 150);
    EXPECT_FLOAT_EQ (button.getHoverAmount(), 1.0f);
    // The press gave the button focus, which the framework reads as "down": the swallowed release undoes it.
    EXPECT_NE (button.getState(), juce::Button::buttonDown);

    // A right drag neither clicks nor leaves the button held down.
    window.press (centre, juce::ModifierKeys::rightButtonModifier);
    // A second press with the right button held, 5 px off, acts as a right drag.
    window.press (centre + juce::Point<int> (5, 2), juce::ModifierKeys::rightButtonModifier);
    EXPECT_NE (button.getState(), juce::Button::buttonDown);
    window.release (centre);
    GuiTest::pump (60);
    EXPECT_EQ (rightClicks, 2);
    EXPECT_EQ (clicks, 0);
    EXPECT_NE (button.getState(), juce::Button::buttonDown);

    // The click arrives through the message loop, so the test pumps until it is counted rather
    // than checking at once.
    window.click (centre);
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return clicks == 1; }));
    EXPECT_EQ (rightClicks, 2);

    // A right press whose release never came (a menu took it) does not swallow the next click.
    static_cast<juce::Component&> (button).mouseDown (pressEvent (button, centre.toFloat(), juce::ModifierKeys::rightButtonModifier));
    // The count rises on the press alone, so right clicks are reported on mouse-down.
    EXPECT_EQ (rightClicks, 3);
    window.click (centre);
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return clicks == 2; }));

    // A disabled button neither clicks nor reports right clicks.
    button.setEnabled (false);
    // Both kinds of click go to the disabled button, and both counters must stay where they were.
    window.click (centre, juce::ModifierKeys::rightButtonModifier);
    window.click (centre);
    GuiTest::pump (60);
    EXPECT_EQ (rightClicks, 3);
    EXPECT_EQ (clicks, 2);

    // Takes the pointer out and finishes the fade, so the test ends with nothing animating.
    pointerAway (window);
    step (clock, 150);
}

TEST_F (BarButtons, ARightClickMayDeleteTheButton)
{
    // The holder is the window's content. The button is a raw pointer so the callback can delete
    // it.
    auto holder = std::make_unique<juce::Component>();
    holder->setSize (100, 60);
    auto* button = new BarButton ("B", makeMontserratFont (18.0f));
    button->setBounds (10, 10, 60, 40);
    holder->addAndMakeVisible (button);
    // The lambda captures the pointer by reference. Setting it to nullptr after delete writes to
    // the test's variable, not the freed object, and lets the test see that the deletion ran.
    button->onRightClick = [&] (const juce::MouseEvent&) { delete button; button = nullptr; };

    GuiTest::TestWindow window (*holder);
    window.click ({ 30, 30 }, juce::ModifierKeys::rightButtonModifier); // the sanitizer build catches a use after free
    EXPECT_EQ (button, nullptr);
    // Deleted while its hover had started, the button must still have left the ticker.
    EXPECT_EQ (ticker.getNumClients(), 0);
    pointerAway (window);
}

//==============================================================================
TEST_F (BarButtons, AnIdleButtonIsNoTickerClientAndSchedulesNoRepaint)
{
    GuiTest::ManualClock clock;
    CountingBarButton button ("B", makeMontserratFont (18.0f));
    button.setSize (60, 40);
    button.setHoverFillStyle (true);
    // Before any pointer has entered, the button is no ticker client.
    EXPECT_FALSE (ticker.isRegistered (&button));
    GuiTest::TestWindow window (button);

    // Once an animation has finished, nothing runs until the next.
    pointerTo (window, { 20, 20 });
    EXPECT_TRUE (ticker.isRegistered (&button));
    // No manual tick follows: the real ticker's timer, running while pumpUntil pumps, reads the
    // advanced clock and finishes the animation.
    clock.advance (150);
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return ! ticker.isRegistered (&button); }));
    // Waits until the paint count stops changing, so the hover's own repaints are over before
    // idling is measured.
    GuiTest::pumpUntilQuiet ([&] { return button.paints; });
    const auto paintsAtRest = button.paints;
    GuiTest::pump (100);
    EXPECT_EQ (button.paints, paintsAtRest);

    // A press on a lit button and a selection that does not change start nothing.
    window.press ({ 20, 20 });
    EXPECT_FALSE (ticker.isRegistered (&button));
    // Already unselected, so this call must not repaint.
    button.setSelected (false);
    GuiTest::pumpUntilQuiet ([&] { return button.paints; });
    const auto paintsAfterNoChange = button.paints;
    GuiTest::pump (60);
    EXPECT_EQ (button.paints, paintsAfterNoChange);

    // A real change of selection does repaint.
    button.setSelected (true);
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return button.paints > paintsAfterNoChange; }));

    // Releases the held press before leaving, so the button is not left down.
    window.release ({ 20, 20 });
    pointerAway (window);
    clock.advance (150);
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return ! ticker.isRegistered (&button); }));
}

TEST_F (BarButtons, AButtonDestroyedMidAnimationLeavesTheTicker)
{
    GuiTest::ManualClock clock;
    auto button = std::make_unique<BarButton> ("+", makeMontserratFont (23.0f));
    button->animateHoverTo (7.0f); // clamped to 1
    step (clock, 50);
    // 50 ms into a 150 ms hover, the animation is still running.
    ASSERT_TRUE (ticker.isRegistered (button.get()));

    // Destruction alone removes the client and stops the ticker's timer. The tick afterwards must
    // not reach the freed button.
    button.reset();
    EXPECT_EQ (ticker.getNumClients(), 0);
    EXPECT_FALSE (ticker.isTicking());
    ticker.tickClients();
}

//==============================================================================
namespace
{
    // Buttons on the dark ground of the editor, laid out for looking at.
    struct Board final : juce::Component
    {
        // Painted in the editor's dark ground colour so snapshots show the buttons as they appear
        // in the interface.
        explicit Board (int w, int h) { setSize (w, h); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF161616)); }

        // The OwnedArray owns each button. The returned reference lets the caller style it.
        BarButton& add (const juce::String& caption, float fontHeight, juce::Rectangle<int> bounds)
        {
            auto* b = buttons.add (std::make_unique<BarButton> (caption, makeMontserratFont (fontHeight)));
            b->setBounds (bounds);
            addAndMakeVisible (b);
            return *b;
        }

        juce::OwnedArray<BarButton> buttons;
    };
}

TEST_F (BarButtons, SnapshotsOfTheStyleGridAndThePresetDisplay)
{
    GuiTest::ManualClock clock;

    // Rows: the styles as the interface uses them; columns: rest, hover, down, selected or on, disabled.
    struct Row { const char* caption; float fontHeight; std::function<void (BarButton&)> style; };
    const Row rows[] {
        { "MANUAL", 15.0f, [] (BarButton&) {} },
        { "STEREO", 15.0f, [] (BarButton& b) { b.setFilledStyle (true); } },
        { "VINTAGE", 15.0f, [] (BarButton& b) { b.setFilledStyle (true); b.setColourOverride (ThemeColours::accentPink, ThemeColours::nearBlack); b.setHoverColour (ThemeColours::white); b.setHoverOutline (false); } },
        { "CONFIRM", 15.0f, [] (BarButton& b) { b.setFilledStyle (true); b.setLightText (true); b.setHoverColour (ThemeColours::dialogPink); } },
        { "BYP", 18.0f, [] (BarButton& b) { b.setHoverFillStyle (true); } },
        { "Copy state", 18.0f, [] (BarButton& b) { b.setHoverFillStyle (true); b.setLightText (true); b.setTextJustification (juce::Justification::centredLeft); b.setTextInset (16); } },
    };

    // The grid comes to 16 * 2 + 5 * 128 + 4 * 12 = 720 wide and 16 * 2 + 6 * 34 + 5 * 12 = 296
    // high.
    constexpr int cellW = 128, cellH = 34, gap = 12, margin = 16;
    Board grid (margin * 2 + 5 * cellW + 4 * gap, margin * 2 + 6 * cellH + 5 * gap);

    for (int r = 0; r < 6; ++r)
    {
        for (int column = 0; column < 5; ++column)
        {
            // Cells step by 140 across and 46 down. Row 4, column 1 sits at (156, 200).
            auto& b = grid.add (rows[r].caption, rows[r].fontHeight, { margin + column * (cellW + gap), margin + r * (cellH + gap), cellW, cellH });
            rows[r].style (b);

            // Hover is started here and settled by the single step after both boards are built.
            if (column == 1 || column == 2)
                b.animateHoverTo (1.0f);
            if (column == 2)
                b.setState (juce::Button::buttonDown);
            if (column == 3)
            {
                b.setSelected (true);
                b.setToggleState (true, juce::dontSendNotification);
            }
            if (column == 4)
                b.setEnabled (false);
        }
    }

    // The top bar's preset pill and A/B pill, at rest and lit as while the preset menu shows.
    Board bar (margin * 2 + 472, margin * 2 + 2 * 34 + gap);

    for (int r = 0; r < 2; ++r)
    {
        const auto y = margin + r * (34 + gap);
        // Positions along the bar: previous 34, display 324, next 34 (ending at 392), a 12 px gap,
        // then A and B at 404 and 438, ending at 472.
        auto& previous = bar.add ("<", 18.0f, { margin, y, 34, 34 });
        auto& display = bar.add ("User/Late Night Vocal Bus With Extra Glue And Air", 17.0f, { margin + 34, y, 324, 34 });
        auto& next = bar.add (">", 18.0f, { margin + 358, y, 34, 34 });
        auto& a = bar.add ("A", 18.0f, { margin + 404, y, 34, 34 });
        auto& b = bar.add ("B", 18.0f, { margin + 438, y, 34, 34 });

        for (auto* button : { &previous, &display, &next, &a, &b })
            button->setHoverFillStyle (true);

        for (auto* button : { &previous, &display, &next })
            button->setLightText (true);

        // Only the outer ends of each pill are rounded, so each pair reads as one shape.
        previous.setRoundedCorners (12.0f, true, false, true, false);
        a.setRoundedCorners (12.0f, true, false, true, false);
        next.setRoundedCorners (12.0f, false, true, false, true);
        b.setRoundedCorners (12.0f, false, true, false, true);
        display.setCornerRadius (0.0f);
        display.getProperties().set (isPresetDisplay, true);
        // A is shown as the selected slot in both rows.
        a.setSelected (true);

        // The second row is lit, as while the preset menu shows.
        if (r == 1)
            for (auto* button : { &previous, &display, &next })
                button->animateHoverTo (1.0f);
    }

    // One 150 ms step finishes every hover started above. The assertion proves nothing is still
    // animating when the snapshots are taken.
    step (clock, 150);
    ASSERT_EQ (ticker.getNumClients(), 0);

    for (const auto scale : { 1.0f, 2.0f })
    {
        // The suffix is "-1x" or "-2x", so each scale keeps its own snapshot files.
        const auto suffix = "-" + juce::String (juce::roundToInt (scale)) + "x";
        const auto gridShot = GuiTest::saveSnapshot (grid, "bar-button-grid" + suffix, scale);
        const auto barShot = GuiTest::saveSnapshot (bar, "bar-button-preset-display" + suffix, scale);

        // Maps a logical point into the scaled image. At 2x, (20, 50) reads pixel (40, 100).
        const auto at = [scale] (const juce::Image& image, int x, int y) { return image.getPixelAt (juce::roundToInt (static_cast<float> (x) * scale), juce::roundToInt (static_cast<float> (y) * scale)); };
        // Centre row of a grid row. Row 4 gives 16 + 4 * 46 + 17 = 217.
        const auto rowY = [] (int r) { return margin + r * (cellH + gap) + cellH / 2; };
        // BYP at rest is charcoal, hovered is midGrey, and CONFIRM hovered is dialogPink.
        EXPECT_TRUE (GuiTest::coloursMatch (at (gridShot, margin + 4, rowY (4)), ThemeColours::charcoal));
        EXPECT_TRUE (GuiTest::coloursMatch (at (gridShot, margin + cellW + gap + 4, rowY (4)), ThemeColours::midGrey));
        EXPECT_TRUE (GuiTest::coloursMatch (at (gridShot, margin + cellW + gap + 4, rowY (3)), ThemeColours::dialogPink));
        // x = margin + 36 is 2 px inside the preset display: charcoal in the resting row, midGrey
        // in the lit one.
        EXPECT_TRUE (GuiTest::coloursMatch (at (barShot, margin + 36, margin + 17), ThemeColours::charcoal));
        EXPECT_TRUE (GuiTest::coloursMatch (at (barShot, margin + 36, margin + 34 + gap + 17), ThemeColours::midGrey));
    }
}
