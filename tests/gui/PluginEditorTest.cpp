/*
 * Tests the editor of PivraAudioProcessor through a fixture that builds a fresh processor for each
 * test, opens its editor as the concrete editor type and reads or writes parameters by id. The
 * tests check the fixed layout and that the editor shows the processor's state before its first
 * frame. They also check that clicks on buttons become host gestures, that parameter changes and
 * change messages reach the editor through the message thread, and that closing editors leaves
 * shared animations and a concurrently running audio thread unharmed. Snapshots are saved for
 * visual checks along the way.
 */
#include "GestureCounter.h"
#include "GuiTestSupport.h"
#include "editor/PluginEditor.h"
#include "toolkit/ThemeColours.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
    using Editor = PivraAudioProcessorEditor;

    // Each test gets its own processor from the member initialiser; tests may replace it, and the
    // editors they open must be gone before it is.
    class PluginEditor : public GuiTestCase
    {
    protected:
        void TearDown() override
        {
            // The processor is destroyed before the base teardown runs, so it is released even
            // when a test swapped in a new one.
            processor.reset();
            GuiTestCase::TearDown();
        }

        std::unique_ptr<Editor> openEditor()
        {
            // The cast gives nullptr if createEditor returns some other editor type; EXPECT_NE
            // records that without stopping the test, and the caller owns whatever was created.
            auto* editor = dynamic_cast<Editor*> (processor->createEditor());
            EXPECT_NE (editor, nullptr);
            return std::unique_ptr<Editor> (editor);
        }

        // The id must name an existing parameter: the pointer is dereferenced unchecked.
        juce::RangedAudioParameter& parameter (const char* id) { return *processor->parameters.getParameter (id); }
        // Reads the parameter's current raw value straight from its atomic, so it sees changes
        // made on any thread without pumping.
        float value (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); }
        // Takes a normalised 0..1 value; setValueNotifyingHost also informs the parameter's
        // listeners, which is how the editor learns of it.
        void set (const char* id, float normalised) { parameter (id).setValueNotifyingHost (normalised); }

        std::unique_ptr<PivraAudioProcessor> processor = std::make_unique<PivraAudioProcessor>();
    };

    // Weighted brightness of a colour on the 0–255 channel scale, used to compare a veiled pixel
    // with the same pixel unveiled.
    float luma (juce::Colour c) { return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue(); }

    // The centre in the parent's coordinates, i.e. the editor's, which is what the window's clicks
    // and getComponentAt expect.
    juce::Point<int> centreOf (const juce::Component& c) { return c.getBounds().getCentre(); }
}

TEST_F (PluginEditor, IsTheProcessorsFixedSizeEditorWithItsTopBarFromTheRight)
{
    EXPECT_TRUE (processor->hasEditor());
    auto editor = openEditor();

    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 480);
    EXPECT_FALSE (editor->isResizable());

    // Each button's horizontal extent, left edge to right edge. Buttons in a group abut, and the
    // groups are 12 px apart: 564 to 576, 644 to 656, 690 to 702.
    const std::pair<BarButton*, juce::Range<int>> bar[] { { &editor->previousPresetButton, { 172, 206 } },
                                                          { &editor->presetDisplayButton, { 206, 530 } },
                                                          { &editor->nextPresetButton, { 530, 564 } },
                                                          { &editor->slotAButton, { 576, 610 } },
                                                          { &editor->slotBButton, { 610, 644 } },
                                                          { &editor->settingsToggleButton, { 656, 690 } },
                                                          { &editor->bypassButton, { 702, 752 } } };

    for (const auto& [button, span] : bar)
    {
        EXPECT_EQ (button->getX(), span.getStart()) << button->getButtonText();
        EXPECT_EQ (button->getRight(), span.getEnd()) << button->getButtonText();
        EXPECT_EQ (button->getY(), 15);
    }

    // The veil spans y 64 to 480 (64 + 416), leaving the top bar above it uncovered.
    EXPECT_EQ (editor->bypassDimOverlay.getBounds(), juce::Rectangle<int> (0, 64, 800, 416));
    EXPECT_EQ (editor->settingsPanel.getBounds(), juce::Rectangle<int> (568, 72, 224, 280));
    EXPECT_EQ (editor->expertPanel.getBounds(), juce::Rectangle<int> (360, 164, 192, 192));
    EXPECT_EQ (editor->infoPanel.getBounds(), juce::Rectangle<int> (8, 72, 240, 288));

    for (size_t i = 0; i < editor->characterFlashes.size(); ++i)
        EXPECT_FALSE (editor->characterFlashes[i].isVisible());

    // The panels are closed at every open; the version reads as the product's.
    EXPECT_FALSE (editor->settingsPanel.isVisible());
    EXPECT_FALSE (editor->expertPanel.isVisible());
    EXPECT_FALSE (editor->infoPanel.isVisible());
    EXPECT_EQ (editor->settingsToggleButton.getButtonText(), "+");
    EXPECT_EQ (editor->versionLabel.getText(), "Pivra v1.3.1");
}

