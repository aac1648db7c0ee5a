/*
 * Tests InteractiveSlider as the plugin editor uses it. A Rig attaches a vertical fader with a
 * caption label, plus two knobs that paint their values, to a PivraAudioProcessor's parameters.
 * The text tests call getTextFromValue and getValueFromText on bare sliders, with the
 * "filterParam" property selecting the high-pass or low-pass OFF rules. The timing tests drive the
 * label cross-fade and the painted-value fade by advancing a ManualClock and calling timerCallback
 * by hand, so each state is checked at exact millisecond boundaries. The rest open the inline
 * capsule or edit label by double-click, type through the window's peer and count host gestures
 * with GestureCounter.
 */
#include "GestureCounter.h"
#include "GuiTestSupport.h"
#include "plugin/ParameterIds.h"
#include "plugin/PluginProcessor.h"
#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/InlineInputCapsule.h"
#include "toolkit/InteractiveSlider.h"
#include "toolkit/PivraLookAndFeel.h"

#include <EmbeddedResources.h>

#include <clocale>
#include <cmath>
#include <memory>

namespace
{
    // The sliders as the editor builds them: the IN fader with its caption label, the release knob and the
    // high-pass knob painting their own values, each attached to the processor's parameter.
    struct Rig final : juce::Component
    {
        explicit Rig (PivraAudioProcessor& p) : processor (p)
        {
            fader.setSliderStyle (juce::Slider::LinearVertical);
            fader.setSliderSnapsToMousePosition (false);
            fader.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF1C1C1C));
            fader.valueFontHeight = 18.0f;
            // The fader paints no value itself. Its value appears in inLabel, which setValueLabel
            // hands it below.
            fader.drawValueText = false;
            fader.setWantsKeyboardFocus (false);
            addAndMakeVisible (fader);

            releaseKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            releaseKnob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF2D2D2D));
            releaseKnob.setValueFont (EmbeddedTypefaces::getJostFamilyName(), juce::Font::bold);
            releaseKnob.valueFontHeight = 21.0f;
            releaseKnob.setWantsKeyboardFocus (false);
            addAndMakeVisible (releaseKnob);

            hpfKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            hpfKnob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF1C1C1C));
            hpfKnob.displayAsInteger = true;
            hpfKnob.valueDecimals = 0;
            hpfKnob.setValueFont (EmbeddedTypefaces::getMontserratFamilyName(), juce::Font::plain);
            hpfKnob.valueFontHeight = 16.0f;
            hpfKnob.setWantsKeyboardFocus (false);
            // This selects the high-pass text rules, under which low values read and parse as OFF
            // (see the first two tests).
            hpfKnob.getProperties().set ("filterParam", "inputHpf");
            addAndMakeVisible (hpfKnob);

            // Each attachment gives its slider the parameter's range and current value, so the
            // fader starts at 0.
            attachments.push_back (std::make_unique<juce::SliderParameterAttachment> (parameter (ParameterIds::inGainDb), fader));
            attachments.push_back (std::make_unique<juce::SliderParameterAttachment> (parameter (ParameterIds::releaseMs), releaseKnob));
            attachments.push_back (std::make_unique<juce::SliderParameterAttachment> (parameter (ParameterIds::inputHpf), hpfKnob));

            inLabel.setJustificationType (juce::Justification::centred);
            inLabel.setFont (makeJostFont (26.0f));
            inLabel.setColour (juce::Label::textColourId, juce::Colour (0xFF2D2D2D));
            // The label overlaps the fader's lower end (the fader reaches y 432), so it must let
            // presses through to the fader.
            inLabel.setInterceptsMouseClicks (false, false);
            inLabel.setText ("IN", juce::dontSendNotification);
            addAndMakeVisible (inLabel);
            fader.setValueLabel (&inLabel);

            // `elsewhere` can take focus, which gives tests a place to click or move focus away
            // from an open editor.
            elsewhere.setWantsKeyboardFocus (true);
            addAndMakeVisible (elsewhere);

            setSize (400, 460);
            fader.setBounds (41, 96, 72, 336);
            inLabel.setBounds (32, 412, 96, 32);
            releaseKnob.setBounds (160, 40, 96, 96);
            hpfKnob.setBounds (280, 40, 64, 64);
            elsewhere.setBounds (200, 300, 100, 100);
        }

        ~Rig() override
        {
            // The attachments are cleared before the editors are dismissed, so anything dismissing
            // does to a slider's value reaches no parameter.
            attachments.clear();

            for (auto* slider : { &fader, &releaseKnob, &hpfKnob })
                slider->dismissInlineEditor();
        }

        // This dereferences what getParameter returns, so `id` must be one of the processor's
        // parameter ids.
        juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

        // Null while no capsule is open, and again once a closed capsule has removed itself.
        InlineInputCapsule* capsule() const { return dynamic_cast<InlineInputCapsule*> (fader.getInlineCapsule()); }

        PivraAudioProcessor& processor;
        InteractiveSlider fader, releaseKnob, hpfKnob;
        juce::Label inLabel;
        juce::Component elsewhere;
        std::vector<std::unique_ptr<juce::SliderParameterAttachment>> attachments;
    };

    class InteractiveSliderTests : public GuiTestCase
    {
    protected:
        // Moves the clock, then lets the slider take one timer step.
        static void step (GuiTest::ManualClock& clock, InteractiveSlider& slider, juce::uint32 ms)
        {
            clock.advance (ms);
            // The slider's timer callback is called directly instead of waiting for the real
            // timer, so each state change happens at a chosen clock time.
            slider.timerCallback();
        }

        static void type (GuiTest::TestWindow& window, const juce::String& text)
        {
            for (auto c : text)
                window.peer().handleKeyPress (juce::KeyPress ((int) c, {}, c));

            GuiTest::pump (10);
        }

        static void key (GuiTest::TestWindow& window, int keyCode)
        {
            window.peer().handleKeyPress (juce::KeyPress (keyCode));
            GuiTest::pump (30);
        }

        // A mouse event through the window that leaves the real pointer where it is: moving the pointer while
        // a synthetic button is down makes the X server report the move without the button, a release.
        static void sendInPlace (GuiTest::TestWindow& window, juce::Point<int> position, juce::ModifierKeys mods)
        {
            window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                            juce::Time::currentTimeMillis());
            GuiTest::pump (5);
        }

        // Each double-click lands a little beside the one before, so the framework never counts four clicks.
        void doubleClick (GuiTest::TestWindow& window, juce::Point<int> position)
        {
            const int offsets[] { -20, -10, 0, 10, 20 };
            // The counter lives across a whole test, so successive double-clicks fall 10 pixels
            // apart: the first at -20, the next at -10, and so on, wrapping after five.
            const auto p = position.translated (offsets[doubleClicks++ % 5], 0);
            // A loaded machine may take longer than a hand between the two clicks.
            const auto timeout = juce::MouseEvent::getDoubleClickTimeout();
            juce::MouseEvent::setDoubleClickTimeout (10000);
            window.click (p);
            window.click (p);
            // The saved timeout is restored so later clicks and tests get the framework's own
            // value.
            juce::MouseEvent::setDoubleClickTimeout (timeout);
            GuiTest::pump (30);
        }

        // The framework reads the keyboard's modifiers from its global state, not from the mouse event.
        struct HeldKeys
        {
            explicit HeldKeys (int flags) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withFlags (flags); }
            // This clears every modifier rather than restoring the earlier ones.
            ~HeldKeys() { juce::ModifierKeys::currentModifiers = {}; }
        };

        int doubleClicks = 0;

        static juce::Point<int> faderCentre (const Rig& rig) { return rig.fader.getBounds().getCentre(); }

        // As a fixture member, the clock exists before each test's sliders and outlives them.
        GuiTest::ManualClock clock;
    };

    struct TextCase
    {
        const char* filter;
        bool asInteger;
        double value;
        const char* expected;
    };
}

