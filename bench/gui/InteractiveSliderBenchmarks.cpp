/*
 * Times full paints of InteractiveSlider in two roles. The first is a vertical fader drawn by the
 * thumb look-and-feel. The second is a rotary knob drawn by the knob look-and-feel, optionally
 * with its value text visible after a simulated click. The images come from embedded PNG data and
 * are rescaled to the sizes the look-and-feels are given. Each case detaches its local
 * look-and-feel before it goes out of scope.
 */
#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/InteractiveSlider.h"
#include "toolkit/PivraLookAndFeel.h"

#include <EmbeddedResources.h>
#include <benchmark/benchmark.h>

namespace
{
    // One paint of a fader with the editor's thumb look-and-feel, at 1x and 2x.
    void paintFader (benchmark::State& state)
    {
        const auto scale = static_cast<float> (state.range (0));
        // The thumb is rescaled to 72×40, which matches the thumb rectangle passed to the
        // look-and-feel on the next line.
        const auto thumb = juce::ImageCache::getFromMemory (EmbeddedResources::PIVRA_SLIDER_PINK_png, EmbeddedResources::PIVRA_SLIDER_PINK_pngSize)
                               .rescaled (72, 40);
        PivraThumbLAF lookAndFeel (thumb, { 0, 0, 72, 40 });
        InteractiveSlider slider;
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setLookAndFeel (&lookAndFeel);
        // The range runs from -30 to 30 in steps of 0.01, and the value -6 is set without
        // notifying listeners.
        slider.setNormalisableRange ({ -30.0, 30.0, 0.01 });
        slider.setValue (-6.0, juce::dontSendNotification);
        // Turning off the value text keeps text drawing out of the fader timing.
        slider.drawValueText = false;
        slider.setSize (72, 336);

        juce::Image image (juce::Image::ARGB, juce::roundToInt (72 * scale), juce::roundToInt (336 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        for (auto _ : state)
        {
            slider.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (4, 4));
        }

        slider.setLookAndFeel (nullptr);
    }

    // One paint of the release knob, its image rotated, with and without its painted value on top.
    void paintKnob (benchmark::State& state)
    {
        // The first argument selects whether the value is shown; the second is the scale.
        const auto withValue = state.range (0) != 0;
        const auto scale = static_cast<float> (state.range (1));
        const auto knobImage = juce::ImageCache::getFromMemory (EmbeddedResources::PIVRA_KNOB_WHITE_png, EmbeddedResources::PIVRA_KNOB_WHITE_pngSize)
                                   .rescaled (96, 96);
        PivraKnobLAF lookAndFeel (knobImage);
        InteractiveSlider knob;
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setLookAndFeel (&lookAndFeel);
        knob.setNormalisableRange ({ 1.0, 2000.0 });
        knob.setValue (150.0, juce::dontSendNotification);
        knob.setValueFont (EmbeddedTypefaces::getJostFamilyName(), juce::Font::bold);
        knob.valueFontHeight = 21.0f;
        knob.setSize (96, 96);

        if (withValue)
        {
            // A click shows the value at full opacity; its fade would start 1.5 s later.
            const auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();
            // A left-button event at the knob's centre (48, 48 of a 96×96 knob), with the knob as
            // both source and target and a click count of 1.
            const juce::MouseEvent event (source, { 48.0f, 48.0f }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                          &knob, &knob, now, { 48.0f, 48.0f }, now, 1, false);
            // Down and up at the same point make a click with no drag movement.
            knob.mouseDown (event);
            knob.mouseUp (event.withNewPosition (juce::Point<float> (48.0f, 48.0f)));
            // Stopping the timer keeps the fade from starting, so every timed paint draws the
            // value at the same opacity.
            knob.stopTimer();
        }

        juce::Image image (juce::Image::ARGB, juce::roundToInt (96 * scale), juce::roundToInt (96 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        for (auto _ : state)
        {
            knob.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (4, 4));
        }

        knob.setLookAndFeel (nullptr);
        state.SetLabel (withValue ? "with value" : "plain");
    }

    BENCHMARK (paintFader)->Arg (1)->Arg (2)->ArgNames ({ "scale" })->Unit (benchmark::kMicrosecond);
    // Four cases: value hidden or shown, each at scale 1 and 2.
    BENCHMARK (paintKnob)->ArgsProduct ({ { 0, 1 }, { 1, 2 } })->ArgNames ({ "value", "scale" })->Unit (benchmark::kMicrosecond);
}
