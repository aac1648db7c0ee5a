/*
 * Tests the info panel's widgets. InfoPanelDismissLayer sits over a LayeredEditor; it reports
 * presses outside its watched panel through onDismiss and passes the others to the controls below.
 * InfoPanelToggleButton's hover fade is driven by the shared QelUiTicker and the test's
 * ManualClock. KobrixHitboxLNF's fill is checked at several hover amounts. The fade tests advance
 * the clock and then call tickClients by hand, so hover amounts are compared with smoothStep at
 * exact elapsed times. Tests also check that the ticker drops a client once its fade ends or the
 * button is destroyed.
 */
#include "GuiTestSupport.h"
#include "toolkit/InfoPanel.h"
#include "toolkit/InfoPanelDismissLayer.h"
#include "toolkit/InfoPanelToggleButton.h"
#include "toolkit/KobrixHitboxLNF.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/ThemeColours.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    class InfoPanelWidgets : public GuiTestCase
    {
    protected:
        // The ticker is a singleton shared by every test, so each test must leave no client
        // registered on it.
        QelUiTicker& ticker = QelUiTicker::getInstance();
    };

    // A component that remembers where it was pressed.
    struct PressProbe final : juce::Component
    {
        // Positions are converted to the parent's coordinates, the same ones the test's click
        // points use, so they compare directly.
        void mouseDown (const juce::MouseEvent& e) override { presses.push_back (e.getEventRelativeTo (getParentComponent()).getPosition()); }
        std::vector<juce::Point<int>> presses;
    };

    // An editor in small: something below (the controls), a panel, the layer over everything.
    struct LayeredEditor final : juce::Component
    {
        LayeredEditor()
        {
            setSize (400, 400);
            addAndMakeVisible (below);
            below.setBounds (getLocalBounds());
            addAndMakeVisible (panel);
            panel.setBounds (8, 72, 240, 288);
            panel.setInterceptsMouseClicks (false, false); // so what the panel's area lets through reaches `below`
            // Added last, the layer is the topmost child and sees every press before the panel or
            // `below`.
            addAndMakeVisible (layer);
            layer.setBounds (getLocalBounds());
            layer.setWatchedPanel (&panel);
            layer.onDismiss = [this] { ++dismissals; };
        }

        PressProbe below;
        InfoPanel panel;
        InfoPanelDismissLayer layer;
        int dismissals = 0;
    };

    // The toggle as the editor sets it up.
    struct ToggleHost final : juce::Component
    {
        ToggleHost()
        {
            setSize (192, 96);
            // Set here and cleared in the destructor, so the toggle does not keep pointing at the
            // look-and-feel once the host goes.
            toggle.setLookAndFeel (&lookAndFeel);
            toggle.setWantsKeyboardFocus (false);

            // All four TextButton colours are transparent, so anything a snapshot shows comes from
            // the look-and-feel's hover fill.
            for (const auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                                   juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
                toggle.setColour (id, juce::Colours::transparentBlack);

            toggle.onClick = [this] { ++clicks; };
            addAndMakeVisible (toggle);
            // The toggle covers x 32 to 159 and y 0 to 63, so (90, 30) is over it and (180, 80) is
            // off it.
            toggle.setBounds (32, 0, 128, 64);
        }

        ~ToggleHost() override { toggle.setLookAndFeel (nullptr); }

        KobrixHitboxLNF lookAndFeel;
        InfoPanelToggleButton toggle { "infoToggle" };
        int clicks = 0;
    };
}

//==============================================================================
TEST_F (InfoPanelWidgets, TheLayerTakesPressesOutsideTheOpenPanelAndLetsTheOthersThrough)
{
    LayeredEditor editor;
    GuiTest::TestWindow window (editor);

    struct Case { juce::Point<int> at; bool dismisses; const char* what; };

    // The panel's bounds are (8, 72) with size 240 x 288, so its last pixel is (247, 359). The
    // first pixels outside are x 248 and y 360, which tests the edge from both sides.
    const Case cases[] {
        { { 8, 72 }, false, "the panel's top-left pixel" },
        { { 247, 359 }, false, "its bottom-right pixel" },
        { { 248, 100 }, true, "just right of it" },
        { { 100, 360 }, true, "just below it" },
        { { 390, 10 }, true, "far away" },
    };

    for (const auto& c : cases)
    {
        const auto dismissalsBefore = editor.dismissals;
        const auto pressesBefore = editor.below.presses.size();
        window.click (c.at);

        EXPECT_EQ (editor.dismissals - dismissalsBefore, c.dismisses ? 1 : 0) << c.what;
        // ASSERT, not EXPECT, so that back() below is never read when no press reached `below`.
        ASSERT_EQ (editor.below.presses.size() - pressesBefore, c.dismisses ? 0u : 1u) << c.what;

        if (! c.dismisses)
            EXPECT_EQ (editor.below.presses.back(), c.at) << c.what;
    }
}