// The editor opened on processor states: everything it shows is right before the first frame, without fades.
TEST_F (PluginEditor, OpensInTheProcessorsState)
{
    // One opening state: bypass, grit and the active slot, the preset path stored for that slot
    // (nullptr stores none), and the text the preset display must show.
    struct Case
    {
        const char* name;
        bool bypass, grit, slotB;
        const char* presetPath;
        const char* display;
    };

    // The fourth case stores a lower-case path yet expects the title-case name; the last stores a
    // path with no matching preset and expects the default name.
    const Case cases[] { { "editor-default", false, false, false, nullptr, " Default " },
                         { "editor-bypassed", true, false, false, "Factory/Drum Bus", " Drum Bus " },
                         { "editor-grit-slot-b", false, true, true, "Factory/Warm Hug", " Warm Hug " },
                         { "editor-bypassed-grit", true, true, false, "factory/smash n grab", " Smash N Grab " },
                         { "editor-unknown-preset", false, false, true, "User/Gone Away", " Default " } };

    // Filled by the default case, which must therefore stay first so later bypassed cases can
    // compare against it.
    std::pair<juce::Colour, juce::Colour> unveiled; // below and above the veil's top edge, unbypassed

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh processor per case keeps state from leaking; the previous case's editor is
        // already gone at the end of its loop body.
        processor = std::make_unique<PivraAudioProcessor>();

        // The slot is switched first so the preset path below is stored in the slot that is
        // active.
        if (c.slotB)
            processor->switchToSlotB();

        set (ParameterIds::bypassOn, c.bypass ? 1.0f : 0.0f);
        set (ParameterIds::grit, c.grit ? 1.0f : 0.0f);

        if (c.presetPath != nullptr)
            processor->setSlotPresetPath (c.slotB ? 1 : 0, c.presetPath);

        auto editor = openEditor();
        // The snapshot is taken before any message pumping, so the state checked below must
        // already be in place at construction.
        const auto shot = GuiTest::saveSnapshot (*editor, c.name);

        EXPECT_EQ (editor->bypassDimOverlay.isVisible(), c.bypass);
        EXPECT_FLOAT_EQ (editor->bypassDimOverlay.getAlpha(), c.bypass ? 0.8f : 0.0f);
        EXPECT_FALSE (editor->bypassDimOverlay.isTimerRunning());
        EXPECT_EQ (editor->bypassDimShown, c.bypass);
        EXPECT_FLOAT_EQ (editor->gritBackground->getGritOpacity(), c.grit ? 1.0f : 0.0f);
        EXPECT_FALSE (editor->gritBackground->isFading());

        const auto caption = c.grit ? ThemeColours::white : ThemeColours::darkGrey;
        EXPECT_EQ (editor->inLabel.findColour (juce::Label::textColourId), caption);
        EXPECT_EQ (editor->outLabel.findColour (juce::Label::textColourId), caption);
        EXPECT_EQ (editor->clampLabel.findColour (juce::Label::textColourId), ThemeColours::accentPink);
        EXPECT_EQ (editor->clampLabel.getText(), "CLAMP");

        EXPECT_EQ (editor->slotAButton.isSelected(), ! c.slotB);
        EXPECT_EQ (editor->slotBButton.isSelected(), c.slotB);
        EXPECT_EQ (editor->presetDisplayButton.getButtonText(), c.display);
        EXPECT_EQ (editor->bypassButton.getToggleState(), c.bypass);
        EXPECT_EQ (editor->gritButton.getToggleState(), c.grit);

        // The veil darkens everything from y 64 down and nothing of the top bar above it.
        const auto below = shot.getPixelAt (300, 64), bar = shot.getPixelAt (300, 63);

        if (juce::String (c.name) == "editor-default")
            unveiled = { below, bar };

        // Only without grit: the grit background changes the pixels under the veil, so the default
        // case's pixel is no reference.
        if (c.bypass && ! c.grit)
        {
            // A veil at alpha 0.8 leaves about a fifth of the brightness: an unveiled luma of 100
            // should read near 20, within 3.
            EXPECT_NEAR (luma (below), 0.2f * luma (unveiled.first), 3.0f);
            EXPECT_TRUE (GuiTest::coloursMatch (bar, unveiled.second));
        }

    }
}

