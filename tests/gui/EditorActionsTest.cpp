/*
 * Tests that open the plug-in editor on a real processor inside a test window and drive it with
 * clicks, key presses and parameter changes. They check parameter values, host gesture counts,
 * button captions, where the click flash lands, panel visibility and fades, and how embedded
 * dialogs stack. The EditorActions fixture clears the shared launchedLinks list and installs a
 * launch hook in SetUp, so each test sees only the addresses it opened; TearDown closes the editor
 * before dropping the processor and then removes the hook. The helpers click, key and showConfirm
 * dereference editor, and click and key also need window, so openEditor normally runs first. The
 * off-screen dialog test creates only the editor and therefore avoids click and key.
 */
#include "GestureCounter.h"
#include "GuiTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/WebLinks.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/dialog/ConfirmDialog.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    using Editor = PivraAudioProcessorEditor;

    // Shared key presses for the dialog tests; key() sends them through the window's peer, so a
    // window must exist when they are used.
    const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };
    const juce::KeyPress returnKey { juce::KeyPress::returnKey };

    // The links the platform was asked to open while a test ran.
    juce::StringArray launchedLinks;

    // The editor of a real processor in a real window, with the links caught before any browser starts.
    class EditorActions : public GuiTestCase
    {
    protected:
        // The list is cleared before the hook is installed, so every test starts with no recorded
        // links, and the hook records each address instead of starting a browser.
        void SetUp() override
        {
            GuiTestCase::SetUp();
            launchedLinks.clear();
            PivraLinks::setPlatformLaunch ([] (const char* address) { launchedLinks.add (address); });
        }

        // The editor goes before the processor, because the editor came from
        // processor->createEditor() and must not outlive the processor it refers to.
        void TearDown() override
        {
            closeEditor();
            processor.reset();
            // Removing the hook stops a later fixture from writing into this file's list.
            PivraLinks::setPlatformLaunch (nullptr);
            GuiTestCase::TearDown();
        }

        // Only a value of 1 changes the layout, to mono in and mono out, and it is set before the
        // editor exists so the editor starts with it; any other value keeps the processor's
        // default layout.
        void openEditor (int outputChannels = 2)
        {
            if (outputChannels == 1)
            {
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (juce::AudioChannelSet::mono());
                layout.outputBuses.add (juce::AudioChannelSet::mono());
                ASSERT_TRUE (processor->setBusesLayout (layout));
            }

            // dynamic_cast yields null if createEditor returns some other editor type, and the
            // ASSERT below reports that before anything dereferences it.
            editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
            ASSERT_NE (editor, nullptr);
            // The window is built around an existing editor and is always reset before it in
            // closeEditor.
            window = std::make_unique<GuiTest::TestWindow> (*editor);
            // Focus is taken here so that key presses routed by the peer reach the editor.
            editor->grabKeyboardFocus();
            // A few message-loop passes let layout and the first asynchronous updates settle
            // before the test acts.
            GuiTest::pump (30);
        }

        // This can run twice, once from a test and again from TearDown; the second call finds both
        // pointers null and only pumps.
        void closeEditor()
        {
            // The window is told the pointer has left while both it and the editor still exist.
            if (window != nullptr)
                window->leave();

            // The window goes before the editor because it holds the editor.
            window.reset();
            editor.reset();
            // Pumping here lets messages already posted by the destroyed components drain before
            // the next step.
            GuiTest::pump (10);
        }

        // A click on a component anywhere in the editor, at its centre.
        void click (juce::Component& c)
        {
            // window->click takes points in editor coordinates, so the component's centre is
            // converted first. For example, a 40 by 20 button at (10, 10) inside a panel at (100,
            // 50) has its local centre at (20, 10), which becomes (130, 70) in the editor.
            window->click (editor->getLocalPoint (&c, c.getLocalBounds().getCentre()));
            GuiTest::pump (30);
        }

        // Unlike click, this does not pump, so callers wait for the effect themselves, as the
        // dialog tests do with pumpUntil.
        void key (const juce::KeyPress& k) { window->peer().handleKeyPress (k); }

        void openSettingsPanel()
        {
            // The panel fades in, so the wait is for full alpha; later clicks and snapshots then
            // see it fully shown.
            click (editor->settingsToggleButton);
            ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor->settingsPanel.isVisible() && editor->settingsPanel.getAlpha() >= 1.0f; }));
        }

        void openInfoPanel()
        {
            click (editor->infoPanelToggle);
            ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor->infoPanel.isVisible() && editor->infoPanel.getAlpha() >= 1.0f; }));
        }

        void showExpertPanel()
        {
            // The flag is set directly and the update called, instead of clicking a control, to
            // show the expert panel.
            editor->expertPanelShown = true;
            editor->updateExpertPanelVisibility();
            GuiTest::pump (30);
        }

        void showConfirm (const juce::String& message)
        {
            // Each dialog's callback appends its result to results, so the order of outcomes can
            // be checked. In these tests Return gives 1 and Escape gives 0.
            QelDialog::showConfirmDialog (editor.get(), "Title", message, "Confirm", "Cancel",
                                          [this] (int r) { results.push_back (r); });
            GuiTest::pump (30);
        }

        // The pointer is dereferenced without a check, so id must name an existing parameter.
        juce::RangedAudioParameter& parameter (const char* id) { return *processor->parameters.getParameter (id); }
        // This reads the plain value, not the normalised one; for example, the limiter mode reads
        // 2.0 for its third state.
        float value (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }

        void set (const char* id, float plain)
        {
            auto& p = parameter (id);
            // The plain value is converted to 0..1 and pushed through setValueNotifyingHost, the
            // same route a host's automation takes. No gesture is opened here, so a GestureCounter
            // sees only the gestures the editor starts.
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }

        bool isTopmost (const juce::Component& c) const
        {
            // The last child is painted above its siblings. With five children, a component is
            // topmost only at index 4.
            return editor->getIndexOfChildComponent (&c) == editor->getNumChildComponents() - 1;
        }

        // Each test gets its own fixture, and so a fresh processor with default state.
        std::unique_ptr<PivraAudioProcessor> processor = std::make_unique<PivraAudioProcessor>();
        std::unique_ptr<Editor> editor;
        std::unique_ptr<GuiTest::TestWindow> window;
        std::vector<int> results;
    };
}

