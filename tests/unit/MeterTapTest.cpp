#include "plugin/MeterTapInterface.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

// The tap as the module's audio component hands it out: only for its own interface id, reference
// counted, reading the processor's meter values, and harmless once the processor is gone.
TEST (MeterTap, ReadsTheMetersAndOutlivesItsProcessorHarmlessly)
{
    auto processor = std::make_unique<PivraAudioProcessor>();
    auto* extensions = processor->getVST3ClientExtensions();
    ASSERT_NE (extensions, nullptr);

    // Every other interface stays the framework's to answer.
    void* object = &processor;
    EXPECT_EQ (extensions->queryIAudioProcessor (Steinberg::FUnknown::iid, &object), Steinberg::kNoInterface);
    EXPECT_EQ (object, nullptr);

    ASSERT_EQ (extensions->queryIAudioProcessor (IPivraMeterTap::iid, &object), Steinberg::kResultOk);
    auto* tap = static_cast<IPivraMeterTap*> (object);

    void* same = nullptr;
    ASSERT_EQ (tap->queryInterface (Steinberg::FUnknown::iid, &same), Steinberg::kResultOk);
    EXPECT_EQ (same, tap);
    EXPECT_EQ (tap->release(), 2u);  // the processor's reference and ours remain

    processor->outputPeakDb[0] = -7.5f;
    processor->outputPeakDb[1] = -3.25f;
    processor->meterBlockCounter = 41;

    for (size_t i = 0; i < 8; ++i)
        processor->stageGainDb[i] = -static_cast<float> (i);

    PivraMeterReadings readings {};
    ASSERT_EQ (tap->readMeters (&readings), Steinberg::kResultOk);
    EXPECT_EQ (readings.outputPeakDb[0], -7.5f);
    EXPECT_EQ (readings.outputPeakDb[1], -3.25f);
    EXPECT_EQ (readings.meterBlockCounter, 41);

    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (readings.stageGainDb[i], -static_cast<float> (i));

    EXPECT_EQ (tap->readMeters (nullptr), Steinberg::kInvalidArgument);

    // A host that keeps the tap past the instance reads nothing, and its release is the last.
    processor.reset();
    PivraMeterReadings untouched {};
    untouched.meterBlockCounter = 7;
    EXPECT_EQ (tap->readMeters (&untouched), Steinberg::kResultFalse);
    EXPECT_EQ (untouched.meterBlockCounter, 7);
    EXPECT_EQ (tap->release(), 0u);
}
