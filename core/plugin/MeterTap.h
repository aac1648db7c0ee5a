#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The processor's VST3 client extension: its audio component answers the meter tap's interface id
// (MeterTapInterface.h) with a reader of the processor's meter values. Nothing else about the module
// changes. A host may keep the reader after the instance is gone: from then on it reads nothing.
class MeterTap final : public juce::VST3ClientExtensions
{
public:
    // The meter values that the reader copies; they must outlive this object.
    struct Sources
    {
        const std::array<std::atomic<float>, 2>& outputPeakDb;
        const std::atomic<juce::int32>& meterBlockCounter;
        const std::array<std::atomic<float>, 8>& stageGainDb;
    };

    explicit MeterTap (const Sources& sources);
    ~MeterTap() override;

    int32_t queryIAudioProcessor (const Steinberg::TUID interfaceId, void** object) override;

private:
    class Reader;
    Reader* reader;  // holds one reference; the host's references keep it alive after this object

    JUCE_DECLARE_NON_COPYABLE (MeterTap)
};