//==============================================================================
TEST_F (EditorActions, SlotButtonsSwitchTheActiveSlot)
{
    openEditor();
    // A new processor starts on slot A.
    ASSERT_TRUE (processor->isStateA.load());

    click (editor->slotBButton);
    EXPECT_FALSE (processor->isStateA.load());
    EXPECT_TRUE (editor->slotBButton.isSelected());
    EXPECT_FALSE (editor->slotAButton.isSelected());

    // The click flash lies over the clicked button, in its rounded shape.
    EXPECT_EQ (editor->clickFlash.getParentComponent(), editor.get());
    // The flash is a child of the editor here, so its bounds compare directly with the button's
    // editor bounds.
    EXPECT_EQ (editor->clickFlash.getBounds(), editor->slotBButton.getBounds());
    // For slot B, only the top-right corner of the flash is rounded.
    EXPECT_FALSE (editor->clickFlash.roundTopLeft);
    EXPECT_TRUE (editor->clickFlash.roundTopRight);
    EXPECT_EQ (editor->clickFlash.overlayColour, juce::Colour (0xFFFFFFFF));

    click (editor->slotAButton);
    EXPECT_TRUE (processor->isStateA.load());
    EXPECT_TRUE (editor->slotAButton.isSelected());
    EXPECT_FALSE (editor->slotBButton.isSelected());
}

TEST_F (EditorActions, PresetDisplayClickDoesNotFlash)
{
    openEditor();
    // The preset display is left out of the flash. Clicking bypass next shows the flash does work
    // in the same editor.
    click (editor->presetDisplayButton);
    EXPECT_FALSE (editor->clickFlash.isVisible());

    click (editor->bypassButton);
    EXPECT_TRUE (editor->clickFlash.isVisible());
    EXPECT_EQ (editor->clickFlash.getBounds(), editor->bypassButton.getBounds());
}

