/*
 * Tests the plug-in editor's controls against a live, prepared processor, driving them with mouse
 * and key events sent through a test window's peer. Instance owns and prepares the processor and
 * feeds it audio blocks. HostView owns the editor as a child, so the editor can be deleted while
 * the window stays up. The fixture's helpers send presses, drags, double-clicks and typing, then
 * pump the message loop so asynchronous work lands before each check. The singleton ticker, the
 * double-click counter and heldButtonAt are shared state: a drag case fills heldButtonAt and the
 * closing test empties it.
 */
#include "GestureCounter.h"
#include "GuiTestSupport.h"
#include "editor/PluginEditor.h"
#include "toolkit/InlineInputCapsule.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/ThemeColours.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// The editor's faders, knobs and meters with a real processor behind them: input through the window, audio
// through processBlock, host changes from other threads, and closing the view with things still running.
namespace
{
    using Editor = PivraAudioProcessorEditor;

    // prepareToPlay and every test block both use these values, so a block is never larger than
    // the size the processor was prepared for.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Stands in for the host's view: the editor is its child, so the editor can be deleted while the window
    // stays on screen, as a host closes a plug-in's view. A transparent probe over everything counts the
    // window's paints: whatever repaints inside the editor repaints the probe.
    struct HostView final : juce::Component
    {
        // Added after the editor, the probe sits on top of it in the z-order and covers the whole
        // view.
        struct Probe final : juce::Component
        {
            // Because it ignores clicks for itself and its children, mouse events fall through to
            // the editor beneath it.
            Probe() { setInterceptsMouseClicks (false, false); }
            void paint (juce::Graphics&) override { ++paints; }
            int paints = 0;
        };

        // The view takes ownership of the editor through the unique_ptr, so closeEditor can delete
        // it while this component and its window live on.
        explicit HostView (PivraAudioProcessor& processor)
            : editor (dynamic_cast<Editor*> (processor.createEditor()))
        {
            // The view takes the editor's declared dimensions, so a window built around the view
            // matches the editor's size.
            setSize (Editor::editorWidth, Editor::editorHeight);
            addAndMakeVisible (*editor);
        }

        // Called only once the view is in a window; the probe covers the local bounds, so any
        // repaint inside the editor area also repaints the probe.
        void addProbe()
        {
            probe.setBounds (getLocalBounds());
            addAndMakeVisible (probe);
        }

        // Deleting the editor here removes it from the view, leaving the probe, the view and the
        // window in place.
        void closeEditor() { editor.reset(); }

        std::unique_ptr<Editor> editor;
        Probe probe;
    };

    // Owns one processor, prepared at the fixed rate and block size for the whole lifetime of the
    // object.
    struct Instance
    {
        Instance()
        {
            // The rate and buffer details are set before prepareToPlay so that the processor sees
            // them already in place when it prepares.
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        // Pairs with the prepareToPlay in the constructor.
        ~Instance() { processor.releaseResources(); }

        // Dereferences the lookup without a check, so the id must name an existing parameter.
        juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
        // Returns the plain value from the value tree (for example dB or ms), not the 0–1
        // normalised value.
        float value (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }
        // Converts a plain value into the parameter's normalised range before notifying the host;
        // the host-thread test calls this from a thread other than the message thread.
        void set (const char* id, float plain) { parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (plain)); }

        // One block of a constant signal at the level in dB, as the host's audio thread would send it.
        void block (float db)
        {
            // One channel per output channel, blockSize samples each; at -3 dB every sample is
            // about 0.708.
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), juce::Decibels::decibelsToGain (db), blockSize);

