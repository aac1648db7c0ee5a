/*
 * Times the glass-panel drawing with an empty and a filled shadow cache, the shadow blur on its
 * own, and full component paints of the info panel and its toggle at 1x and 2x. ShadowCache is
 * global and shared between cases. The panel-drawing cases clear it when they finish, so the next
 * case starts from an empty cache.
 */
#include "toolkit/GlassPanel.h"
#include "toolkit/InfoPanel.h"
#include "toolkit/InfoPanelToggleButton.h"
#include "toolkit/KobrixHitboxLNF.h"
#include "toolkit/QelUiTicker.h"
#include "toolkit/ShadowCache.h"
#include "toolkit/UiClock.h"

#include <benchmark/benchmark.h>

namespace
{
    // The panel leaves a 40-pixel margin on every side of the 320×368 image (40 + 240 + 40 and 40
    // + 288 + 40), which gives the shadows room to spread.
    const juce::Rectangle<float> infoPanelArea { 40.0f, 40.0f, 240.0f, 288.0f };

    PanelStyle infoPanelStyle()
    {
        auto s = getDefaultPanelStyle();
        s.cornerRadius = 12.0f;
        return s;
    }

    // Every paint renders and blurs both shadows, as the first paint of a panel of a new size does.
    void glassPanelColdCache (benchmark::State& state)
    {
        juce::Image image (juce::Image::ARGB, 320, 368, true);
        juce::Graphics g (image);
        const auto style = infoPanelStyle();

        for (auto _ : state)
        {
            // Clearing the cache on every iteration forces both shadows to be rendered and blurred
            // again.
            ShadowCache::clear();
            drawGlassPanel (g, infoPanelArea, style);
            benchmark::DoNotOptimize (image.getPixelAt (100, 100));
        }

        ShadowCache::clear();
    }

    // Every later paint: two cached images and the body.
    void glassPanelWarmCache (benchmark::State& state)
    {
        juce::Image image (juce::Image::ARGB, 320, 368, true);
        juce::Graphics g (image);
        const auto style = infoPanelStyle();
        // One untimed draw fills the cache, so the timed loop reuses the cached shadows.
        drawGlassPanel (g, infoPanelArea, style);

        for (auto _ : state)
        {
            drawGlassPanel (g, infoPanelArea, style);
            benchmark::DoNotOptimize (image.getPixelAt (100, 100));
        }

        ShadowCache::clear();
    }

    // The blur alone, on the info panel's large shadow (radius 52).
    void blurLargeShadow (benchmark::State& state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize (renderShadowImage (256, 304, 12.0f, juce::Colour (0x7A000000), 52));
    }

    void paintAtScale (benchmark::State& state, juce::Component& component)
    {
        const auto scale = static_cast<float> (state.range (0));
        // The size is rounded up to whole pixels; for example, a 240×288 panel at scale 2 gives a
        // 480×576 image.
        const auto size = (component.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        for (auto _ : state)
        {
            component.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }

    void paintInfoPanel (benchmark::State& state)
    {
        InfoPanel panel;
        panel.setSize (240, 288);
        paintAtScale (state, panel);
        ShadowCache::clear();
    }

    // Returns a time far later than any animation start, so a tick that reads this clock finds the
    // hover finished.
    juce::uint32 farFuture() noexcept { return 0x7FFFFFFF; }

    // The toggle at full hover: one rounded fill.
    void paintToggle (benchmark::State& state)
    {
        KobrixHitboxLNF lookAndFeel;
        InfoPanelToggleButton toggle;
        toggle.setLookAndFeel (&lookAndFeel);
        toggle.setSize (128, 64);
        // The ticker round reads the far-future clock, which settles the hover at 1.0 before the
        // default clock is restored.
        toggle.animateHoverTo (1.0f);
        UiClock::setSource (&farFuture);
        QelUiTicker::getInstance().tickClients();
        UiClock::setSource (nullptr);

        paintAtScale (state, toggle);
        // Detaches the look-and-feel before the local lookAndFeel goes out of scope.
        toggle.setLookAndFeel (nullptr);
    }

    BENCHMARK (glassPanelColdCache)->Unit (benchmark::kMicrosecond);
    BENCHMARK (glassPanelWarmCache)->Unit (benchmark::kMicrosecond);
    BENCHMARK (blurLargeShadow)->Unit (benchmark::kMicrosecond);
    BENCHMARK (paintInfoPanel)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
    BENCHMARK (paintToggle)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
}