// Each settings-panel button moves its parameter in one host gesture and shows the value now held.
TEST_F (EditorActions, SettingsButtonsChangeTheirParametersInOneGesture)
{
    // A pointer to member lets one loop drive whichever button a case names.
    struct Case
    {
        const char* id;
        BarButton Editor::*button;
        float from, to;
        const char* caption;
    };

    // Each case sets its own starting value, so the order of cases is only for reading. The
    // limiter mode cycles 0, 1, 2, 0 with captions SAFE, AGGRO, OFF, each caption naming the value
    // that was just reached.
    const Case cases[] { { ParameterIds::mode, &Editor::modeButton, 0.0f, 1.0f, "VINTAGE" },
                         { ParameterIds::mode, &Editor::modeButton, 1.0f, 0.0f, "MODERN" },
                         { ParameterIds::safeLimiterMode, &Editor::limiterModeButton, 0.0f, 1.0f, "SAFE" },
                         { ParameterIds::safeLimiterMode, &Editor::limiterModeButton, 1.0f, 2.0f, "AGGRO" },
                         { ParameterIds::safeLimiterMode, &Editor::limiterModeButton, 2.0f, 0.0f, "OFF" },
                         { ParameterIds::clampLinkMode, &Editor::clampLinkButton, 0.0f, 1.0f, "DUAL MONO" },
                         { ParameterIds::clampLinkMode, &Editor::clampLinkButton, 1.0f, 0.0f, "STEREO" } };

    openEditor();
    openSettingsPanel();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " from " + juce::String (c.from));
        // The starting value is set and pumped before the counter exists, so only the click's
        // gestures are counted.
        set (c.id, c.from);
        GuiTest::pump (30);
        GestureCounter gestures (parameter (c.id));

        // The member pointer is applied to the open editor to reach the button.
        auto& button = (*editor).*(c.button);
        click (button);

        EXPECT_FLOAT_EQ (value (c.id), c.to);
        EXPECT_EQ (gestures.starts.load(), 1);
        EXPECT_EQ (gestures.ends.load(), 1);
        EXPECT_EQ (button.getButtonText(), c.caption);
        // Inside the settings panel the flash is parented to the panel, so both bounds are in
        // panel coordinates.
        EXPECT_EQ (editor->clickFlash.getParentComponent(), &editor->settingsPanel);
        EXPECT_EQ (editor->clickFlash.getBounds(), button.getBounds());
    }
}

TEST_F (EditorActions, ClampLinkOfAMonoOutputFlashesButStaysPut)
{
    // A mono layout disables the link button from the start.
    openEditor (1);
    openSettingsPanel();
    ASSERT_FALSE (editor->clampLinkButton.isEnabled());
    GestureCounter gestures (parameter (ParameterIds::clampLinkMode));

    // A disabled button sends no click; a click that arrives by another way still changes nothing.
    click (editor->clampLinkButton);
    // Calling buttonClicked directly skips the button's own enabled check and tests the editor's
    // handler alone.
    editor->buttonClicked (&editor->clampLinkButton);
    GuiTest::pump (30);

    // The value stays 0 and no gesture starts, yet the flash below still shows the press.
    EXPECT_FLOAT_EQ (value (ParameterIds::clampLinkMode), 0.0f);
    EXPECT_EQ (gestures.starts.load(), 0);
    EXPECT_EQ (editor->clampLinkButton.getButtonText(), "MONO");
    EXPECT_TRUE (editor->clickFlash.isVisible());
    EXPECT_EQ (editor->clickFlash.getBounds(), editor->clampLinkButton.getBounds());
}

