#pragma once

// A read-only window on the processor's meter values for hosts and tools that load the module: VST3
// carries audio and parameters but no meters. Ask the module's audio component (IComponent) for this
// interface with queryInterface; it answers with a reference that the caller releases.
//
// Plain VST3 SDK declarations only, so that a host can use this header without the rest of the project.
// As for every SDK interface, one source file of the program defines the id: DEF_CLASS_IID (IPivraMeterTap).

#if defined (__clang__) || defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // interfaces are released through release(), never deleted
#endif

#include <pluginterfaces/base/funknown.h>

#include <pluginterfaces/base/falignpush.h>

// The meter values of the last processed block.
struct PivraMeterReadings
{
    float outputPeakDb[2];               // output peak of each channel in dB, -100 for silence; right = left in mono
    Steinberg::int32 meterBlockCounter;  // processed blocks since the instance was created (wraps around)
    float stageGainDb[8];                // safe limiter L, R; Grit L, R; Clamp L, R; total L, R; each in -120..0 dB
};

#include <pluginterfaces/base/falignpop.h>

static_assert (sizeof (PivraMeterReadings) == 44, "the readings cross the module boundary: their layout is fixed");

class IPivraMeterTap : public Steinberg::FUnknown
{
public:
    // Copies the current values into readings without waiting on the audio thread. Returns kResultOk;
    // kInvalidArgument for a null pointer; kResultFalse, leaving readings untouched, once the instance
    // behind the tap is gone. Read while a block is being processed, the entries may come from two
    // successive blocks. Callable on any thread.
    virtual Steinberg::tresult PLUGIN_API readMeters (PivraMeterReadings* readings) = 0;

    static const Steinberg::FUID iid;
};

DECLARE_CLASS_IID (IPivraMeterTap, 0xC7B5ADD8, 0x77384D80, 0xA702106C, 0xE926C1F5)

#if defined (__clang__) || defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif
