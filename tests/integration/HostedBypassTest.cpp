#include "HostedModule.h"

namespace
{
    using namespace HostedIndex;

    class HostedBypassTest : public HostedModuleTest {};

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;

    juce::AudioBuffer<float> bass (int numSamples)
    {
        juce::AudioBuffer<float> audio (2, numSamples);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                audio.setSample (c, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 60.0f * (float) i / (float) sampleRate));

        return audio;
    }

    // The largest step from one sample to the next.
    float largestStep (const juce::AudioBuffer<float>& audio, int start, int end)
    {
        float largest = 0.0f;

        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = std::max (1, start); i < end; ++i)
                largest = std::max (largest, std::abs (audio.getSample (c, i) - audio.getSample (c, i - 1)));

        return largest;
    }
}

// A DAW's own bypass button drives the host-bypass parameter that the framework's VST3 client adds. Through
// the real module it fades like the plug-in's bypass: no jump between the coloured and the dry signal, and
// exactly dry once the fade is over.
TEST_F (HostedBypassTest, TheHostsBypassCrossFadesBothWays)
{
    parameterAt (warm).setValueNotifyingHost (1.0f);
    auto* hostBypass = plugin().getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);

    const auto input = bass (blockSize * 60);
    auto output = input;
    int block = 0;

    host->process (output, sampleRate, blockSize, [&] (const juce::AudioBuffer<float>&)
    {
        ++block;

        if (block == 20)
            hostBypass->setValueNotifyingHost (1.0f);

        if (block == 40)
            hostBypass->setValueNotifyingHost (0.0f);
    });

    // Warm colours this bass well beyond a sample's step: a jump to or from the dry signal would show.
    float colouring = 0.0f;

    for (int i = 0; i < blockSize * 20; ++i)
        colouring = std::max (colouring, std::abs (output.getSample (0, i) - input.getSample (0, i)));

    ASSERT_GT (colouring, 0.05f);

    // The fades move no faster than the coloured or the dry signal do on their own.
    const auto ownStep = std::max (largestStep (input, 0, input.getNumSamples()), largestStep (output, blockSize * 2, blockSize * 20));
    EXPECT_LT (largestStep (output, blockSize * 2, output.getNumSamples()), 1.1f * ownStep);

    // Between the fades the audio is the input itself.
    for (int c = 0; c < 2; ++c)
        for (int i = blockSize * 25; i < blockSize * 40; ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i)) << c << " " << i;
}