TEST_F (InteractiveSliderTests, ValueTextsRoundAndReadOffAtTheFilterEnds)
{
    // Plain values get two decimals. A negative value that rounds to zero prints without a sign
    // (-0.004 gives "0.00"), and halves round away from zero (-2.5 as an integer gives "-3"). For
    // the high-pass, anything below 9.5 reads OFF. For the low-pass, 20000.5 and above read OFF,
    // while 20000.4 rounds to "20000".
    const TextCase cases[] {
        { "", false, 1.234, "1.23" },      { "", false, 0.13, "0.13" },       { "", false, -12.5, "-12.50" },
        { "", false, -0.001, "0.00" },     { "", false, -0.004, "0.00" },     { "", false, -0.006, "-0.01" },
        { "", true, -0.4, "0" },           { "", true, 150.6, "151" },        { "", true, -2.5, "-3" },
        { "inputHpf", true, 0.0, "OFF" },  { "inputHpf", true, 9.4, "OFF" },  { "inputHpf", true, 9.5, "10" },
        { "inputHpf", true, 20000.0, "20000" },
        { "inputLpf", true, 20001.0, "OFF" }, { "inputLpf", true, 20000.5, "OFF" }, { "inputLpf", true, 20000.4, "20000" },
        { "inputLpf", true, 10.0, "10" },
    };

    for (const auto& c : cases)
    {
        InteractiveSlider slider;
        slider.getProperties().set ("filterParam", c.filter);
        slider.displayAsInteger = c.asInteger;
        EXPECT_EQ (slider.getTextFromValue (c.value), c.expected) << c.filter << " " << c.value;
    }
}

