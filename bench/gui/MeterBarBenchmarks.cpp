#include "plugin/PluginProcessor.h"
#include "toolkit/MeterBars.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    enum Kind { level, reduction };

    std::unique_ptr<SegmentMeterBar> makeMeter (Kind kind, PivraAudioProcessor& processor)
    {
        if (kind == level)
            return std::make_unique<LevelMeterBar> (processor);

        return std::make_unique<GainReductionMeterBar> (processor);
    }

    // Stands in for the audio thread: a new block each time, its values swinging between two levels so the
    // ballistics and the smoothing always have work.
    void publishBlock (PivraAudioProcessor& processor, bool loud) noexcept
    {
        const auto peak = loud ? -3.0f : -40.0f, gain = loud ? -18.0f : -1.5f;
        processor.stageGainDb[6].store (gain, std::memory_order_relaxed);
        processor.stageGainDb[7].store (gain, std::memory_order_relaxed);
        processor.outputPeakDb[0].exchange (peak);
        processor.outputPeakDb[1].exchange (peak);
        processor.meterBlockCounter.fetch_add (1);
    }

    // One tick of a meter at its editor size, not on screen (the repaint it asks for costs no painting).
    void meterTick (benchmark::State& state)
    {
        const auto kind = static_cast<Kind> (state.range (0));
        PivraAudioProcessor processor;
        auto meter = makeMeter (kind, processor);
        meter->setSize (48, 272);
        int n = 0;

        for (auto _ : state)
        {
            if (++n % 20 == 0)
                publishBlock (processor, (n / 20) % 2 == 0);

            meter->tick();
            benchmark::DoNotOptimize (meter->getSegmentLevel (0, 7));
        }

        state.SetLabel (kind == level ? "level" : "reduction");
    }

    // One paint with every segment lit, so each of the thirty draws both of its circles (the dearest paint).
    void meterPaint (benchmark::State& state)
    {
        const auto kind = static_cast<Kind> (state.range (0));
        const auto scale = static_cast<float> (state.range (1));
        PivraAudioProcessor processor;
        auto meter = makeMeter (kind, processor);
        meter->setSize (48, 272);

        for (int i = 0; i < 30; ++i)
        {
            publishBlock (processor, true);
            processor.outputPeakDb[0].exchange (6.0f);
            processor.outputPeakDb[1].exchange (6.0f);
            processor.stageGainDb[6].store (-60.0f);
            processor.stageGainDb[7].store (-60.0f);
            meter->tick();
        }

        juce::Image image (juce::Image::ARGB, juce::roundToInt (48 * scale), juce::roundToInt (272 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        for (auto _ : state)
        {
            meter->paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }

        state.SetLabel (kind == level ? "level" : "reduction");
    }

    BENCHMARK (meterTick)->Arg (level)->Arg (reduction)->ArgNames ({ "kind" })->Unit (benchmark::kNanosecond);
    BENCHMARK (meterPaint)->ArgsProduct ({ { level, reduction }, { 1, 2 } })->ArgNames ({ "kind", "scale" })->Unit (benchmark::kMicrosecond);
}