            juce::MidiBuffer midi;
            // The MIDI buffer is empty; only the audio matters to these tests.
            processor.processBlock (buffer, midi);
        }

        PivraAudioProcessor processor;
    };

    // The fixture shared by every test; the mouse helpers take the window, and doubleClick also
    // uses the counter held here.
    class PluginEditorControls : public GuiTestCase
    {
    public:
        // Mouse events through the window that leave the real pointer where it is (see the slider's tests).
        static void sendInPlace (GuiTest::TestWindow& window, juce::Point<int> position, juce::ModifierKeys mods)
        {
            // A position with leftButtonModifier is handled as a press or a drag, and one with no
            // modifiers as a release; the framework tells them apart from the button state.
            window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                            juce::Time::currentTimeMillis());
            // Five pump rounds let the editor handle the event, and anything it posts, before the
            // caller checks.
            GuiTest::pump (5);
        }

        // Presses at the start point, drags halfway and then the full distance with the button
        // down, and releases at the end. For dy = -50 the events land at y, y-25 and y-50.
        static void drag (GuiTest::TestWindow& window, juce::Point<int> from, int dy)
        {
            // The pointer is moved onto the control first, so the control is under it when the
            // press arrives.
            window.moveMouse (from);

            for (const auto step : { 0, dy / 2, dy })
                sendInPlace (window, from.translated (0, step), juce::ModifierKeys::leftButtonModifier);

            sendInPlace (window, from.translated (0, dy), {});
        }

        // Each double-click lands beside the one before, so the framework never counts more than two clicks.
        void doubleClick (GuiTest::TestWindow& window, juce::Point<int> position)
        {
            // doubleClicks % 5 cycles 0 to 4, so successive calls shift x by -8, -4, 0, 4 and 8
            // pixels and then repeat.
            const auto p = position.translated (-8 + 4 * (doubleClicks++ % 5), 0);
            const auto timeout = juce::MouseEvent::getDoubleClickTimeout();
            // A ten-second timeout makes the two clicks count as a double-click however slowly the
            // machine runs; the old value is put back right after.
            juce::MouseEvent::setDoubleClickTimeout (10000);
            window.click (p);
            window.click (p);
            juce::MouseEvent::setDoubleClickTimeout (timeout);
            // Gives the editor time to open its inline entry before the caller looks for it.
            GuiTest::pump (30);
        }

        static void type (GuiTest::TestWindow& window, const juce::String& text)
        {
            // Each character goes to the peer as its own key press with no modifiers, using the
            // character as the key code.
            for (auto c : text)
                window.peer().handleKeyPress (juce::KeyPress ((int) c, {}, c));

            GuiTest::pump (10);
        }

        // Yields nullptr when the slider has no inline capsule open, or when its inline component
        // is not a capsule.
        static InlineInputCapsule* capsuleOf (const InteractiveSlider& slider)
        {
            return dynamic_cast<InlineInputCapsule*> (slider.getInlineCapsule());
        }

        // Dark means exactly zero in every segment of both channels; any lit segment, however
        // faint, fails the check.
        static bool metersDark (const SegmentMeterBar& meter)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < SegmentMeterBar::numSegments; ++i)
                    if (meter.getSegmentLevel (c, i) != 0.0f)
                        return false;

            return true;
        }

        // The screen centre is shifted into the top-level component's coordinates, which are the
        // window coordinates the click and move helpers take.
        static juce::Point<int> centreOf (const juce::Component& c) { return c.getScreenBounds().getCentre() - c.getTopLevelComponent()->getScreenPosition(); }

        // One ticker is shared by every editor in the process; the tests call tickClients
        // themselves so that meters advance at known points.
        QelUiTicker& ticker = QelUiTicker::getInstance();
        // Counts the calls to doubleClick over the life of the fixture, which picks each call's x
        // offset.
        int doubleClicks = 0;
        // Where a case left the left button down.
        std::optional<juce::Point<int>> heldButtonAt;
    };
}

// Builds the editor without a window and checks its layout, parenting, captions, ticker
// registration and keyboard focus.
TEST_F (PluginEditorControls, ControlsSitAtTheirPlacesWithTheirLooks)
{
    Instance instance;
    HostView view (instance.processor);
    auto& e = *view.editor;

    // Bounds are relative to each control's parent: the two filter knobs' bounds are inside the
    // settings panel, and the rest are inside the editor.
    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] {
        { &e.inGainSlider, { 41, 96, 72, 336 } },    { &e.clampCeilSlider, { 137, 96, 40, 336 } },
        { &e.outGainSlider, { 201, 96, 72, 336 } },  { &e.releaseKnob, { 312, 128, 96, 96 } },
        { &e.inputHpfKnob, { 40, 148, 64, 64 } },    { &e.inputLpfKnob, { 120, 148, 64, 64 } },
        { &e.gainReductionMeter, { 616, 128, 48, 272 } }, { &e.levelMeter, { 696, 128, 48, 272 } } };

    for (const auto& [component, bounds] : placed)
        EXPECT_EQ (component->getBounds(), bounds);

    EXPECT_EQ (e.inputHpfKnob.getParentComponent(), &e.settingsPanel);
    EXPECT_EQ (e.inputLpfKnob.getParentComponent(), &e.settingsPanel);
    // The filter knobs carry their parameter id as a component property called filterParam.
    EXPECT_EQ (e.inputHpfKnob.getProperties()["filterParam"].toString(), "inputHpf");
    EXPECT_EQ (e.inputLpfKnob.getProperties()["filterParam"].toString(), "inputLpf");

    // The faders show their values in the captions; the knobs paint theirs.
    EXPECT_FALSE (e.inGainSlider.drawValueText);
    EXPECT_TRUE (e.releaseKnob.drawValueText);
    EXPECT_EQ (e.inGainSlider.getLabelCaption(), "IN");
    EXPECT_EQ (e.clampCeilSlider.getLabelCaption(), "CLAMP");
    EXPECT_EQ (e.outGainSlider.getLabelCaption(), "OUT");
    // The meters are on the ticker as soon as the editor exists, with no window needed.
    EXPECT_TRUE (ticker.isRegistered (&e.levelMeter));
    EXPECT_TRUE (ticker.isRegistered (&e.gainReductionMeter));

    // Nothing but the editor takes the keys.
    for (auto* slider : { &e.inGainSlider, &e.clampCeilSlider, &e.outGainSlider, &e.releaseKnob, &e.inputHpfKnob, &e.inputLpfKnob })
        EXPECT_FALSE (slider->getWantsKeyboardFocus());
}

