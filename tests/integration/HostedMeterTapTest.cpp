#include "DemoSignal.h"
#include "HostedModule.h"

#include <cmath>

namespace
{
    using namespace HostedIndex;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    class HostedMeterTap : public HostedModuleTest
    {
    protected:
        PivraMeterReadings read() const
        {
            PivraMeterReadings readings {};
            EXPECT_TRUE (host->readMeters (readings));
            return readings;
        }
    };

    juce::AudioBuffer<float> sine (int numChannels, float amplitude, double seconds)
    {
        juce::AudioBuffer<float> audio (numChannels, static_cast<int> (seconds * sampleRate));

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate)));

        return audio;
    }
}

// Read after every block, the counter moves by one and the peaks are those of the block the host got
// back, the last one shorter than the others; in mono both peaks are the one channel's.
TEST_F (HostedMeterTap, CountsEveryBlockAndReportsItsOutputPeaks)
{
    const auto fresh = read();
    EXPECT_EQ (fresh.meterBlockCounter, 0);
    EXPECT_EQ (fresh.outputPeakDb[0], -100.0f);
    EXPECT_EQ (fresh.outputPeakDb[1], -100.0f);

    for (const auto& set : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (set.getDescription());
        ASSERT_TRUE (host->setLayout (set, set));

        auto audio = DemoSignal::make (set.size(), sampleRate, 0.25);
        auto expectedCounter = read().meterBlockCounter;
        int blocks = 0;

        host->process (audio, sampleRate, blockSize, [&] (const juce::AudioBuffer<float>& block)
        {
            const auto readings = read();
            EXPECT_EQ (readings.meterBlockCounter, ++expectedCounter);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto peak = block.getMagnitude (std::min (ch, set.size() - 1), 0, block.getNumSamples());
                EXPECT_FLOAT_EQ (readings.outputPeakDb[ch], juce::Decibels::gainToDecibels (peak, -100.0f)) << "block " << blocks;
            }

            ++blocks;
        });

        EXPECT_EQ (blocks, (audio.getNumSamples() + blockSize - 1) / blockSize);
        EXPECT_GT (read().outputPeakDb[0], -20.0f);
    }
}

// A signal near full scale into a Clamp at -20 dB: the Clamp entries and the totals show the reduction,
// the switched-off Grit none. Bypassed, the eight entries all read 0 dB.
TEST_F (HostedMeterTap, ShowsClampReductionAndNoneWhenBypassed)
{
    parameterAt (clamp).setValueNotifyingHost (parameterAt (clamp).getValueForText ("-20"));

    auto loud = sine (2, 0.9f, 0.5);
    host->process (loud, sampleRate, blockSize);

    const auto clamped = read();

    for (size_t entry : { 4, 5, 6, 7 })
        EXPECT_LT (clamped.stageGainDb[entry], -15.0f) << "entry " << entry;

    EXPECT_LE (clamped.stageGainDb[6], clamped.stageGainDb[4]);
    EXPECT_LE (clamped.stageGainDb[7], clamped.stageGainDb[5]);
    EXPECT_EQ (clamped.stageGainDb[2], 0.0f);
    EXPECT_EQ (clamped.stageGainDb[3], 0.0f);

    parameterAt (bypass).setValueNotifyingHost (1.0f);
    loud = sine (2, 0.9f, 0.25);
    host->process (loud, sampleRate, blockSize);

    const auto bypassed = read();
    EXPECT_EQ (bypassed.meterBlockCounter, clamped.meterBlockCounter + (loud.getNumSamples() + blockSize - 1) / blockSize);

    for (size_t entry = 0; entry < 8; ++entry)
        EXPECT_EQ (bypassed.stageGainDb[entry], 0.0f) << "entry " << entry;
}
