// setStateInformation with whatever bytes a project file might hold, then everything that uses what it
// stored: a save, both switches, a copy and a save again.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return 0;

    PivraAudioProcessor processor;
    processor.setStateInformation (data, static_cast<int> (size));
    FuzzSupport::requireFiniteParameters (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    processor.isStateA.load() ? processor.switchToSlotB() : processor.switchToSlotA();
    FuzzSupport::requireFiniteParameters (processor);
    processor.copyActiveSlotToOther();
    processor.isStateA.load() ? processor.switchToSlotB() : processor.switchToSlotA();
    FuzzSupport::requireFiniteParameters (processor);

    // What was saved restores again.
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    FuzzSupport::requireFiniteParameters (processor);

    FuzzSupport::drainMessagesEvery (512);
    return 0;
}