// The parameters are set before the view exists, so the editor must pick them up while it is being
// built.
TEST_F (PluginEditorControls, ControlsOpenOnTheParametersAndTheValueTextsFollowGrit)
{
    Instance instance;
    instance.set (ParameterIds::inGainDb, 6.0f);
    instance.set (ParameterIds::clampCeilDb, -3.0f);
    instance.set (ParameterIds::releaseMs, 800.0f);
    instance.set (ParameterIds::grit, 1.0f);
    HostView view (instance.processor);
    auto& e = *view.editor;

    EXPECT_NEAR (e.inGainSlider.getValue(), 6.0, 0.01);
    EXPECT_NEAR (e.clampCeilSlider.getValue(), -3.0, 0.01);
    EXPECT_NEAR (e.releaseKnob.getValue(), 800.0, 0.5);
    // With grit at 1, the captions on IN and OUT are white and the one on CLAMP is pink; at grit 0
    // they change to dark grey and near black.
    EXPECT_EQ (e.inGainSlider.findColour (juce::Slider::textBoxTextColourId), ThemeColours::white);
    EXPECT_EQ (e.outGainSlider.findColour (juce::Slider::textBoxTextColourId), ThemeColours::white);
    EXPECT_EQ (e.clampCeilSlider.findColour (juce::Slider::textBoxTextColourId), ThemeColours::accentPink);

    instance.set (ParameterIds::grit, 0.0f);
    // The colours are only checked once the background's grit target has reached 0, because the
    // editor needs a message round to react to the change.
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return e.gritBackground->getGritTarget() == 0.0f; }));
    EXPECT_EQ (e.inGainSlider.findColour (juce::Slider::textBoxTextColourId), ThemeColours::darkGrey);
    EXPECT_EQ (e.clampCeilSlider.findColour (juce::Slider::textBoxTextColourId), ThemeColours::nearBlack);
    // The result is not checked; this lets the background fade end before the editor is destroyed.
    GuiTest::pumpUntil ([&] { return ! e.gritBackground->isFading(); });
}

TEST_F (PluginEditorControls, DragOnInMovesTheInputInOneGesture)
{
    Instance instance;
    HostView view (instance.processor);
    GuiTest::TestWindow window (view);
    auto& e = *view.editor;
    // Counts the gesture starts, ends and value changes that the in-gain parameter reports while
    // the counter exists.
    GestureCounter gestures (instance.parameter (ParameterIds::inGainDb));

    // 50 pixels up is a tenth of the drag distance: from 0 dB, a tenth of the 60 dB range.
    drag (window, centreOf (e.inGainSlider), -50);

    // The 0.2 dB tolerance covers a drag that lands a pixel off.
    EXPECT_NEAR (instance.value (ParameterIds::inGainDb), 6.0f, 0.2f);
    EXPECT_EQ (gestures.starts.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);
    EXPECT_GT (gestures.changes.load(), 0);
    // A drag on IN must not touch OUT.
    EXPECT_FLOAT_EQ (instance.value (ParameterIds::outGainDb), 0.0f);
    // Moves the pointer out of the window, so no hover state is left when the test ends.
    window.leave();
}