TEST_F (InteractiveSliderTests, TypedTextIsReadWholeOrNotAtAll)
{
    struct ParseCase
    {
        const char* filter;
        const char* text;
        double expected;
    };

    // The sliders stand at 5 (gain), 500 (high-pass) and 5000 (low-pass): an unreadable text keeps them there.
    const ParseCase cases[] {
        { "", "", 5.0 },            { "", "   ", 5.0 },         { "", "abc", 5.0 },          { "", "nan", 5.0 },
        { "", "NaN", 5.0 },         { "", "inf", 5.0 },         { "", "-infinity", 5.0 },    { "", "1.5dB", 5.0 },
        { "", "1,5", 5.0 },         { "", "0x10", 5.0 },        { "", "1e400", 5.0 },        { "", "1e", 5.0 },
        { "", "+-2", 5.0 },         { "", "++2", 5.0 },         { "", "+", 5.0 },            { "", "- 2", 5.0 },
        { "", "off", 5.0 },         { "", "\xd9\xa3", 5.0 },    { "", "+2.5", 2.5 },         { "", " 7 ", 7.0 },
        { "", ".5", 0.5 },          { "", "1.234", 1.23 },      { "", "0.125", 0.13 },       { "", "-0.125", -0.13 },
        { "", "1e300", 30.0 },      { "", "-1e300", -30.0 },    { "", "1.7976931348623157e308", 30.0 },
        { "", "-0", 0.0 },          { "", "-0.001", 0.0 },
        { "inputHpf", "off", 0.0 }, { "inputHpf", "OFF", 0.0 }, { "inputHpf", "Off", 0.0 },  { "inputHpf", "5", 0.0 },
        { "inputHpf", "9.99", 0.0 },  { "inputHpf", "10", 10.0 }, { "inputHpf", "150.6", 151.0 },
        { "inputHpf", "1e300", 20000.0 }, { "inputHpf", "-1e300", 0.0 }, { "inputHpf", "1.5dB", 500.0 },
        { "inputLpf", "off", 20001.0 }, { "inputLpf", " oFF ", 20001.0 }, { "inputLpf", "20500", 20001.0 },
        { "inputLpf", "20000", 20000.0 }, { "inputLpf", "150.6", 151.0 }, { "inputLpf", "3", 10.0 },
        { "inputLpf", "1e300", 20001.0 }, { "inputLpf", "nan", 5000.0 },
    };

    // The whole text must be a finite decimal number, with an optional single sign and surrounding
    // spaces. Units, commas, hex, nan, inf or overflow such as 1e400 leave the value unchanged. A
    // readable value is clamped to the range (1e300 gives 30) and snapped to the 0.01 interval
    // (0.125 gives 0.13). High-pass: "off" in any case, or anything below 10, gives 0. Low-pass:
    // "off" or anything above 20000 gives 20001, and 3 is raised to 10.
    for (const auto& c : cases)
    {
        InteractiveSlider slider;
        const juce::String filter (c.filter);
        slider.getProperties().set ("filterParam", filter);

        if (filter.isEmpty())
        {
            slider.setNormalisableRange ({ -30.0, 30.0, 0.01 });
            slider.setValue (5.0, juce::dontSendNotification);
        }
        else
        {
            slider.displayAsInteger = true;
            slider.setNormalisableRange ({ 0.0, 20001.0 });
            slider.setValue (filter == "inputHpf" ? 500.0 : 5000.0, juce::dontSendNotification);
        }

        const auto value = slider.getValueFromText (juce::String::fromUTF8 (c.text));
        EXPECT_EQ (value, c.expected) << c.filter << " \"" << c.text << "\"";
        // No text may come back as negative zero, for example "-0" and "-0.001".
        EXPECT_FALSE (std::signbit (value) && value == 0.0) << c.text;
    }
}

TEST_F (InteractiveSliderTests, TextsIgnoreADecimalCommaLocale)
{
    // The name is copied because the string setlocale returns may be overwritten by the next call.
    const std::string previous = std::setlocale (LC_NUMERIC, nullptr);

    // The first locale the system has installed is used. If none is, the numeric locale stays as
    // it was.
    for (const auto* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8" })
        if (std::setlocale (LC_NUMERIC, name) != nullptr)
            break;

    InteractiveSlider slider;
    slider.setNormalisableRange ({ -30.0, 30.0, 0.01 });
    EXPECT_EQ (slider.getValueFromText ("1.25"), 1.25);
    // The comma text is unreadable even under a comma locale, so the slider's current value, 0,
    // comes back.
    EXPECT_EQ (slider.getValueFromText ("1,25"), 0.0);
    EXPECT_EQ (slider.getTextFromValue (-7.5), "-7.50");
    std::setlocale (LC_NUMERIC, previous.c_str());
}

//==============================================================================
TEST_F (InteractiveSliderTests, LabelCrossFadesThroughAQuickPressAndHoldsAfterTheRelease)
{
    PivraAudioProcessor processor;
    Rig rig (processor);
    GuiTest::TestWindow window (rig);
    auto& slider = rig.fader;
    auto& label = rig.inLabel;

    // A click is a press and a release before any timer step. So when the value has faded in, the
    // slider goes straight to hold rather than shownWhilePressed.
    window.click (faderCentre (rig));
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::captionOut);
    EXPECT_TRUE (slider.isTimerRunning());

    // captionOut lasts 100 ms. Halfway through, the caption is at half alpha. At its end the
    // label's text becomes the value and its alpha 0.
    step (clock, slider, 50);
    EXPECT_NEAR (label.getAlpha(), 0.5f, 0.01f);
    EXPECT_EQ (label.getText(), "IN");
    step (clock, slider, 50);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::valueIn);
    EXPECT_EQ (label.getText(), "0.00");
    EXPECT_EQ (label.getAlpha(), 0.0f);
    // valueIn lasts 50 ms, so 25 ms in, the painted value alpha is 0.5.
    step (clock, slider, 25);
    EXPECT_FLOAT_EQ (slider.getValueAlpha(), 0.5f);
    step (clock, slider, 25);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::hold); // released already: straight to the hold
    // The hold lasts exactly 1500 ms: at 1499 ms it still holds, and at 1500 ms valueOut begins.
    step (clock, slider, 1499);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::hold);
    step (clock, slider, 1);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::valueOut);
    // valueOut lasts 100 ms, with the label and the painted value both at half alpha after 50. It
    // is followed by a 50 ms captionIn, after which the slider is idle with its timer stopped.
    step (clock, slider, 50);
    EXPECT_NEAR (label.getAlpha(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ (slider.getValueAlpha(), 0.5f);
    step (clock, slider, 50);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::captionIn);
    EXPECT_EQ (label.getText(), "IN");
    EXPECT_EQ (slider.getValueAlpha(), 0.0f);
    step (clock, slider, 50);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::idle);
    EXPECT_EQ (label.getAlpha(), 1.0f);
    EXPECT_TRUE (label.isVisible());
    EXPECT_FALSE (slider.isTimerRunning());
}

