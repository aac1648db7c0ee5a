/*
 * Each case builds a widget on the stack, attaches a local look-and-feel where the widget uses
 * one, and passes the widget to paintRepeatedly. paintRepeatedly does one untimed paint and then
 * times repeated paints. The background layer is first brought to a fixed point of its cross-fade:
 * UiClock is pointed at a counter, the counter is advanced, and the layer's timer callback is run
 * once. Look-and-feels are detached before they go out of scope.
 */
#include "toolkit/AnimatedPivraTextButton.h"
#include "toolkit/EphemeralOverlay.h"
#include "toolkit/GritBackgroundLayer.h"
#include "toolkit/PivraLookAndFeel.h"
#include "toolkit/UiClock.h"

#include <EmbeddedResources.h>
#include <benchmark/benchmark.h>

// One paint of each widget of the look-and-feel family and the animated widgets, at 1x and 2x (the
// argument), into an image through a graphics context with the scale transform.
namespace
{
    // Argument 0 is always the scale. The background case also uses argument 1 as its cross-fade
    // percentage.
    float scaleOf (const benchmark::State& state) { return static_cast<float> (state.range (0)); }

    void paintRepeatedly (benchmark::State& state, juce::Component& component)
    {
        const auto scale = scaleOf (state);
        // The image is the component's size times the scale; for example, the 800×416 overlay at
        // scale 2 gives a 1600×832 image.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                           juce::roundToInt ((float) component.getHeight() * scale), true);

        const auto paintOnce = [&]
        {
            // A new Graphics context on each paint means the scale transform is applied once per
            // paint and does not build up.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            component.paintEntireComponent (g, true);
        };

        paintOnce(); // the first paint parses the fonts and fills the glyph cache

        for (auto _ : state)
        {
            paintOnce();
            benchmark::DoNotOptimize (image.getPixelAt (1, 1));
        }

        // The label gives the component's unscaled size, for example "64x32".
        state.SetLabel (juce::String (component.getWidth()).toStdString() + "x" + juce::String (component.getHeight()).toStdString());
    }

    // ImageCache keeps the decoded image, so later calls with the same data reuse it instead of
    // decoding again.
    juce::Image resourceImage (const void* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

    void characterButton (benchmark::State& state)
    {
        PivraButtonLAF laf;
        juce::TextButton button ("warm");
        button.setLookAndFeel (&laf);
        button.setSize (64, 32);
        // The toggle is switched on without notifying listeners, so the on-state is what gets
        // painted.
        button.setToggleState (true, juce::dontSendNotification);
        paintRepeatedly (state, button);
        button.setLookAndFeel (nullptr);
    }

    void animatedTextButton (benchmark::State& state)
    {
        PivraButtonLAF laf;
        AnimatedPivraTextButton button ("clara");
        button.setLookAndFeel (&laf);
        button.setSize (64, 32);
        paintRepeatedly (state, button);
        button.setLookAndFeel (nullptr);
    }

    void flashOverlay (benchmark::State& state)
    {
        EphemeralOverlay overlay;
        overlay.setOverlayColour (juce::Colour (0x66FFFFFF));
        overlay.setRoundedCorners (12.0f, true, false, true, false);
        overlay.setBounds (0, 0, 64, 32);
        overlay.setAlpha (0.6f);
        paintRepeatedly (state, overlay);
    }

    void bypassDimOverlay (benchmark::State& state)
    {
        EphemeralOverlay overlay;
        overlay.setOverlayColour (juce::Colours::black);
        overlay.setCornerRadius (0.0f);
        overlay.setBounds (0, 0, 800, 416);
        overlay.setAlpha (0.8f);
        paintRepeatedly (state, overlay);
    }

    // A fake clock for UiClock. Only backgroundLayer sets it.
    juce::uint32 benchmarkTime = 0;
    juce::uint32 readBenchmarkTime() noexcept { return benchmarkTime; }

    // The background alone (0), mid cross-fade (50: the grit image at 0.5 on top) and the grit image (100).
    void backgroundLayer (benchmark::State& state)
    {
        GritBackgroundLayer layer;
        layer.setSize (800, 480);
        layer.backgroundImage = resourceImage (EmbeddedResources::PIVRA_BG_png, EmbeddedResources::PIVRA_BG_pngSize);
        layer.gritImage = resourceImage (EmbeddedResources::PIVRA_BG_GRIT_png, EmbeddedResources::PIVRA_BG_GRIT_pngSize);

        UiClock::setSource (&readBenchmarkTime);
        benchmarkTime = 1000;
        layer.setGritActive (true, true);
        // The clock moves forward by crossFadeMs × percent / 100. The multiplication comes before
        // the integer division, so 50 gives half of crossFadeMs, rounded down.
        benchmarkTime += static_cast<juce::uint32> (GritBackgroundLayer::crossFadeMs) * static_cast<juce::uint32> (state.range (1)) / 100u;
        // One callback reads the advanced clock and fixes the cross-fade at that point. The
        // default source is then restored, so later paints do not move the fade.
        layer.timerCallback();
        UiClock::setSource (nullptr);

        paintRepeatedly (state, layer);
        // Stops the layer's timer before the layer goes out of scope.
        layer.stopTimer();
    }

    void releaseKnob (benchmark::State& state)
    {
        PivraKnobLAF laf (resourceImage (EmbeddedResources::PIVRA_KNOB_WHITE_png, EmbeddedResources::PIVRA_KNOB_WHITE_pngSize).rescaled (96, 96));
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&laf);
        knob.setSize (96, 96);
        knob.setValue (0.3, juce::dontSendNotification);
        paintRepeatedly (state, knob);
        knob.setLookAndFeel (nullptr);
    }

    void smallWhiteKnob (benchmark::State& state)
    {
        PivraSmallWhiteKnobLAF laf;
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&laf);
        knob.setSize (64, 64);
        knob.setValue (0.3, juce::dontSendNotification);
        paintRepeatedly (state, knob);
        knob.setLookAndFeel (nullptr);
    }

    void thumbSlider (benchmark::State& state)
    {
        PivraThumbLAF laf (resourceImage (EmbeddedResources::PIVRA_SLIDER_PINK_png, EmbeddedResources::PIVRA_SLIDER_PINK_pngSize).rescaled (72, 40), { 0, 0, 72, 40 });
        juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&laf);
        // The range runs from -30 to 30, and the value 6 is set without notifying listeners.
        slider.setRange (-30.0, 30.0);
        slider.setSize (72, 336);
        slider.setValue (6.0, juce::dontSendNotification);
        paintRepeatedly (state, slider);
        slider.setLookAndFeel (nullptr);
    }

    BENCHMARK (characterButton)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
    BENCHMARK (animatedTextButton)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
    BENCHMARK (flashOverlay)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
    BENCHMARK (bypassDimOverlay)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
    // Six cases: two scales, each at cross-fade percentages 0, 50 and 100.
    BENCHMARK (backgroundLayer)->ArgsProduct ({ { 1, 2 }, { 0, 50, 100 } })->Unit (benchmark::kMicrosecond);
    BENCHMARK (releaseKnob)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
    BENCHMARK (smallWhiteKnob)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
    BENCHMARK (thumbSlider)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
}