// Alt+click puts each of the six back to its parameter's default in one gesture.
TEST_F (PluginEditorControls, AltClickReturnsEachControlToItsDefault)
{
    Instance instance;
    HostView view (instance.processor);
    GuiTest::TestWindow window (view);
    auto& e = *view.editor;
    // The filter knobs are inside the settings panel, so it is opened first to make them
    // clickable.
    window.click (centreOf (e.settingsToggleButton));
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return e.settingsPanel.isVisible(); }));

    const std::pair<InteractiveSlider*, const char*> controls[] {
        { &e.inGainSlider, ParameterIds::inGainDb }, { &e.clampCeilSlider, ParameterIds::clampCeilDb },
        { &e.outGainSlider, ParameterIds::outGainDb }, { &e.releaseKnob, ParameterIds::releaseMs },
        { &e.inputHpfKnob, ParameterIds::inputHpf }, { &e.inputLpfKnob, ParameterIds::inputLpf } };

    for (const auto& [slider, id] : controls)
    {
        SCOPED_TRACE (id);
        auto& p = instance.parameter (id);
        // Moves the normalised value to the side away from the default: 0.2 when the default is
        // above half, otherwise 0.8. A default of 0.5, for example, becomes 0.8.
        p.setValueNotifyingHost (p.getDefaultValue() > 0.5f ? 0.2f : 0.8f);
        // Lets the control follow the parameter before the click, so the reset is a real change.
        GuiTest::pump (20);
        ASSERT_NE (p.getValue(), p.getDefaultValue());
        GestureCounter gestures (p);

        const auto at = centreOf (*slider);
        window.moveMouse (at);
        // Alt is put in the global modifier state before the press and again before the release,
        // and cleared afterwards so that later cases and tests see no Alt.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        window.press (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
        window.release (at);
        juce::ModifierKeys::currentModifiers = {};

        // The comparison uses normalised values, so one tolerance works for dB, ms and Hz
        // parameters alike.
        EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1.0e-4f);
        EXPECT_EQ (gestures.starts.load(), 1);
        EXPECT_EQ (gestures.ends.load(), 1);
    }

    window.leave();
    GuiTest::pump (50);
}

TEST_F (PluginEditorControls, TypedValueInTheCapsuleSetsTheParameterOnce)
{
    Instance instance;
    HostView view (instance.processor);
    GuiTest::TestWindow window (view);
    auto& e = *view.editor;
    GestureCounter gestures (instance.parameter (ParameterIds::outGainDb));

    // A double-click on a fader opens its inline capsule, which is checked for just below.
    doubleClick (window, centreOf (e.outGainSlider));
    auto* capsule = capsuleOf (e.outGainSlider);
    ASSERT_NE (capsule, nullptr);
    // The capsule is a child of the editor, not of the fader, so it can sit above other editor
    // children.
    EXPECT_EQ (capsule->getParentComponent(), &e);
    gestures.reset(); // the double-click's own presses are gestures of their own
    // The text goes into the capsule but is not committed until Return is pressed below.
    type (window, "-7.5");

    // Whatever re-stacks the editor keeps the capsule over the controls and the veil.
    instance.set (ParameterIds::bypassOn, 1.0f);
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return e.bypassDimShown; }));
    // A higher child index is higher in the z-order, so the capsule is drawn and hit-tested above
    // the veil, the fader and its label.
    EXPECT_GT (e.getIndexOfChildComponent (capsule), e.getIndexOfChildComponent (&e.bypassDimOverlay));
    EXPECT_GT (e.getIndexOfChildComponent (capsule), e.getIndexOfChildComponent (&e.outGainSlider));
    EXPECT_GT (e.getIndexOfChildComponent (capsule), e.getIndexOfChildComponent (&e.outLabel));
    instance.set (ParameterIds::bypassOn, 0.0f);
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return ! e.bypassDimOverlay.isVisible(); }));
    // The snapshot is taken after the veil has gone, showing the capsule open over the plain
    // editor.
    GuiTest::saveSnapshot (view, "editor-capsule-open");

    // Return commits the typed value; the capsule then closes and is deleted.
    window.peer().handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return capsuleOf (e.outGainSlider) == nullptr; }));
    GuiTest::pump (50);

    EXPECT_NEAR (instance.value (ParameterIds::outGainDb), -7.5f, 0.01f);
    // The commit is a single gesture, counted from the reset that followed the double-click.
    EXPECT_EQ (gestures.starts.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);
    EXPECT_FALSE (e.outGainSlider.isInlineEditActive());
    window.leave();
    // Waits up to 3000 ms for the caption to read OUT again and the fader's timer to stop; the
    // result is not checked.
    GuiTest::pumpUntil ([&] { return e.outLabel.getText() == "OUT" && ! e.outGainSlider.isTimerRunning(); }, 3000);
}