TEST_F (InteractiveSliderTests, HoldCountsFromTheReleaseAfterLongPresses)
{
    PivraAudioProcessor processor;
    Rig rig (processor);
    GuiTest::TestWindow window (rig);
    auto& slider = rig.fader;

    const auto runToHold = [&]
    {
        // 100 ms for captionOut and then 50 ms for valueIn.
        step (clock, slider, 100);
        step (clock, slider, 50);
    };

    // A long press: shown while pressed, then the whole hold after the release.
    window.moveMouse (faderCentre (rig));
    window.press (faderCentre (rig));
    runToHold();
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::shownWhilePressed);
    // While the button stays down, the state does not time out, even after 3000 ms.
    step (clock, slider, 3000);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::shownWhilePressed);
    window.release (faderCentre (rig));
    // A zero-length step lets the slider see the release, and the 1500 ms hold is counted from
    // there.
    step (clock, slider, 0);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::hold);
    step (clock, slider, 1499);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::hold);

    // A press during the hold keeps the value up; a drag of two seconds from it still gets its hold.
    sendInPlace (window, faderCentre (rig), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::hold);
    // A press during the hold stops the timer while the state stays hold.
    EXPECT_FALSE (slider.isTimerRunning());
    // The 2000 ms held down are longer than a whole hold, yet the hold still starts fresh at the
    // release below.
    clock.advance (2000);
    sendInPlace (window, faderCentre (rig).translated (0, -20), juce::ModifierKeys::leftButtonModifier);
    sendInPlace (window, faderCentre (rig).translated (0, -20), {});
    // The label follows the dragged value, which moved off 0.
    EXPECT_EQ (rig.inLabel.getText(), slider.getTextFromValue (slider.getValue()));
    EXPECT_NE (rig.inLabel.getText(), "0.00");
    step (clock, slider, 0);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::hold);
    step (clock, slider, 1499);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::hold);
    step (clock, slider, 1);
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::valueOut);

    // A press during the fade-out starts over from the caption.
    step (clock, slider, 50);
    window.press (faderCentre (rig).translated (0, 40));
    // The press jumps back to captionOut with the caption at full alpha.
    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::captionOut);
    EXPECT_EQ (rig.inLabel.getText(), "IN");
    EXPECT_EQ (rig.inLabel.getAlpha(), 1.0f);
    window.release (faderCentre (rig).translated (0, 40));

    // This is bounded at 200 steps of 16 ms (3.2 s), enough for the whole cycle including the 1500
    // ms hold. It ends as soon as the timer stops.
    for (int i = 0; i < 200 && slider.isTimerRunning(); ++i)
        step (clock, slider, 16);

    EXPECT_EQ (slider.getLabelFadeState(), InteractiveSlider::idle);
    EXPECT_EQ (rig.inLabel.getText(), "IN");
    EXPECT_EQ (rig.inLabel.getAlpha(), 1.0f);
}

TEST_F (InteractiveSliderTests, PaintedValueHoldsThenFadesAndTheTimerStops)
{
    PivraAudioProcessor processor;
    Rig rig (processor);
    GuiTest::TestWindow window (rig);
    auto& knob = rig.releaseKnob;
    const auto centre = knob.getBounds().getCentre();
    const auto textColour = knob.findColour (juce::Slider::textBoxTextColourId);

    // How much of the value text shows in the middle band of the knob.
    const auto inkShown = [&]
    {
        const auto image = knob.createComponentSnapshot (knob.getLocalBounds());
        int ink = 0;

        // Counts pixels in rows 36 to 59 and columns 4 to 91 whose colour, taken as opaque, is
        // within 24 of the text colour. Anti-aliased text edges count too.
        for (int y = 36; y < 60; ++y)
            for (int x = 4; x < 92; ++x)
                if (GuiTest::coloursMatch (image.getPixelAt (x, y).withAlpha ((juce::uint8) 255), textColour, 24))
                    ++ink;

        return ink;
    };

    // This is measured before any press, so later counts are compared with whatever the knob draws
    // at rest.
    const auto inkAtRest = inkShown();
    window.press (centre);
    EXPECT_EQ (knob.getValueAlpha(), 1.0f);
    // While pressed, the value shows at full alpha with no timer running.
    EXPECT_FALSE (knob.isTimerRunning());
    window.release (centre);
    EXPECT_EQ (knob.getValueAlpha(), 1.0f);
    EXPECT_EQ (knob.getTimerInterval(), InteractiveSlider::paintedHoldMs);
    // More than 40 extra matching pixels means the value text is drawn.
    EXPECT_GT (inkShown(), inkAtRest + 40);
    GuiTest::saveSnapshot (knob, "interactive-slider-release-value", 2.0f);

    // Called by hand instead of waiting the interval: the painted fade starts, and the timer
    // switches to the shorter paintedTimerMs.
    knob.timerCallback(); // the end of the 1500 ms wait
    EXPECT_TRUE (knob.isPaintedFadeRunning());
    EXPECT_EQ (knob.getTimerInterval(), InteractiveSlider::paintedTimerMs);
    EXPECT_EQ (knob.getValueAlpha(), 1.0f);
    // The fade is linear over 500 ms: 0.5 at 250 ms, still running at 499, then alpha 0 and the
    // timer stopped at 500.
    step (clock, knob, 250);
    EXPECT_FLOAT_EQ (knob.getValueAlpha(), 0.5f);
    step (clock, knob, 249);
    EXPECT_TRUE (knob.isTimerRunning());
    step (clock, knob, 1);
    EXPECT_EQ (knob.getValueAlpha(), 0.0f);
    EXPECT_FALSE (knob.isTimerRunning());
    EXPECT_EQ (inkShown(), inkAtRest);
}

