/*
 * Times one full paint of a 128×32 BarButton in each of three styles, at scale 1 and 2. The hover
 * is brought to a fixed 0.5 before timing: UiClock is pointed at a local counter, the counter is
 * advanced by the hover duration, and the button is ticked once. No animation is therefore in
 * progress while the paints are timed.
 */
#include "toolkit/BarButton.h"
#include "toolkit/EmbeddedTypefaces.h"
#include "toolkit/ThemeColours.h"
#include "toolkit/UiClock.h"

#include <benchmark/benchmark.h>

namespace
{
    enum Style { plain, filled, hoverFill };

    // A fake clock read through UiClock. Only settleHover advances it, and the value persists
    // between cases.
    juce::uint32 clockNow = 0;
    juce::uint32 readClock() noexcept { return clockNow; }

    // Brings the hover to rest at the target without waiting for the real ticker.
    void settleHover (BarButton& button, float target)
    {
        UiClock::setSource (&readClock);
        button.animateHoverTo (target);
        // Advancing by the full hover duration lets the single tick find the animation finished at
        // its target.
        clockNow += BarButton::hoverDurationMs;
        button.tick();
        // Restores the default clock source so that later code does not read the frozen counter.
        UiClock::setSource (nullptr);
    }

    // One paint of a panel-sized button, hovered half-way so every layer of its style is drawn.
    void paintBarButton (benchmark::State& state)
    {
        const auto style = static_cast<Style> (state.range (0));
        const auto scale = static_cast<float> (state.range (1));

        BarButton button ("CONFIRM", makeMontserratFont (15.0f));
        button.setSize (128, 32);

        if (style == filled)
        {
            button.setFilledStyle (true);
            button.setHoverColour (ThemeColours::dialogPink);
        }
        else if (style == hoverFill)
        {
            button.setHoverFillStyle (true);
        }

        settleHover (button, 0.5f);

        // At scale 2 the image is 256×64; the transform maps the button's 128×32 coordinates onto
        // it.
        juce::Image image (juce::Image::ARGB, juce::roundToInt (128 * scale), juce::roundToInt (32 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        for (auto _ : state)
        {
            button.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (4, 4));
        }

        state.SetLabel (juce::String (style == plain ? "plain" : style == filled ? "filled" : "hover-fill").toStdString());
    }

    // Six cases: three styles, each at two scales.
    BENCHMARK (paintBarButton)->ArgsProduct ({ { plain, filled, hoverFill }, { 1, 2 } })->ArgNames ({ "style", "scale" })->Unit (benchmark::kMicrosecond);
}