// The ends of the filters' live spans typed into their knobs stay live, and "off" turns them off.
TEST_F (PluginEditorControls, FilterKnobsTakeTheEndsOfTheirSpanAsTyped)
{
    Instance instance;
    HostView view (instance.processor);
    GuiTest::TestWindow window (view);
    auto& e = *view.editor;
    window.click (centreOf (e.settingsToggleButton));
    // The wait also covers the panel's fade, so the knobs are fully shown before they are
    // double-clicked.
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return e.settingsPanel.isVisible() && ! e.panelAnimator.isAnimating (&e.settingsPanel); }));

    // One row per entry: the knob, its parameter, the text typed, the plain value expected to be
    // stored, and the text the knob should then show.
    struct Typed { InteractiveSlider* knob; const char* id; const char* text; float plain; const char* shown; };

    // The rows run in order on the same knobs. The high-pass stores "off" as 0 and the low-pass
    // stores it as 20001, yet both show OFF; 10 and 20000 are stored as typed.
    const Typed rows[] = {
        { &e.inputHpfKnob, ParameterIds::inputHpf, "10", 10.0f, "10" },
        { &e.inputHpfKnob, ParameterIds::inputHpf, "off", 0.0f, "OFF" },
        { &e.inputHpfKnob, ParameterIds::inputHpf, "20000", 20000.0f, "20000" },
        { &e.inputLpfKnob, ParameterIds::inputLpf, "20000", 20000.0f, "20000" },
        { &e.inputLpfKnob, ParameterIds::inputLpf, "off", 20001.0f, "OFF" },
        { &e.inputLpfKnob, ParameterIds::inputLpf, "10", 10.0f, "10" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " \"" + row.text + "\"");
        doubleClick (window, centreOf (*row.knob));
        ASSERT_TRUE (row.knob->isInlineEditActive());
        type (window, row.text);
        window.peer().handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (GuiTest::pumpUntil ([&] { return ! row.knob->isInlineEditActive(); }));
        GuiTest::pump (20);

        // The check is exact, because a typed span end must be stored without rounding.
        EXPECT_EQ (instance.value (row.id), row.plain);
        // The shown text comes from the knob's own value-to-text conversion of its current value.
        EXPECT_EQ (row.knob->getTextFromValue (row.knob->getValue()), juce::String (row.shown));
    }

    window.leave();
    GuiTest::pump (50);
}

TEST_F (PluginEditorControls, MetersFollowTheAudioAndTheEditorRestsWhenTheHostStops)
{
    Instance instance;
    // Enough drive into the clamp for the reduction meter to move as well.
    instance.set (ParameterIds::inGainDb, 18.0f);
    instance.set (ParameterIds::clampCeilDb, -12.0f);
    HostView view (instance.processor);
    GuiTest::TestWindow window (view);
    // The probe goes in after the window exists, so it counts every paint from here on.
    view.addProbe();
    // The pointer is moved out before the audio starts.
    window.leave();
    auto& e = *view.editor;

    // Each of the 20 blocks is followed by a tick, so the meters read the processor's latest
    // peaks.
    for (int i = 0; i < 20; ++i)
    {
        instance.block (-3.0f);
        ticker.tickClients();
    }

    // Lets the repaints that the ticks caused reach the window.
    GuiTest::pump (30);
    // The clamp holds the output near -12 dB: the level meter lit up to there on both channels, the top
    // dark; the reduction meter lit from the top.
    ASSERT_NEAR (instance.processor.outputPeakDb[0].load(), -12.0f, 0.5f);

    for (int channel = 0; channel < 2; ++channel)
    {
        // Segments 0 and 9 are fully lit and the top segment is under 0.1; segment 0 of the
        // reduction meter is fully lit.
        EXPECT_EQ (e.levelMeter.getSegmentLevel (channel, 0), 1.0f);
        EXPECT_EQ (e.levelMeter.getSegmentLevel (channel, 9), 1.0f);
        EXPECT_LT (e.levelMeter.getSegmentLevel (channel, SegmentMeterBar::numSegments - 1), 0.1f);
        EXPECT_EQ (e.gainReductionMeter.getSegmentLevel (channel, 0), 1.0f);
    }

    // A count above zero shows that meter repaints reach the window.
    EXPECT_GT (view.probe.paints, 0);
    GuiTest::saveSnapshot (view, "editor-meters-lit");

    // The host stops: the meters fall to rest, and from then on nothing in the window repaints.
    ASSERT_TRUE (GuiTest::pumpUntil ([&]
    {
        ticker.tickClients();
        return metersDark (e.levelMeter) && metersDark (e.gainReductionMeter);
    }, 5000));

    // Waits until the paint count stops changing, so that leftover repaints are not counted as new
    // ones.
    GuiTest::pumpUntilQuiet ([&] { return view.probe.paints; });
    view.probe.paints = 0;

    // Thirty more ticks with pumping between them: meters that are at rest must not ask for any
    // paint.
    for (int i = 0; i < 30; ++i)
    {
        ticker.tickClients();
        GuiTest::pump (5);
    }

    EXPECT_EQ (view.probe.paints, 0);
}