TEST_F (PluginEditor, ClickOnACharacterButtonTogglesItsParameterInOneGesture)
{
    auto editor = openEditor();
    GuiTest::TestWindow window (*editor);
    // Counts the begin and end gestures the tube parameter reports, so one click can be shown to
    // make exactly one of each.
    GestureCounter gestures (parameter (ParameterIds::tube));
    ASSERT_LT (value (ParameterIds::tube), 0.5f);

    window.click (centreOf (editor->tubeButton));
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return value (ParameterIds::tube) > 0.5f; }));
    // Extra pumping lets any late or duplicate gesture arrive before the counts are checked.
    GuiTest::pump (30);

    EXPECT_EQ (gestures.starts.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);
    EXPECT_TRUE (editor->tubeButton.getToggleState());

    // Its flash runs over it, on top of it.
    auto& flash = editor->characterFlashes[2];
    EXPECT_TRUE (flash.isVisible());
    EXPECT_EQ (flash.getBounds(), editor->tubeButton.getBounds());
    // A higher child index paints later, so the flash is drawn over the button.
    EXPECT_GT (editor->getIndexOfChildComponent (&flash), editor->getIndexOfChildComponent (&editor->tubeButton));

    window.click (centreOf (editor->tubeButton));
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return value (ParameterIds::tube) < 0.5f; }));
    EXPECT_EQ (gestures.starts.load(), 2);
    EXPECT_EQ (gestures.ends.load(), 2);
    window.leave();
    // Waiting until the flash hides ends the test with no animation still running on the editor.
    GuiTest::pumpUntil ([&] { return ! flash.isVisible(); });
}

TEST_F (PluginEditor, TopBarStaysClickableWhileBypassed)
{
    set (ParameterIds::bypassOn, 1.0f);
    auto editor = openEditor();
    GuiTest::TestWindow window (*editor);

    // The veil lets every press through; what it covers starts at y 64.
    for (auto* button : { &editor->previousPresetButton, &editor->presetDisplayButton, &editor->slotBButton, &editor->bypassButton })
        EXPECT_EQ (editor->getComponentAt (centreOf (*button)), button);

    // Below y 64 the veil passes hits through as well: the warm button under it is still found.
    EXPECT_EQ (editor->getComponentAt (centreOf (editor->warmButton)), &editor->warmButton);

    window.click (centreOf (editor->bypassButton));
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return value (ParameterIds::bypassOn) < 0.5f; }));
    // The veil fades out and hides.
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return ! editor->bypassDimOverlay.isVisible(); }));
    EXPECT_FALSE (editor->bypassDimShown);
    GuiTest::saveSnapshot (*editor, "editor-unbypassed-by-click");

    window.click (centreOf (editor->bypassButton));
    // A visible veil whose timer has stopped means the fade-in has finished.
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return editor->bypassDimOverlay.isVisible() && ! editor->bypassDimOverlay.isTimerRunning(); }));
    EXPECT_FLOAT_EQ (editor->bypassDimOverlay.getAlpha(), 0.8f);
    window.leave();
    GuiTest::pump (200);
}