TEST_F (InteractiveSliderTests, ShiftMakesDragsEightTimesFiner)
{
    struct DragCase
    {
        bool knob;
        bool shift;
        double proportionMoved;
    };

    // 50 pixels up: a tenth of the range without Shift, an eightieth with it.
    const DragCase cases[] { { false, false, 0.1 }, { false, true, 0.0125 }, { true, false, 0.1 }, { true, true, 0.0125 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.knob ? "knob" : "fader") + (c.shift ? " with Shift" : ""));
        PivraAudioProcessor processor;
        Rig rig (processor);
        GuiTest::TestWindow window (rig);
        auto& slider = c.knob ? rig.releaseKnob : rig.fader;
        const auto start = slider.getBounds().getCentre();
        const auto before = slider.valueToProportionOfLength (slider.getValue());
        // The event's modifiers carry Shift too, but the framework reads it from the global state
        // that HeldKeys sets.
        const auto buttons = c.shift ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)
                                     : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

        window.moveMouse (start);

        // Set again before each event: the window's own events may bring the real keyboard's state back.
        for (const auto dy : { 0, -25, -50 })
        {
            HeldKeys keys (c.shift ? juce::ModifierKeys::shiftModifier : 0);
            sendInPlace (window, start.translated (0, dy), buttons);
        }

        // The release at the last point, with no buttons.
        sendInPlace (window, start.translated (0, -50), {});

        // The change is measured as a proportion of length, so the fader and the knob, whose
        // ranges differ, compare alike.
        EXPECT_NEAR (slider.valueToProportionOfLength (slider.getValue()) - before, c.proportionMoved, 0.002);
    }
}

TEST_F (InteractiveSliderTests, AltClickReturnsToTheDefaultInOneGestureAndShowsIt)
{
    PivraAudioProcessor processor;
    Rig rig (processor);
    GuiTest::TestWindow window (rig);
    GestureCounter gain (rig.parameter (ParameterIds::inGainDb)), release (rig.parameter (ParameterIds::releaseMs));
    // Both parameters are moved off their defaults first (12 dB and 800 ms), so a return to the
    // default shows as a change.
    rig.parameter (ParameterIds::inGainDb).setValueNotifyingHost (rig.parameter (ParameterIds::inGainDb).convertTo0to1 (12.0f));
    rig.parameter (ParameterIds::releaseMs).setValueNotifyingHost (rig.parameter (ParameterIds::releaseMs).convertTo0to1 (800.0f));
    GuiTest::pump (20);
    // The counters are reset so only the alt-click's own gestures count.
    gain.reset();
    release.reset();
    const juce::ModifierKeys altClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);

    window.moveMouse (faderCentre (rig));
    {
        HeldKeys keys (juce::ModifierKeys::altModifier);
        window.press (faderCentre (rig), altClick);
        window.release (faderCentre (rig));
    }
    // The fader's default is 0. The whole press and release make exactly one begin and one end
    // gesture.
    EXPECT_EQ (rig.fader.getValue(), 0.0);
    EXPECT_EQ (gain.starts.load(), 1);
    EXPECT_EQ (gain.ends.load(), 1);
    // After the 100 ms captionOut, the label shows the default.
    step (clock, rig.fader, 100);
    EXPECT_EQ (rig.inLabel.getText(), "0.00");

    const auto knobCentre = rig.releaseKnob.getBounds().getCentre();
    window.moveMouse (knobCentre);
    {
        HeldKeys keys (juce::ModifierKeys::altModifier);
        window.press (knobCentre, altClick);
        window.release (knobCentre);
    }
    // The release knob's default is 150 ms. The knob paints it at full alpha and starts its
    // painted hold.
    EXPECT_NEAR (rig.releaseKnob.getValue(), 150.0, 1.0e-3);
    EXPECT_EQ (release.starts.load(), 1);
    EXPECT_EQ (release.ends.load(), 1);
    EXPECT_EQ (rig.releaseKnob.getValueAlpha(), 1.0f);
    EXPECT_EQ (rig.releaseKnob.getTimerInterval(), InteractiveSlider::paintedHoldMs);
}