// Host-side changes arrive on a thread of the host's; the editor shows them once the message thread has run.
TEST_F (PluginEditorControls, HostChangesFromAnotherThreadReachTheEditor)
{
    // Each case gives a name, a change to make on another thread, and a test of whether the editor
    // shows that change.
    struct Case
    {
        const char* what;
        std::function<void (Instance&)> change;
        std::function<bool (Editor&)> shown;
    };

    // The state is captured from another instance in its own scope, so that processor is gone
    // before the cases run. It holds slot B, a preset path in slot 1, bypass on, grit at 1 and
    // in-gain at -12 dB.
    juce::MemoryBlock restored;
    {
        Instance other;
        other.processor.switchToSlotB();
        other.processor.setSlotPresetPath (1, "Factory/Drum Bus");
        other.set (ParameterIds::bypassOn, 1.0f);
        other.set (ParameterIds::grit, 1.0f);
        other.set (ParameterIds::inGainDb, -12.0f);
        other.processor.getStateInformation (restored);
    }

    const Case cases[] {
        { "bypass", [] (Instance& i) { i.set (ParameterIds::bypassOn, 1.0f); },
          [] (Editor& e) { return e.bypassDimShown && e.bypassDimOverlay.isVisible(); } },
        { "grit", [] (Instance& i) { i.set (ParameterIds::grit, 1.0f); },
          [] (Editor& e) { return e.gritBackground->getGritTarget() == 1.0f && e.inLabel.findColour (juce::Label::textColourId) == ThemeColours::white; } },
        { "link", [] (Instance& i) { i.set (ParameterIds::clampLinkMode, 1.0f); },
          [] (Editor& e) { return e.clampLinkButton.getButtonText() == "DUAL MONO"; } },
        { "fader", [] (Instance& i) { i.set (ParameterIds::clampCeilDb, -9.0f); },
          [] (Editor& e) { return std::abs (e.clampCeilSlider.getValue() + 9.0) < 0.01; } },
        { "slot switch", [] (Instance& i) { i.processor.switchToSlotB(); },
          [] (Editor& e) { return e.slotBButton.isSelected() && ! e.slotAButton.isSelected(); } },
        { "restored state", [&restored] (Instance& i) { i.processor.setStateInformation (restored.getData(), (int) restored.getSize()); },
          [] (Editor& e)
          {
              // The preset display's text starts with a space before the preset name.
              return e.bypassDimShown && e.gritBackground->getGritTarget() == 1.0f && std::abs (e.inGainSlider.getValue() + 12.0) < 0.01
                     && e.slotBButton.isSelected() && e.presetDisplayButton.getButtonText().startsWith (" Drum Bus");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance instance;
        HostView view (instance.processor);
        // The fresh editor must not already show the change, so passing later proves that the
        // change got through.
        ASSERT_FALSE (c.shown (*view.editor));

        // The thread is joined before the tick, so the change is complete before the message
        // thread looks at it.
        std::thread host ([&] { c.change (instance); });
        host.join();

        // A parameter shows at the interface's next tick, made here; a slot switch or a restore arrives
        // as the processor's change message.
        ticker.tickClients();
        // The wait may take several message rounds, because some changes arrive as posted change
        // messages.
        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return c.shown (*view.editor); }));
        // Gives the fades started by the change time to finish before the editor is destroyed.
        GuiTest::pump (200); // let the fades end
    }
}

// A change message whose state counter has not moved refreshes nothing.
TEST_F (PluginEditorControls, ChangeMessageWithoutANewCounterRefreshesNothing)
{
    Instance instance;
    HostView view (instance.processor);
    auto& e = *view.editor;

    // The slot flag is changed directly; a synchronous change message after this alone leaves slot
    // A selected.
    instance.processor.isStateA = false;
    instance.processor.sendSynchronousChangeMessage();
    EXPECT_TRUE (e.slotAButton.isSelected());

    // After this call, the same flag does reach the buttons once the message loop runs.
    instance.processor.requestChangeNotification();
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return e.slotBButton.isSelected(); }));
    // Slot A is restored before the processor is torn down.
    instance.processor.isStateA = true;
}