// A host switches the bus layout while the editor is open: the link button follows at the next tick, reading
// "MONO", disabled and deaf to clicks on a mono output, and back to a working "STEREO" on a stereo one.
TEST_F (EditorActions, ClampLinkFollowsABusLayoutChangeWithTheEditorOpen)
{
    openEditor();
    openSettingsPanel();
    ASSERT_EQ (editor->clampLinkButton.getButtonText(), "STEREO");
    ASSERT_TRUE (editor->clampLinkButton.isEnabled());
    GestureCounter gestures (parameter (ParameterIds::clampLinkMode));

    // The ticker is run by hand right after the layout change, so the button's new state can only
    // have come from that tick.
    const auto switchLayout = [this] (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor->setBusesLayout (layout));
        QelUiTicker::getInstance().tickClients();
    };

    switchLayout (juce::AudioChannelSet::mono());
    EXPECT_EQ (editor->clampLinkButton.getButtonText(), "MONO");
    EXPECT_FALSE (editor->clampLinkButton.isEnabled());
    click (editor->clampLinkButton);
    EXPECT_FLOAT_EQ (value (ParameterIds::clampLinkMode), 0.0f);
    EXPECT_EQ (gestures.starts.load(), 0);
    EXPECT_EQ (editor->clampLinkButton.getButtonText(), "MONO");

    switchLayout (juce::AudioChannelSet::stereo());
    EXPECT_EQ (editor->clampLinkButton.getButtonText(), "STEREO");
    EXPECT_TRUE (editor->clampLinkButton.isEnabled());
    click (editor->clampLinkButton);
    // Back on stereo the same button works again: one gesture, and the value moves from 0 to 1.
    EXPECT_FLOAT_EQ (value (ParameterIds::clampLinkMode), 1.0f);
    EXPECT_EQ (gestures.starts.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);
    EXPECT_EQ (editor->clampLinkButton.getButtonText(), "DUAL MONO");
}

// The host automates Mode and Limiter Mode on a thread of its own while the slot already carries its changed
// mark, so no change message comes to refresh the panel: both buttons follow at the interface's next tick,
// captions and colours, and back.
TEST_F (EditorActions, ModeAndLimiterButtonsFollowTheHostOnASlotMarkedChanged)
{
    // A captureless lambda can read only a static, so the controlled clock lives in a static
    // atomic starting at 1000.
    static std::atomic<juce::uint32> processorTime { 1000 };
    processor->setMillisecondClock ([]() noexcept { return processorTime.load(); });
    openEditor();
    openSettingsPanel();

    // A user's move, after the hold-off of the first load.
    processorTime += 1000;
    // Changing input gain after the clock moves on marks the slot as changed; the wait is for the
    // " * " suffix on the preset display.
    set (ParameterIds::inGainDb, 3.0f);
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor->presetDisplayButton.getButtonText().endsWith (" * "); }));
    ASSERT_EQ (editor->modeButton.getButtonText(), "MODERN");
    ASSERT_EQ (editor->limiterModeButton.getButtonText(), "SAFE");

    // Expected button backgrounds, compared below with a tolerance of 4.
    const juce::Colour grey (0xFF2D2D2D), accent (0xFFEA7993), aggro (0xFFFFFFFF);

    struct Step
    {
        float mode, limiterMode;
        const char* modeCaption;
        juce::Colour modeBackground;
        const char* limiterCaption;
        juce::Colour limiterBackground;
    };

    // Every step moves both parameters, so each button must show its new value.
    const Step steps[] { { 1.0f, 0.0f, "VINTAGE", accent, "OFF", grey },
                         { 0.0f, 1.0f, "MODERN", grey, "SAFE", accent },
                         { 1.0f, 2.0f, "VINTAGE", accent, "AGGRO", aggro } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.modeCaption + juce::String (" ") + step.limiterCaption);
        // The parameters are set from a thread other than the message thread, as a host's
        // automation can be. The join makes sure both values are stored before the tick.
        std::thread host ([&]
        {
            set (ParameterIds::mode, step.mode);
            set (ParameterIds::safeLimiterMode, step.limiterMode);
        });
        host.join();

        // Nothing is pumped: only the tick can have shown it.
        QelUiTicker::getInstance().tickClients();
        EXPECT_EQ (editor->modeButton.getButtonText(), step.modeCaption);
        EXPECT_EQ (editor->limiterModeButton.getButtonText(), step.limiterCaption);

        // The colour is sampled 5 pixels in from each button's left edge at half its height,
        // converted into editor coordinates to read the snapshot.
        const auto shot = GuiTest::saveSnapshot (*editor, juce::String ("editor-settings-host-") + step.modeCaption + "-" + step.limiterCaption);
        const auto backgroundOf = [&] (juce::Component& button)
        {
            const auto p = editor->getLocalPoint (&button, juce::Point<int> (5, button.getHeight() / 2));
            return shot.getPixelAt (p.x, p.y);
        };

        // When the check fails, the streamed text reports the colour actually found.
        EXPECT_TRUE (GuiTest::coloursMatch (backgroundOf (editor->modeButton), step.modeBackground, 4))
            << backgroundOf (editor->modeButton).toDisplayString (true);
        EXPECT_TRUE (GuiTest::coloursMatch (backgroundOf (editor->limiterModeButton), step.limiterBackground, 4))
            << backgroundOf (editor->limiterModeButton).toDisplayString (true);
    }

    // The changed mark survives all three host steps.
    EXPECT_TRUE (editor->presetDisplayButton.getButtonText().endsWith (" * "));
}