TEST_F (InfoPanelWidgets, WithoutAVisiblePanelOrACallbackTheLayerStillTakesEveryPress)
{
    LayeredEditor editor;
    GuiTest::TestWindow window (editor);

    // A hidden panel counts as absent, so even a press inside its area is a dismissal.
    editor.panel.setVisible (false);
    window.click ({ 100, 100 });
    EXPECT_EQ (editor.dismissals, 1) << "hidden panel";

    editor.panel.setVisible (true);
    editor.layer.setWatchedPanel (nullptr);
    window.click ({ 100, 100 });
    EXPECT_EQ (editor.dismissals, 2) << "no panel";

    editor.layer.setWatchedPanel (&editor.panel);
    // With onDismiss cleared, a press outside the panel is still taken by the layer. That is why
    // `below` records nothing.
    editor.layer.onDismiss = nullptr;
    window.click ({ 300, 100 });
    EXPECT_TRUE (editor.below.presses.empty()) << "an empty callback passes nothing on";
}

TEST_F (InfoPanelWidgets, TheLayerOutlivesItsPanelAndMayBeDestroyedByItsOwnCallback)
{
    LayeredEditor editor;
    GuiTest::TestWindow window (editor);

    // A panel that goes first is forgotten: the layer takes presses where it was.
    auto panel = std::make_unique<juce::Component>();
    editor.addAndMakeVisible (*panel);
    panel->setBounds (8, 72, 240, 288);
    panel->setInterceptsMouseClicks (false, false);
    // This keeps the layer above the new panel, as the editor's own panel is.
    panel->toBehind (&editor.layer);
    editor.layer.setWatchedPanel (panel.get());
    // Destroying the panel must clear the layer's watched pointer on its own, which
    // getWatchedPanel confirms.
    panel.reset();
    EXPECT_EQ (editor.layer.getWatchedPanel(), nullptr);
    window.click ({ 100, 100 });
    EXPECT_EQ (editor.dismissals, 1);

    // Closing the panel may delete the layer from inside its own press.
    auto layer = std::make_unique<InfoPanelDismissLayer>();
    editor.addAndMakeVisible (*layer);
    layer->setBounds (editor.getLocalBounds());
    bool dismissed = false;
    // The callback destroys the very layer that is running it. The click must finish with the
    // layer already gone and the pointer null.
    layer->onDismiss = [&] { dismissed = true; layer.reset(); };
    window.click ({ 300, 100 });
    EXPECT_TRUE (dismissed);
    EXPECT_EQ (layer, nullptr);
}

//==============================================================================
TEST_F (InfoPanelWidgets, TheToggleFadesInAndOutOverAHundredAndFiftyMilliseconds)
{
    // The clock is created before the toggle, so the toggle and the ticker read manual time from
    // the start.
    GuiTest::ManualClock clock;
    ToggleHost host;
    GuiTest::TestWindow window (host);
    auto& toggle = host.toggle;

    EXPECT_FALSE (ticker.isRegistered (&toggle)) << "idle until the mouse comes";

    const auto follow = [&] (float from, float to, const char* what)
    {
        juce::uint32 elapsed = 0;

        // The steps add up to elapsed times of 0, 30, 75, 120 and 149 ms. Every sample lies inside
        // the 150 ms fade, so the toggle must still be registered at each one.
        for (const auto step : { 0u, 30u, 45u, 45u, 29u })
        {
            clock.advance (step);
            elapsed += step;
            ticker.tickClients();
            const auto t = static_cast<float> (elapsed) / 150.0f;
            EXPECT_NEAR (toggle.getHoverAmount(), from + (to - from) * smoothStep (t), 1.0e-5f) << what << " at " << elapsed << " ms";
            EXPECT_TRUE (ticker.isRegistered (&toggle)) << what << " at " << elapsed << " ms";
        }

        // The 150th millisecond ends the fade: the amount lands exactly on the target, and the
        // toggle leaves the ticker.
        clock.advance (1);
        ticker.tickClients();
        EXPECT_EQ (toggle.getHoverAmount(), to) << what;
        EXPECT_FALSE (ticker.isRegistered (&toggle)) << what << ": done, so off the ticker";
    };

    window.moveMouse ({ 90, 30 });
    follow (0.0f, 1.0f, "enter");

    // Clicking keeps the highlight up; onClick runs once.
    window.press ({ 90, 30 });
    window.release ({ 90, 30 });
    EXPECT_EQ (host.clicks, 1);
    EXPECT_EQ (toggle.getHoverAmount(), 1.0f);
    EXPECT_FALSE (ticker.isRegistered (&toggle)) << "already at full hover: nothing to fade";

    window.moveMouse ({ 180, 80 });
    follow (1.0f, 0.0f, "leave");
    // Once its only client is gone, the ticker stops altogether.
    EXPECT_FALSE (ticker.isTicking());
}