TEST_F (PluginEditorControls, TwoInstancesEditorsStayApart)
{
    // Two processors, each with its own editor and its own window at a separate screen position,
    // sharing only the ticker.
    Instance first, second;
    HostView firstView (first.processor), secondView (second.processor);
    GuiTest::TestWindow firstWindow (firstView, { 20, 20 });
    GuiTest::TestWindow secondWindow (secondView, { 420, 300 });

    // The drag on the first editor raises its in-gain to above 3 dB, while the second stays at 0
    // in both its parameter and its fader.
    drag (firstWindow, centreOf (firstView.editor->inGainSlider), -50);
    EXPECT_GT (first.value (ParameterIds::inGainDb), 3.0f);
    EXPECT_FLOAT_EQ (second.value (ParameterIds::inGainDb), 0.0f);
    EXPECT_EQ (secondView.editor->inGainSlider.getValue(), 0.0);

    // Bypass is set on the second instance only; after the veil shows there, the first editor must
    // still show none.
    second.set (ParameterIds::bypassOn, 1.0f);
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return secondView.editor->bypassDimShown; }));
    GuiTest::pump (50);
    EXPECT_FALSE (firstView.editor->bypassDimShown);
    EXPECT_FALSE (firstView.editor->bypassDimOverlay.isVisible());
    EXPECT_LT (first.value (ParameterIds::bypassOn), 0.5f);

    // Both meters tick on the one ticker, each from its own processor.
    for (int i = 0; i < 10; ++i)
    {
        first.block (-3.0f);
        ticker.tickClients();
    }

    // Segment 10 is lit on the first editor's meter, while the second meter, which had no audio,
    // stays dark.
    EXPECT_GT (firstView.editor->levelMeter.getSegmentLevel (0, 10), 0.5f);
    EXPECT_TRUE (metersDark (secondView.editor->levelMeter));
    firstWindow.leave();
    GuiTest::pump (200);
}