TEST_F (PluginEditor, ParameterChangesReachTheVeilTheBackgroundAndTheClampLink)
{
    auto editor = openEditor();

    // A bypass that goes on and off again before the message thread runs leaves the veil as it was.
    set (ParameterIds::bypassOn, 1.0f);
    // Both changes land before any pumping, so the editor must act on the final value and not
    // start a fade for the first.
    set (ParameterIds::bypassOn, 0.0f);
    GuiTest::pump (100);
    EXPECT_FALSE (editor->bypassDimOverlay.isVisible());
    EXPECT_FALSE (editor->bypassDimOverlay.isTimerRunning());

    // From another thread, as automation arrives.
    std::thread automation ([this]
    {
        set (ParameterIds::grit, 1.0f);
        set (ParameterIds::clampLinkMode, 1.0f);
    });
    automation.join();

    // The grit target changes first; the opacity then fades towards it, which is why it is checked
    // only once fading stops.
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return editor->gritBackground->getGritTarget() == 1.0f; }));
    EXPECT_EQ (editor->inLabel.findColour (juce::Label::textColourId), ThemeColours::white);
    EXPECT_EQ (editor->clampLinkButton.getButtonText(), "DUAL MONO");
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return ! editor->gritBackground->isFading(); }));
    EXPECT_FLOAT_EQ (editor->gritBackground->getGritOpacity(), 1.0f);
}

// A host restore or a slot switch sends a change message; everything it can change follows it: the slot
// selection, the hand-driven captions and the preset display.
TEST_F (PluginEditor, ChangeMessageRefreshesSlotsCaptionsAndDisplay)
{
    auto editor = openEditor();
    EXPECT_EQ (editor->modeButton.getButtonText(), "MODERN");
    EXPECT_EQ (editor->limiterModeButton.getButtonText(), "SAFE");

    processor->switchToSlotB();
    processor->setSlotPresetPath (1, "Factory/Drum Bus");
    set (ParameterIds::mode, 1.0f);
    set (ParameterIds::safeLimiterMode, 1.0f);
    // uiShortcutsEnabled is a plain field and not a parameter, so only the change message below
    // can bring it to the editor.
    processor->uiShortcutsEnabled = false;
    processor->requestChangeNotification();

    // Waiting on the slot alone is enough, since the remaining checks expect the same refresh to
    // have updated everything.
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return editor->slotBButton.isSelected(); }));
    EXPECT_FALSE (editor->slotAButton.isSelected());
    EXPECT_EQ (editor->modeButton.getButtonText(), "VINTAGE");
    EXPECT_EQ (editor->limiterModeButton.getButtonText(), "AGGRO");
    EXPECT_FALSE (editor->shortcutsButton.getToggleState());
    EXPECT_TRUE (editor->presetDisplayButton.getButtonText().startsWith (" Drum Bus"));
}

TEST_F (PluginEditor, CaptionUpdatersClampTheirValues)
{
    auto editor = openEditor();

    // Values outside the range clamp to its ends: 5 gives the top caption, "AGGRO", and -1 the
    // bottom one, "OFF".
    editor->updateLimiterModeButton (5);
    EXPECT_EQ (editor->limiterModeButton.getButtonText(), "AGGRO");
    editor->updateLimiterModeButton (-1);
    EXPECT_EQ (editor->limiterModeButton.getButtonText(), "OFF");
    editor->updateModeButton (-3);
    EXPECT_EQ (editor->modeButton.getButtonText(), "MODERN");
    // The caption is the given prefix plus the style name; 7 clamps to the last style, and 0 shows
    // "OFF" with the toggle cleared.
    editor->updateClipStyleButton (editor->clipShapeOneButton, "ONE", 1);
    EXPECT_EQ (editor->clipShapeOneButton.getButtonText(), "ONE SOFT");
    EXPECT_TRUE (editor->clipShapeOneButton.getToggleState());
    editor->updateClipStyleButton (editor->clipShapeOneButton, "ONE", 7);
    EXPECT_EQ (editor->clipShapeOneButton.getButtonText(), "ONE ROUND");
    editor->updateClipStyleButton (editor->clipShapeTwoButton, "TWO", 0);
    EXPECT_EQ (editor->clipShapeTwoButton.getButtonText(), "TWO OFF");
    EXPECT_FALSE (editor->clipShapeTwoButton.getToggleState());

    processor->inputFilterBypass = 1;
    editor->updateInputFilterButton();
    EXPECT_EQ (editor->inputFilterButton.getButtonText(), "OFF");
    EXPECT_FALSE (editor->inputFilterButton.getToggleState());

    // The panels are opened directly, without clicks, just for the snapshot.
    editor->settingsPanel.setVisible (true);
    editor->expertPanelShown = true;
    editor->updateExpertPanelVisibility();
    GuiTest::saveSnapshot (*editor, "editor-panels-open");
}