// The expert settings cycle through their styles; they are processor fields, not parameters.
TEST_F (EditorActions, ExpertButtonsCycleTheirSettings)
{
    openEditor();
    showExpertPanel();

    struct Step
    {
        int value;
        const char* caption;
    };

    // Each clip button is paired with the processor's atomic field it drives, so one loop checks
    // both.
    const std::pair<BarButton Editor::*, std::atomic<int> PivraAudioProcessor::*> clipButtons[] {
        { &Editor::clipShapeOneButton, &PivraAudioProcessor::clipShapeOne },
        { &Editor::clipShapeTwoButton, &PivraAudioProcessor::clipShapeTwo } };

    for (const auto& [buttonMember, field] : clipButtons)
    {
        auto& button = (*editor).*buttonMember;
        // The caption reads "<prefix> <style>"; the prefix is whatever comes before the first
        // space, so only the style part is compared.
        const auto prefix = button.getButtonText().upToFirstOccurrenceOf (" ", false, false);
        EXPECT_EQ (button.getButtonText(), prefix + " OFF");

        // Each click moves the style one step, 0 to 1 to 2 and back to 0.
        for (const auto& step : { Step { 1, "SOFT" }, Step { 2, "ROUND" }, Step { 0, "OFF" } })
        {
            click (button);
            EXPECT_EQ (((*processor).*field).load(), step.value);
            EXPECT_EQ (button.getButtonText(), prefix + " " + step.caption);
        }
    }

    click (editor->inputFilterButton);
    // The input filter button flips inputFilterBypass between 1 and 0, captioned OFF and SV TPT.
    EXPECT_EQ (processor->inputFilterBypass.load(), 1);
    EXPECT_EQ (editor->inputFilterButton.getButtonText(), "OFF");
    // In the expert panel the flash is parented to that panel.
    EXPECT_EQ (editor->clickFlash.getParentComponent(), &editor->expertPanel);

    click (editor->inputFilterButton);
    EXPECT_EQ (processor->inputFilterBypass.load(), 0);
    EXPECT_EQ (editor->inputFilterButton.getButtonText(), "SV TPT");

    GuiTest::saveSnapshot (*editor, "editor-expert-panel-open");
}

TEST_F (EditorActions, InfoPanelButtonsSwitchShortcutsAndOpenTheLinks)
{
    openEditor();
    openInfoPanel();
    // Shortcuts start enabled on a new processor.
    ASSERT_TRUE (processor->uiShortcutsEnabled.load());

    click (editor->shortcutsButton);
    EXPECT_FALSE (processor->uiShortcutsEnabled.load());
    EXPECT_FALSE (editor->shortcutsButton.getToggleState());
    click (editor->shortcutsButton);
    EXPECT_TRUE (processor->uiShortcutsEnabled.load());

    click (editor->manualButton);
    click (editor->websiteButton);
    // Through the hook installed in SetUp, the links arrive in the order they were clicked.
    EXPECT_EQ (launchedLinks, juce::StringArray ({ PivraLinks::manualUrl, PivraLinks::websiteUrl }));

    // A press inside the panel reaches its buttons and leaves it open.
    EXPECT_TRUE (editor->infoPanel.isVisible());
}