// The view closes with something still open or running: nothing typed is applied, every gesture the editor
// began is ended once (a host in touch mode stops writing), nothing is left on the ticker, and nothing
// touches the freed editor.
TEST_F (PluginEditorControls, ClosingWithThingsOpenLeavesNothingBehind)
{
    // Each case names a state and a function that puts the editor into it before the view closes.
    struct Case
    {
        const char* what;
        std::function<void (PluginEditorControls&, GuiTest::TestWindow&, Editor&, Instance&)> open;
    };

    // The button stays down: the view closes in the middle of the drag.
    const auto dragInProgress = [] (InteractiveSlider Editor::* slider, bool inSettingsPanel)
    {
        // The returned case keeps the member pointer and the panel flag, so one factory serves all
        // six controls.
        return [slider, inSettingsPanel] (PluginEditorControls& t, GuiTest::TestWindow& w, Editor& e, Instance&)
        {
            if (inSettingsPanel)
            {
                w.click (centreOf (e.settingsToggleButton));
                // The wait for full alpha makes sure the panel is fully shown, so the press lands
                // on the knob.
                ASSERT_TRUE (GuiTest::pumpUntil ([&] { return e.settingsPanel.isVisible() && e.settingsPanel.getAlpha() >= 1.0f; }));
            }

            const auto from = centreOf (e.*slider);
            w.moveMouse (from);

            // A press and two drag steps with no release, so the button is still down when the
            // view closes.
            for (const auto dy : { 0, -10, -20 })
                sendInPlace (w, from.translated (0, dy), juce::ModifierKeys::leftButtonModifier);

            // The position is kept so that the loop can release the button after closing, once the
            // editor is gone.
            t.heldButtonAt = from.translated (0, -20);
            ASSERT_TRUE ((e.*slider).isMouseButtonDown());
        };
    };

    const Case cases[] {
        { "a drag in progress on IN", dragInProgress (&Editor::inGainSlider, false) },
        { "a drag in progress on CLAMP", dragInProgress (&Editor::clampCeilSlider, false) },
        { "a drag in progress on OUT", dragInProgress (&Editor::outGainSlider, false) },
        { "a drag in progress on the release", dragInProgress (&Editor::releaseKnob, false) },
        { "a drag in progress on the high-pass", dragInProgress (&Editor::inputHpfKnob, true) },
        { "a drag in progress on the low-pass", dragInProgress (&Editor::inputLpfKnob, true) },
        { "capsule with typed text", [] (PluginEditorControls& t, GuiTest::TestWindow& w, Editor& e, Instance&)
          {
              // The capsule is opened and given text that is never committed.
              t.doubleClick (w, centreOf (e.inGainSlider));
              ASSERT_NE (capsuleOf (e.inGainSlider), nullptr);
              type (w, "12");
          } },
        { "knob entry with typed text", [] (PluginEditorControls& t, GuiTest::TestWindow& w, Editor& e, Instance&)
          {
              // The release knob's inline entry gets "900", which is also never committed.
              t.doubleClick (w, centreOf (e.releaseKnob));
              ASSERT_TRUE (e.releaseKnob.isInlineEditActive());
              type (w, "900");
          } },
        { "panel mid-fade", [] (PluginEditorControls&, GuiTest::TestWindow&, Editor& e, Instance&)
          {
              // The panel is made visible at zero alpha so that the fade starts from nothing.
              e.settingsPanel.setAlpha (0.0f);
              e.settingsPanel.setVisible (true);
              // The framework's animator runs on wall time: a fade far longer than the test keeps it mid-way
              // however slowly the machine runs.
              e.panelAnimator.fadeIn (&e.settingsPanel, 600000);
              GuiTest::pump (30);
              ASSERT_TRUE (e.panelAnimator.isAnimating (&e.settingsPanel));
          } },
        { "character flash", [] (PluginEditorControls&, GuiTest::TestWindow& w, Editor& e, Instance&)
          {
              // The click shows the sixth character flash, which is the one the wait checks.
              w.click (centreOf (e.fxButton));
              ASSERT_TRUE (GuiTest::pumpUntil ([&] { return e.characterFlashes[5].isVisible(); }));
          } },
        { "grit cross-fade and veil fade", [] (PluginEditorControls&, GuiTest::TestWindow&, Editor& e, Instance& i)
          {
              // Grit and bypass changes together start the background cross-fade and the veil's
              // timer.
              i.set (ParameterIds::grit, 1.0f);
              i.set (ParameterIds::bypassOn, 1.0f);
              ASSERT_TRUE (GuiTest::pumpUntil ([&] { return e.gritBackground->isFading(); }));
              ASSERT_TRUE (e.bypassDimOverlay.isTimerRunning());
          } },
        { "info panel", [] (PluginEditorControls&, GuiTest::TestWindow& w, Editor& e, Instance&)
          {
              w.click (centreOf (e.infoPanelToggle));
              ASSERT_TRUE (GuiTest::pumpUntil ([&] { return e.infoPanel.isVisible(); }));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance instance;
        HostView view (instance.processor);
        GuiTest::TestWindow window (view);
        // One counter per control's parameter, all made before the case runs, so every gesture the
        // case begins is counted.
        std::vector<std::unique_ptr<GestureCounter>> gestures;

        for (const auto* id : { ParameterIds::inGainDb, ParameterIds::clampCeilDb, ParameterIds::outGainDb,
                                ParameterIds::releaseMs, ParameterIds::inputHpf, ParameterIds::inputLpf })
            gestures.push_back (std::make_unique<GestureCounter> (instance.parameter (id)));

        c.open (*this, window, *view.editor, instance);
        // Only the drag cases fill heldButtonAt, so it tells a drag case from the rest.
        const auto dragging = heldButtonAt.has_value();

        // The editor is deleted while the window and the view stay; the pump then runs any
        // callbacks that are still queued.
        view.closeEditor();
        GuiTest::pump (300);

        int begun = 0;

        for (const auto& counter : gestures)
        {
            // Each parameter must see as many ends as starts, and the message names any parameter
            // that does not.
            EXPECT_EQ (counter->starts.load(), counter->ends.load()) << counter->parameter.getName (32).toStdString();
            begun += counter->starts.load();
        }

        if (dragging)
        {
            // A drag begins exactly one gesture over all six parameters; std::exchange then
            // empties heldButtonAt for the next case as the button is released.
            EXPECT_EQ (begun, 1);
            sendInPlace (window, *std::exchange (heldButtonAt, std::nullopt), {});
        }
        else
        {
            // The text typed into the capsule and the knob entry ("12" and "900") must not have
            // been applied to in-gain or release.
            EXPECT_FLOAT_EQ (instance.value (ParameterIds::inGainDb), 0.0f);
            EXPECT_NEAR (instance.value (ParameterIds::releaseMs), 150.0f, 0.01f);
        }

        // Neither meter may remain registered once its editor has been deleted.
        EXPECT_EQ (ticker.getNumClients(), 0);
        EXPECT_EQ (view.getNumChildComponents(), 0); // no capsule or edit label outlives the editor
        window.leave();
    }
}
