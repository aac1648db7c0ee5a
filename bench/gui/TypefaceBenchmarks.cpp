#include "toolkit/EmbeddedTypefaces.h"

#include <benchmark/benchmark.h>

namespace
{
    // Text through an embedded font, as every caption of the interface is drawn.
    void drawCaption (benchmark::State& state)
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        juce::Graphics g (image);
        const auto font = makeMontserratFont (18.0f);

        for (auto _ : state)
        {
            g.setFont (font);
            g.setColour (juce::Colours::white);
            g.drawFittedText ("smash n grab", { 0, 0, 200, 40 }, juce::Justification::centred, 1);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }

    BENCHMARK (drawCaption)->Unit (benchmark::kMicrosecond);
}