// The two addresses are checked at compile time; anything else is refused before it reaches the platform.
TEST_F (EditorActions, OnlySafeHttpsAddressesReachTheBrowser)
{
    // Each of these addresses must fail both the check and the open call.
    for (const auto* address : { "http://kobrix.audio/", "https://", "https://a b", "https://x/\"&calc", "https://x/%20",
                                 "javascript:alert(1)", "file:///etc/passwd", "" })
    {
        EXPECT_FALSE (PivraLinks::isSafeLinkAddress (address)) << address;
        EXPECT_FALSE (PivraLinks::openInDefaultBrowser (address)) << address;
    }

    // A null pointer is refused as well. The empty list then proves that no refused address
    // reached the platform hook.
    EXPECT_FALSE (PivraLinks::openInDefaultBrowser (nullptr));
    EXPECT_TRUE (launchedLinks.isEmpty()) << launchedLinks.joinIntoString (" ");

    // The way the editor opens its links reaches the platform with the address as it is.
    EXPECT_TRUE (PivraLinks::openInDefaultBrowser (PivraLinks::manualUrl));
    // An accepted address reaches the hook unchanged.
    EXPECT_EQ (launchedLinks, juce::StringArray (PivraLinks::manualUrl));
}

//==============================================================================
TEST_F (EditorActions, PlusShowsAndHidesTheSettingsPanelWithFades)
{
    openEditor();
    ASSERT_FALSE (editor->settingsPanel.isVisible());

    click (editor->settingsToggleButton);
    EXPECT_EQ (editor->settingsToggleButton.getButtonText(), "-");
    EXPECT_TRUE (editor->settingsPanel.isVisible());
    // click pumps only 30 passes, which is still before the fade ends.
    EXPECT_LT (editor->settingsPanel.getAlpha(), 1.0f); // still fading in
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor->settingsPanel.getAlpha() >= 1.0f; }));
    // The panel sits above the warm button in child order, so it paints over it.
    EXPECT_GT (editor->getIndexOfChildComponent (&editor->settingsPanel), editor->getIndexOfChildComponent (&editor->warmButton));

    // Leaving, then waiting for the flash to go and pumping 200 passes, lets hover and fade
    // effects settle before the snapshot.
    window->leave();
    GuiTest::pumpUntil ([this] { return ! editor->clickFlash.isVisible(); });
    GuiTest::pump (200);
    const auto shot = GuiTest::saveSnapshot (*editor, "editor-settings-panel-open");
    // The panel's dark glass over the bright background, beside the buttons.
    const auto inside = shot.getPixelAt (editor->settingsPanel.getX() + 20, editor->settingsPanel.getBottom() - 60);
    // Pixels 20 to the left and right of the panel's left edge, 60 above its bottom, must differ.
    const auto outside = shot.getPixelAt (editor->settingsPanel.getX() - 20, editor->settingsPanel.getBottom() - 60);
    EXPECT_NE (inside, outside);

    click (editor->settingsToggleButton);
    EXPECT_EQ (editor->settingsToggleButton.getButtonText(), "+");
    EXPECT_FALSE (editor->settingsPanel.isVisible()); // hidden at once; a picture of it fades

    // A quick second click during that fade shows it again.
    click (editor->settingsToggleButton);
    // The panel is shown again at once and then fades to full alpha.
    EXPECT_TRUE (editor->settingsPanel.isVisible());
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor->settingsPanel.getAlpha() >= 1.0f; }));
}