//==============================================================================
TEST_F (InteractiveSliderTests, CapsuleCommitsOnceOnReturnAndTypingTheCurrentValueSendsNothing)
{
    PivraAudioProcessor processor;
    Rig rig (processor);
    GuiTest::TestWindow window (rig);
    GestureCounter host (rig.parameter (ParameterIds::inGainDb));

    struct Typed
    {
        const char* text;
        double expected;
        int gestures;
    };

    // The parameter starts at 0. Unreadable and unchanged values send no gesture at all.
    const Typed entries[] { { "0", 0.0, 0 },    { "-0", 0.0, 0 },       { "1.5dB", 0.0, 0 },  { "", 0.0, 0 },
                            { "12.5", 12.5, 1 }, { "12.50", 12.5, 0 },  { "1e300", 30.0, 1 }, { "-1.234", -1.23, 1 } };

    // The entries run in order, each starting from the value the one before left. "12.50" sends
    // nothing because 12.5 is already set. "1e300" is clamped to 30, and "-1.234" is snapped to
    // -1.23.
    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.text);
        host.reset();
        doubleClick (window, faderCentre (rig));
        host.reset(); // the double-click's own presses are gestures of their own
        ASSERT_NE (rig.capsule(), nullptr);
        EXPECT_TRUE (rig.fader.isInlineEditActive());
        EXPECT_EQ (rig.inLabel.getAlpha(), 0.0f);
        EXPECT_TRUE (rig.capsule()->getTextEditor().hasKeyboardFocus (false));

        type (window, entry.text);
        // Return commits and starts the capsule's closing fade; the capsule itself still exists.
        key (window, juce::KeyPress::returnKey);
        ASSERT_NE (rig.capsule(), nullptr);
        EXPECT_EQ (rig.capsule()->getState(), InlineInputCapsule::closing);

        rig.elsewhere.grabKeyboardFocus(); // focus loss after Return: still one commit
        GuiTest::pump (30);

        EXPECT_NEAR (rig.fader.getValue(), entry.expected, 1.0e-5);
        EXPECT_EQ (host.starts.load(), entry.gestures);
        EXPECT_EQ (host.ends.load(), entry.gestures);
        EXPECT_FALSE (rig.fader.isInlineEditActive());
        // After a commit, even one with no change, the label enters valueIn showing the current
        // value.
        EXPECT_EQ (rig.fader.getLabelFadeState(), InteractiveSlider::valueIn);
        EXPECT_EQ (rig.inLabel.getText(), rig.fader.getTextFromValue (rig.fader.getValue()));

        // Once fadeOutMs has passed on the clock, the capsule removes itself, and pumpUntil waits
        // for that to happen.
        clock.advance (InlineInputCapsule::fadeOutMs);
        EXPECT_TRUE (GuiTest::pumpUntil ([&] { return rig.capsule() == nullptr; }));
        // Entries such as "-0" must not leave the fader at negative zero.
        EXPECT_FALSE (entry.expected == 0.0 && std::signbit (rig.fader.getValue()));
    }

    // The value then fades in, holds and gives way to the caption.
    for (int i = 0; i < 200 && rig.fader.isTimerRunning(); ++i)
        step (clock, rig.fader, 16);

    EXPECT_EQ (rig.inLabel.getText(), "IN");
    EXPECT_EQ (rig.inLabel.getAlpha(), 1.0f);
}

TEST_F (InteractiveSliderTests, CapsuleEscapeCancelsAndPressesDecideByWhereTheyLand)
{
    PivraAudioProcessor processor;
    Rig rig (processor);
    GuiTest::TestWindow window (rig);
    GestureCounter host (rig.parameter (ParameterIds::inGainDb));

    // Escape: nothing applied, the caption fades back in.
    doubleClick (window, faderCentre (rig));
    host.reset();
    type (window, "7");
    key (window, juce::KeyPress::escapeKey);
    EXPECT_EQ (rig.fader.getValue(), 0.0);
    // Escape neither starts a gesture nor changes the value.
    EXPECT_EQ (host.starts.load() + host.changes.load(), 0);
    // Escape goes straight to captionIn. The caption is back at full alpha after 50 ms, and the
    // timer stops.
    EXPECT_EQ (rig.fader.getLabelFadeState(), InteractiveSlider::captionIn);
    EXPECT_EQ (rig.inLabel.getText(), "IN");
    step (clock, rig.fader, 50);
    EXPECT_EQ (rig.inLabel.getAlpha(), 1.0f);
    EXPECT_FALSE (rig.fader.isTimerRunning());
    clock.advance (InlineInputCapsule::fadeOutMs);
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return rig.capsule() == nullptr; }));

    // A press inside the capsule leaves it open; one outside commits.
    doubleClick (window, faderCentre (rig));
    host.reset();
    ASSERT_NE (rig.capsule(), nullptr);
    type (window, "-6");
    const auto inside = rig.capsule()->getBounds().getCentre();
    window.click (inside);
    window.click (inside.translated (-30, 0)); // the capsule's own margin
    ASSERT_NE (rig.capsule(), nullptr);
    EXPECT_NE (rig.capsule()->getState(), InlineInputCapsule::closing);
    // Presses inside the capsule apply nothing yet.
    EXPECT_EQ (rig.fader.getValue(), 0.0);

    window.click (rig.elsewhere.getBounds().getCentre());
    // The press on `elsewhere` commits -6 as one gesture and starts the closing fade.
    EXPECT_EQ (rig.fader.getValue(), -6.0);
    EXPECT_EQ (host.starts.load(), 1);
    ASSERT_NE (rig.capsule(), nullptr);
    EXPECT_EQ (rig.capsule()->getState(), InlineInputCapsule::closing);

    // A double-click during the closing fade opens nothing new (its first press is outside: already closing).
    auto* closing = rig.capsule();
    doubleClick (window, faderCentre (rig));
    EXPECT_EQ (rig.capsule(), closing);
    int capsules = 0;

    for (auto* child : rig.getChildren())
        capsules += dynamic_cast<InlineInputCapsule*> (child) != nullptr ? 1 : 0;

    // Only the closing capsule is a child of the rig.
    EXPECT_EQ (capsules, 1);
    clock.advance (InlineInputCapsule::fadeOutMs);
    EXPECT_TRUE (GuiTest::pumpUntil ([&] { return rig.capsule() == nullptr; }));
}