TEST_F (InfoPanelWidgets, LeavingMidFadeFadesOutFromTheAmountReachedOverAFullFade)
{
    GuiTest::ManualClock clock;
    ToggleHost host;
    GuiTest::TestWindow window (host);
    auto& toggle = host.toggle;

    window.moveMouse ({ 90, 30 });
    // 60 ms of 150 is t = 0.4, so the amount reached is smoothStep (0.4).
    clock.advance (60);
    ticker.tickClients();
    const auto reached = toggle.getHoverAmount();
    EXPECT_NEAR (reached, smoothStep (0.4f), 1.0e-6f);

    const auto leftAt = clock.now();
    window.leave();

    struct Step { juce::uint32 at; float expected; };

    // The fade-out still takes the full 150 ms, scaled by the amount reached. At 75 ms smoothStep
    // is 0.5, giving half of `reached`, and at 150 ms it gives zero.
    for (const auto& step : { Step { 0, reached }, Step { 75, reached * 0.5f }, Step { 149, reached * (1.0f - smoothStep (149.0f / 150.0f)) }, Step { 150, 0.0f } })
    {
        // set, not advance, so each step is measured from the moment of leaving.
        clock.set (leftAt + step.at);
        ticker.tickClients();
        EXPECT_NEAR (toggle.getHoverAmount(), step.expected, 1.0e-6f) << step.at << " ms after leaving";
        EXPECT_EQ (ticker.isRegistered (&toggle), step.at < 150) << step.at << " ms after leaving";
    }
}

TEST_F (InfoPanelWidgets, AToggleDestroyedMidFadeLeavesNoTickerClient)
{
    GuiTest::ManualClock clock;
    auto toggle = std::make_unique<InfoPanelToggleButton>();
    // There is no window and no mouse: animateHoverTo starts the fade directly.
    toggle->animateHoverTo (1.0f);
    clock.advance (40);
    ticker.tickClients();
    ASSERT_TRUE (ticker.isRegistered (toggle.get()));

    toggle.reset();
    // The destructor alone must have taken the button off the ticker.
    EXPECT_EQ (ticker.getNumClients(), 0);
    EXPECT_FALSE (ticker.isTicking());
    ticker.tickClients(); // nothing left to reach the freed button
}

//==============================================================================
TEST_F (InfoPanelWidgets, TheHitboxFillFollowsTheHoverAndNeverDrawsText)
{
    GuiTest::ManualClock clock;
    ToggleHost host;
    auto& toggle = host.toggle;
    toggle.setButtonText ("INFO"); // a caption the look-and-feel must not draw
    toggle.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    const auto alphaAcross = [&]
    {
        const auto image = toggle.createComponentSnapshot (toggle.getLocalBounds());
        // Only pixels at least 8 in from each edge are scanned. When lowest equals highest, the
        // area is one flat fill.
        juce::uint8 lowest = 255, highest = 0;

        for (int y = 8; y < image.getHeight() - 8; ++y)
            for (int x = 8; x < image.getWidth() - 8; ++x)
            {
                lowest = std::min (lowest, image.getPixelAt (x, y).getAlpha());
                highest = std::max (highest, image.getPixelAt (x, y).getAlpha());
            }

        return std::pair { lowest, highest };
    };

    struct Case { juce::uint32 ms; int alpha; };

    toggle.animateHoverTo (1.0f);

    // At rest nothing, half way 0.8 * 0.5 * 255 rounded, at full hover 0.8 * 255 rounded: one flat fill
    // of the near-black, and no text on it.
    for (const auto& c : { Case { 0, 0 }, Case { 75, 102 }, Case { 75, 204 } })
    {
        // Advances accumulate: the cases sample at 0, 75 and 150 ms in total, so the third one is
        // the end of the fade.
        clock.advance (c.ms);
        ticker.tickClients();
        const auto [lowest, highest] = alphaAcross();
        EXPECT_EQ (lowest, c.alpha) << c.ms;
        EXPECT_EQ (highest, c.alpha) << c.ms;

        if (c.alpha > 0)
        {
            // (64, 32) is the centre of the 128 x 64 toggle.
            const auto centre = toggle.createComponentSnapshot (toggle.getLocalBounds()).getPixelAt (64, 32);
            // A tolerance of 2 allows for rounding when the alpha-blended fill is read back.
            EXPECT_TRUE (GuiTest::coloursMatch (centre, ThemeColours::nearBlack.withAlpha (static_cast<juce::uint8> (c.alpha)), 2));
        }
    }

    // After the full 150 ms fade, the toggle is off the ticker.
    EXPECT_FALSE (ticker.isRegistered (&toggle));

    // Any other button gets the full highlight while hovered or down, nothing otherwise.
    KobrixHitboxLNF lookAndFeel;
    juce::TextButton plain ("plain");
    plain.setSize (40, 20);

    for (const auto highlighted : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        // Button-down is passed as false, so only `highlighted` decides between no fill and alpha
        // 204, the same alpha the toggle reaches at full hover.
        lookAndFeel.drawButtonBackground (g, plain, juce::Colours::red, highlighted, false);
        EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), highlighted ? 204 : 0);
    }
}