TEST_F (EditorActions, PressOutsideTheInfoPanelClosesItWithoutReachingTheControlBelow)
{
    openEditor();
    openInfoPanel();
    // While the panel is open, the dismiss layer covers the rest of the editor.
    EXPECT_TRUE (editor->infoPanelDismissLayer.isVisible());
    // The warm button lies outside the panel, so only the dismiss layer can be what stops the
    // click from reaching it.
    ASSERT_FALSE (editor->infoPanel.getBounds().intersects (editor->warmButton.getBounds()));
    GestureCounter gestures (parameter (ParameterIds::warm));
    const auto warmBefore = value (ParameterIds::warm);

    click (editor->warmButton);

    EXPECT_FALSE (editor->infoPanel.isVisible());
    EXPECT_FALSE (editor->infoPanelDismissLayer.isVisible());
    EXPECT_FLOAT_EQ (value (ParameterIds::warm), warmBefore);
    EXPECT_EQ (gestures.starts.load(), 0);

    // With the panel closed the same press reaches the button.
    click (editor->warmButton);
    // Once the panel is closed, the press changes the warm value.
    EXPECT_NE (value (ParameterIds::warm), warmBefore);

    // The toggle opens and closes it again.
    openInfoPanel();
    click (editor->infoPanelToggle);
    EXPECT_FALSE (editor->infoPanel.isVisible());
}

//==============================================================================
TEST_F (EditorActions, ConfirmDialogSitsOnTopDimsAndTakesTheKeys)
{
    // The snapshot taken before the dialog has the settings panel open and no hover or flash, for
    // the brightness comparison below.
    openEditor();
    openSettingsPanel();
    window->leave();
    GuiTest::pumpUntil ([this] { return ! editor->clickFlash.isVisible(); });
    const auto before = GuiTest::saveSnapshot (*editor, "editor-before-dialog");

    showConfirm ("Delete this preset?");
    // One dialog means one host: it is the tracked top host, counted once, covers the whole
    // editor, sits topmost and takes the focus.
    ASSERT_EQ (editor->dialogHosts.size(), 1);
    auto* host = editor->dialogHosts.getFirst();
    EXPECT_EQ (editor->topDialogHost.getComponent(), host);
    EXPECT_EQ (editor->openDialogCount.load(), 1);
    EXPECT_EQ (host->getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (isTopmost (*host));
    ASSERT_TRUE (GuiTest::pumpUntil ([host] { return host->hasKeyboardFocus (true); }));

    // Actions that raise things keep the dialog over them.
    set (ParameterIds::bypassOn, 1.0f);
    GuiTest::pump (60);
    EXPECT_TRUE (isTopmost (*host));
    editor->toggleInfoPanel();
    EXPECT_TRUE (isTopmost (*host));
    EXPECT_TRUE (host->hasKeyboardFocus (true));
    editor->toggleInfoPanel();
    set (ParameterIds::bypassOn, 0.0f);
    // The bypass overlay must be gone so that the snapshot's darkening comes only from the dialog.
    GuiTest::pumpUntil ([this] { return ! editor->bypassDimOverlay.isVisible(); });
    GuiTest::pump (200);

    // It dims what is under it, and a press there does not reach it.
    const auto shot = GuiTest::saveSnapshot (*editor, "editor-confirm-dialog");
    const juce::Point<int> corner { 20, 460 };
    // At corner (20, 460) the brightness must drop by more than 0.1 compared with the shot taken
    // before the dialog.
    EXPECT_LT (shot.getPixelAt (corner.x, corner.y).getBrightness(), before.getPixelAt (corner.x, corner.y).getBrightness() - 0.1f);
    const auto warmBefore = value (ParameterIds::warm);
    // The dialog's overlay takes the press, so the warm value is unchanged.
    click (editor->warmButton);
    EXPECT_FLOAT_EQ (value (ParameterIds::warm), warmBefore);

    // Return confirms with result 1. Closing the dialog empties the host list, zeroes the count
    // and clears the top host.
    key (returnKey);
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return ! results.empty(); }));
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_TRUE (editor->dialogHosts.isEmpty());
    EXPECT_EQ (editor->openDialogCount.load(), 0);
    EXPECT_EQ (editor->topDialogHost.getComponent(), nullptr);

    showConfirm ("Again?");
    // Escape cancels with result 0.
    key (escapeKey);
    ASSERT_TRUE (GuiTest::pumpUntil ([this] { return results.size() == 2; }));
    EXPECT_EQ (results.back(), 0);
    EXPECT_TRUE (editor->dialogHosts.isEmpty());
}