TEST_F (InteractiveSliderTests, DismissClosesEntriesAtOnceAndLeavesNoListenerBehind)
{
    PivraAudioProcessor processor;
    Rig rig (processor);
    GuiTest::TestWindow window (rig);
    GestureCounter gain (rig.parameter (ParameterIds::inGainDb)), hpf (rig.parameter (ParameterIds::inputHpf));

    doubleClick (window, faderCentre (rig));
    doubleClick (window, rig.hpfKnob.getBounds().getCentre());
    // The knob's double-click pressed outside the capsule: it committed (an empty text, so nothing changed).
    EXPECT_EQ (rig.fader.getValue(), 0.0);
    clock.advance (InlineInputCapsule::fadeOutMs);
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return rig.capsule() == nullptr; }));

    doubleClick (window, faderCentre (rig));
    ASSERT_NE (rig.capsule(), nullptr);
    type (window, "9");
    // The counters are reset after typing, so they cover only the dismissals and the later clicks.
    gain.reset();
    hpf.reset();

    // Dismissing removes the capsule or edit label at once, with no closing fade. The typed "9" is
    // not applied, the caption returns at full alpha, and the timer stops.
    rig.fader.dismissInlineEditor();
    rig.hpfKnob.dismissInlineEditor();
    EXPECT_EQ (rig.capsule(), nullptr);
    EXPECT_FALSE (rig.fader.isInlineEditActive());
    EXPECT_EQ (rig.inLabel.getText(), "IN");
    EXPECT_EQ (rig.inLabel.getAlpha(), 1.0f);
    EXPECT_FALSE (rig.fader.isTimerRunning());

    for (auto* child : rig.getChildren())
        EXPECT_EQ (dynamic_cast<InlineInputCapsule*> (child), nullptr);

    // The knob's edit label is gone too.
    EXPECT_EQ (rig.hpfKnob.getNumChildComponents(), 0);

    // Later presses reach nothing that is gone (the address sanitizer watches) and apply nothing.
    window.click (rig.elsewhere.getBounds().getCentre());
    window.click ({ 5, 5 });
    GuiTest::pump (30);
    EXPECT_EQ (gain.starts.load() + gain.changes.load() + hpf.starts.load() + hpf.changes.load(), 0);
    EXPECT_EQ (rig.fader.getValue(), 0.0);
}

TEST_F (InteractiveSliderTests, EditLabelAppliesReturnAndDiscardsEscapeAndClicksElsewhere)
{
    PivraAudioProcessor processor;
    Rig rig (processor);
    GuiTest::TestWindow window (rig);
    GestureCounter host (rig.parameter (ParameterIds::inputHpf));
    auto& knob = rig.hpfKnob;
    const auto centre = knob.getBounds().getCentre();

    struct Entry
    {
        const char* text;
        int closingKey; // 0: a click elsewhere
        double expected;
        int gestures;
    };

    // The knob edits through an InlineEditLabel child rather than a capsule. "150.6" with Return
    // gives 151. "5" with Escape and "3000" with a click elsewhere are both discarded. "off" with
    // Return gives 0, and "OFF" again sends no gesture because 0 is already set.
    const Entry entries[] { { "150.6", juce::KeyPress::returnKey, 151.0, 1 }, { "5", juce::KeyPress::escapeKey, 151.0, 0 },
                            { "3000", 0, 151.0, 0 },                          { "off", juce::KeyPress::returnKey, 0.0, 1 },
                            { "OFF", juce::KeyPress::returnKey, 0.0, 0 } };

    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.text);
        doubleClick (window, centre);
        host.reset();
        ASSERT_EQ (knob.getNumChildComponents(), 1);
        // Child 0 is the edit label the double-click added.
        auto* label = dynamic_cast<InteractiveSlider::InlineEditLabel*> (knob.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        ASSERT_TRUE (label->isBeingEdited());
        EXPECT_TRUE (knob.isInlineEditActive());
        // The painted value hides while the label is being edited.
        EXPECT_EQ (knob.getValueAlpha(), 0.0f);

        type (window, entry.text);

        if (entry.closingKey != 0)
            key (window, entry.closingKey);
        else
            window.click (rig.elsewhere.getBounds().getCentre());

        GuiTest::pump (20);
        EXPECT_EQ (knob.getNumChildComponents(), 0);
        EXPECT_EQ (knob.getValue(), entry.expected);
        EXPECT_EQ (host.starts.load(), entry.gestures);
        EXPECT_FALSE (knob.isInlineEditActive());
        // However editing ended, the painted value shows again at full alpha and waits its hold.
        EXPECT_EQ (knob.getValueAlpha(), 1.0f);
        EXPECT_EQ (knob.getTimerInterval(), InteractiveSlider::paintedHoldMs);
    }

    // The final value, 0, reads OFF under the high-pass rules.
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "OFF");
}

