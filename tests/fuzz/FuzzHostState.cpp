// setStateInformation with whatever bytes a project file might hold, then everything that uses what it
// stored: a save, both switches, a copy, and restoring what was saved.
#include "FuzzSupport.h"

namespace
{
    // One instance for the whole run (a new one per input costs more than the input does); every input
    // first restores the instance's own starting state, so that an input reproduces alone.
    PivraAudioProcessor& processor()
    {
        static auto* instance = new PivraAudioProcessor();
        return *instance;
    }

    const juce::MemoryBlock& startingState()
    {
        static const auto state = []
        {
            juce::MemoryBlock saved;
            processor().getStateInformation (saved);
            return saved;
        }();

        return state;
    }

    void restore (const void* data, size_t size)
    {
        processor().setStateInformation (data, static_cast<int> (size));
        FuzzSupport::requireFiniteParameters (processor());
    }

    void switchSlot()
    {
        processor().isStateA.load() ? processor().switchToSlotB() : processor().switchToSlotA();
        FuzzSupport::requireFiniteParameters (processor());
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    startingState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return 0;

    restore (startingState().getData(), startingState().getSize());
    restore (data, size);

    juce::MemoryBlock saved;
    processor().getStateInformation (saved);

    switchSlot();
    processor().copyActiveSlotToOther();
    switchSlot();
    restore (saved.getData(), saved.getSize());

    FuzzSupport::drainMessagesEvery (512);
    return 0;
}