TEST_F (EditorActions, StackedDialogsCloseInAnyOrder)
{
    openEditor();

    // Both removal orders are run on the same editor, one after the other.
    for (const bool upperFirst : { true, false })
    {
        SCOPED_TRACE (upperFirst ? "upper first" : "lower first");
        showConfirm ("lower");
        showConfirm ("upper");
        ASSERT_EQ (editor->dialogHosts.size(), 2);
        // Hosts are kept in the order they were opened: index 0 is the lower dialog, index 1 the
        // upper.
        auto* lower = editor->dialogHosts[0];
        auto* upper = editor->dialogHosts[1];
        EXPECT_EQ (editor->topDialogHost.getComponent(), upper);
        EXPECT_EQ (editor->openDialogCount.load(), 2);
        EXPECT_TRUE (isTopmost (*upper));

        // Removing either dialog leaves the other as the top host, topmost and counted once.
        editor->removeDialogOverlay (upperFirst ? upper : lower);
        auto* remaining = upperFirst ? lower : upper;
        EXPECT_EQ (editor->topDialogHost.getComponent(), remaining);
        EXPECT_EQ (editor->openDialogCount.load(), 1);
        EXPECT_TRUE (isTopmost (*remaining));

        // Escape reaches the one left.
        GuiTest::pumpUntil ([remaining] { return remaining->hasKeyboardFocus (true); });
        key (escapeKey);
        ASSERT_TRUE (GuiTest::pumpUntil ([this] { return editor->dialogHosts.isEmpty(); }));
        EXPECT_EQ (editor->openDialogCount.load(), 0);
    }

    // A removed dialog delivers nothing; only the two Escapes came through.
    EXPECT_EQ (results, (std::vector<int> { 0, 0 }));

    // Unknown pointers change nothing, and the count never goes below zero.
    juce::Component stranger;
    // A component that was never hosted, and null, are both ignored.
    editor->removeDialogOverlay (&stranger);
    editor->removeDialogOverlay (nullptr);
    EXPECT_EQ (editor->openDialogCount.load(), 0);

    // An empty content pointer gives no host and adds nothing to the list.
    std::unique_ptr<juce::Component> empty;
    EXPECT_EQ (editor->hostDialogOverlay (empty), nullptr);
    EXPECT_TRUE (editor->dialogHosts.isEmpty());
}

TEST_F (EditorActions, ClosingTheEditorWithDialogsOpenDeliversNoResult)
{
    openEditor();
    showConfirm ("first");
    showConfirm ("second");
    ASSERT_EQ (editor->dialogHosts.size(), 2);
    // A SafePointer turns null once its component is deleted, which shows the dialog host was
    // destroyed along with the editor.
    juce::Component::SafePointer<juce::Component> host (editor->dialogHosts[1]);

    closeEditor();
    GuiTest::pump (50);

    // Neither dialog's callback ran, because closing the editor delivers no result.
    EXPECT_TRUE (results.empty());
    EXPECT_EQ (host.getComponent(), nullptr);
}

// An editor that is not on screen (a host's closed window) still hosts a dialog; the keys wait for it to show.
TEST_F (EditorActions, DialogInAnEditorOffScreenTripsNothing)
{
    // Only the editor is created, with no window, so it is not on screen; click and key cannot be
    // used here.
    editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
    ASSERT_NE (editor, nullptr);

    showConfirm ("off screen");
    ASSERT_EQ (editor->dialogHosts.size(), 1);
    // Bypass fires while the dialog is open, and the host must still end up topmost without a
    // window.
    set (ParameterIds::bypassOn, 1.0f);
    GuiTest::pump (60);
    EXPECT_TRUE (isTopmost (*editor->dialogHosts.getFirst()));

    // Removing the overlay directly empties the list without calling the callback.
    editor->removeDialogOverlay (editor->dialogHosts.getFirst());
    EXPECT_TRUE (editor->dialogHosts.isEmpty());
    EXPECT_TRUE (results.empty());
}
