#include "editor/PluginEditor.h"
#include "toolkit/QelUiTicker.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    // Stands in for the audio thread: a new block each time, swinging between two levels so both meters
    // keep moving.
    void publishBlock (PivraAudioProcessor& processor, bool loud) noexcept
    {
        const auto peak = loud ? -3.0f : -40.0f, gain = loud ? -18.0f : -1.5f;
        processor.stageGainDb[6].store (gain, std::memory_order_relaxed);
        processor.stageGainDb[7].store (gain, std::memory_order_relaxed);
        processor.outputPeakDb[0].exchange (peak);
        processor.outputPeakDb[1].exchange (peak);
        processor.meterBlockCounter.fetch_add (1);
    }

    std::unique_ptr<PivraAudioProcessorEditor> openEditor (PivraAudioProcessor& processor)
    {
        return std::unique_ptr<PivraAudioProcessorEditor> (dynamic_cast<PivraAudioProcessorEditor*> (processor.createEditor()));
    }

    // The whole window painted at once, as when it first shows or the host asks for all of it.
    void editorFullPaint (benchmark::State& state)
    {
        const auto scale = static_cast<float> (state.range (0));
        PivraAudioProcessor processor;
        auto editor = openEditor (processor);

        juce::Image image (juce::Image::ARGB, juce::roundToInt (800 * scale), juce::roundToInt (480 * scale), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor->paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }

    // The message thread's work per 16 ms tick of an open editor while audio runs: one round of the shared
    // ticker (meters, character buttons), then the repaint that the moving meters ask for, which the window
    // paints as the editor clipped to the meters' areas (background, wells, segments).
    void editorTickWithMovingMeters (benchmark::State& state)
    {
        const auto scale = static_cast<float> (state.range (0));
        PivraAudioProcessor processor;
        auto editor = openEditor (processor);
        auto& ticker = QelUiTicker::getInstance();

        juce::Image image (juce::Image::ARGB, juce::roundToInt (800 * scale), juce::roundToInt (480 * scale), true);
        int n = 0;

        for (auto _ : state)
        {
            // Blocks of 512 samples at 48 kHz arrive about every 10.7 ms: one or two per tick.
            publishBlock (processor, (++n / 12) % 2 == 0);
            ticker.tickClients();

            // What the meters asked to paint again, as the window would collect it.
            juce::RectangleList<int> dirty;

            for (auto* meter : { static_cast<SegmentMeterBar*> (&editor->levelMeter),
                                 static_cast<SegmentMeterBar*> (&editor->gainReductionMeter) })
                dirty.add (editor->getLocalArea (meter, meter->getLastRepaintArea()));

            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (dirty);
            editor->paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (700, 200));
        }

        // As a share of one core at one tick every 16 ms.
        state.counters["coreShareAt16ms"] = benchmark::Counter (static_cast<double> (state.iterations()) * 0.016,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    BENCHMARK (editorFullPaint)->Arg (1)->Arg (2)->ArgNames ({ "scale" })->Unit (benchmark::kMillisecond);
    BENCHMARK (editorTickWithMovingMeters)->Arg (1)->Arg (2)->ArgNames ({ "scale" })->Unit (benchmark::kMicrosecond);
}