//==============================================================================
TEST_F (InteractiveSliderTests, ALabelDestroyedBeforeItsSliderIsNeverWrittenTo)
{
    auto parent = std::make_unique<juce::Component>();
    auto label = std::make_unique<juce::Label> ("caption", "CLAMP");
    auto slider = std::make_unique<InteractiveSlider>();
    parent->setSize (200, 400);
    parent->addAndMakeVisible (*label);
    parent->addAndMakeVisible (*slider);
    label->setBounds (0, 360, 200, 32);
    slider->setBounds (0, 0, 40, 336);
    slider->setSliderStyle (juce::Slider::LinearVertical);
    slider->setValueLabel (label.get());
    GuiTest::TestWindow window (*parent);

    // Mid-fade, with the capsule open over the label: then the label goes first, as in the editor.
    window.click (slider->getBounds().getCentre());
    step (clock, *slider, 100);
    doubleClick (window, slider->getBounds().getCentre());
    ASSERT_NE (slider->getInlineCapsule(), nullptr);
    // The calls after this run the paths that update the label: the timer step, a value change and
    // the slider's destruction. The test checks only that they complete once the label is gone.
    label.reset();
    slider->timerCallback();
    slider->setValue (-3.0);
    slider.reset();
    GuiTest::pump (20);
}

TEST_F (InteractiveSliderTests, ADeletedCapsuleDeliversNothing)
{
    juce::Component host;
    host.setSize (200, 100);
    GuiTest::TestWindow window (host);
    int commits = 0, cancels = 0;
    // A SafePointer becomes null when its component is deleted, so the capsule can be deleted
    // directly below.
    juce::Component::SafePointer<InlineInputCapsule> capsule (new InlineInputCapsule());
    capsule->onCommit = [&] (const juce::String&) { ++commits; };
    capsule->onCancel = [&] { ++cancels; };
    capsule->openOver (host, { 50, 30, 96, 32 }, juce::Colours::black);
    // For the 96-wide area at x 50, the capsule is 64 wide and centred: 50 + (96 - 64) / 2 = 66.
    // It keeps the area's y and height.
    EXPECT_EQ (capsule->getBounds(), juce::Rectangle<int> (66, 30, 64, 32));
    // The editor is inset 8 on each side and 2 top and bottom: 64 - 16 = 48 wide and 32 - 4 = 28
    // high.
    EXPECT_EQ (capsule->getTextEditor().getBounds(), juce::Rectangle<int> (8, 2, 48, 28));
    ASSERT_TRUE (capsule->getTextEditor().hasKeyboardFocus (false));
    type (window, "4");

    // The capsule is deleted with focus and typed text still in it. Neither callback may run, then
    // or on the later click.
    delete capsule.getComponent();
    GuiTest::pump (30);
    window.click ({ 5, 5 });
    EXPECT_EQ (commits + cancels, 0);
}

TEST_F (InteractiveSliderTests, KnobsAndCapsuleSnapshots)
{
    PivraAudioProcessor processor;
    Rig rig (processor);
    // The knob image is scaled to the release knob's 96 x 96 bounds.
    auto knobImage = juce::ImageCache::getFromMemory (EmbeddedResources::PIVRA_KNOB_WHITE_png, EmbeddedResources::PIVRA_KNOB_WHITE_pngSize)
                         .rescaled (96, 96);
    PivraKnobLAF knobLookAndFeel (knobImage);
    PivraSmallWhiteKnobLAF smallKnobLookAndFeel;
    rig.releaseKnob.setLookAndFeel (&knobLookAndFeel);
    rig.hpfKnob.setLookAndFeel (&smallKnobLookAndFeel);
    GuiTest::TestWindow window (rig);

    // Release times and high-pass frequencies for a low, a middle and a high position of each
    // knob.
    const std::pair<float, float> angles[] { { 1.0f, 0.0f }, { 150.0f, 200.0f }, { 2000.0f, 20000.0f } };
    int index = 0;

    for (const auto& [releaseMs, hpfHz] : angles)
    {
        rig.releaseKnob.setValue (releaseMs);
        rig.hpfKnob.setValue (hpfHz);
        // Clicking each knob makes it paint its value for the snapshots.
        window.click (rig.releaseKnob.getBounds().getCentre());
        window.click (rig.hpfKnob.getBounds().getCentre());
        GuiTest::saveSnapshot (rig.releaseKnob, "interactive-slider-release-knob-" + juce::String (index), 2.0f);
        GuiTest::saveSnapshot (rig.hpfKnob, "interactive-slider-hpf-knob-" + juce::String (index), 2.0f);
        ++index;
    }

    doubleClick (window, faderCentre (rig));
    type (window, "-4.5");
    // The clock is moved past the fade-in, and the test pumps until the capsule is fully open
    // before taking the shot.
    clock.advance (InlineInputCapsule::fadeInMs);
    ASSERT_TRUE (GuiTest::pumpUntil ([&] { return rig.capsule() != nullptr && rig.capsule()->getState() == InlineInputCapsule::open; }));
    const auto shot = GuiTest::saveSnapshot (rig, "interactive-slider-capsule-open", 2.0f);
    // The capsule's bounds are doubled to match the snapshot taken at scale 2.
    const auto capsule = rig.capsule()->getBounds() * 2;
    int ink = 0;

    for (int y = capsule.getY(); y < capsule.getBottom(); ++y)
        for (int x = capsule.getX(); x < capsule.getRight(); ++x)
            ink += GuiTest::coloursMatch (shot.getPixelAt (x, y), juce::Colour (0xFF1C1C1C), 30) ? 1 : 0;

    EXPECT_GT (ink, 60); // the typed text, in the value's colour
    rig.fader.dismissInlineEditor();
    // Both look-and-feels are declared after `rig`, so they are destroyed before it. They are
    // detached here so the knobs do not refer to them afterwards.
    rig.releaseKnob.setLookAndFeel (nullptr);
    rig.hpfKnob.setLookAndFeel (nullptr);
}