// The framework's desktop animator is shared by every editor of the process: closing one editor must not
// stop what another is fading.
TEST_F (PluginEditor, ClosingLeavesOtherEditorsAnimationsRunning)
{
    juce::Component elsewhere;
    elsewhere.setBounds (0, 0, 40, 40);
    auto& animator = juce::Desktop::getInstance().getAnimator();

    auto editor = openEditor();
    // The editor's own panel fades on the shared animator next to an unrelated component.
    animator.fadeOut (&editor->infoPanel, 500);
    animator.animateComponent (&elsewhere, elsewhere.getBounds(), 0.0f, 500, false, 1.0, 1.0);
    ASSERT_TRUE (animator.isAnimating (&elsewhere));

    editor.reset();
    EXPECT_TRUE (animator.isAnimating (&elsewhere));
    // Cancelled here because the component is a local, destroyed when the test returns.
    animator.cancelAnimation (&elsewhere, true);
}

// The host closes the view while its audio thread processes and automates parameters: nothing but atomics
// crosses the threads, nothing reaches the editor once it is gone, the output stays finite and no window is
// left behind.
TEST_F (PluginEditor, ClosesWhileAnotherThreadProcessesAndAutomates)
{
    constexpr int blockSize = 256;
    // Prepared at 48 kHz with 256-sample blocks, matching the buffers the audio thread fills.
    processor->prepareToPlay (48000.0, blockSize);
    std::atomic<bool> running { true }, allFinite { true };
    std::atomic<int> blocks { 0 };
    auto& desktop = juce::Desktop::getInstance();
    // Top-level windows counted now, so the test can show that each opened window is removed
    // again.
    const auto windowsBefore = desktop.getNumComponents();

    std::thread audio ([this, &running, &allFinite, &blocks]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const char* automated[] { ParameterIds::bypassOn, ParameterIds::grit, ParameterIds::clampLinkMode, ParameterIds::warm,
                                  ParameterIds::inGainDb };
        int n = 0;

        while (running)
        {
            // A full-scale tone, so the gain, grit and warmth moving under it have something to work on.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, std::sin (0.05f * (float) (n * blockSize + i)));

            processor->processBlock (buffer, midi);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        allFinite = false;

            // The five parameters take turns, one per block; blocks 0–4 set each to 1, blocks 5–9
            // set each back to 0, and so on.
            auto& p = *processor->parameters.getParameter (automated[n % 5]);
            p.setValueNotifyingHost ((n / 5) % 2 == 0 ? 1.0f : 0.0f);
            ++n;
            ++blocks;
        }
    });

    for (int i = 0; i < 50; ++i)
    {
        auto editor = openEditor();
        auto window = std::make_unique<GuiTest::TestWindow> (*editor);
        EXPECT_EQ (desktop.getNumComponents(), windowsBefore + 1);

        // Open while the audio thread runs a few blocks, however slowly a busy machine runs it.
        const auto blocksAtOpen = blocks.load();
        // Every fourth editor stays open longer so the close lands at different points of the
        // audio thread's work.
        GuiTest::pump (i % 4 == 0 ? 40 : 5);
        // At least two further blocks are processed while the editor is open, however long that
        // takes up to the timeout.
        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return blocks.load() >= blocksAtOpen + 2; }, 30000));

        // The window, built around the editor, is destroyed before the editor it shows.
        window.reset();
        editor.reset();
        GuiTest::pump (2);
    }

    // The audio thread is stopped and joined before releaseResources, so processBlock cannot run
    // during it.
    running = false;
    audio.join();
    // Pending messages are flushed so any window still queued for removal is gone before the count
    // is checked.
    GuiTest::pump (50);
    processor->releaseResources();

    EXPECT_TRUE (allFinite.load());
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
}
