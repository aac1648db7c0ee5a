// A preset file with any content, loaded by the preset store into the live parameters.
#include "FuzzSupport.h"

namespace
{
    // Kept to the end of the process, as the framework is.
    PivraAudioProcessor& processor()
    {
        static auto* instance = new PivraAudioProcessor();
        return *instance;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& store = *processor().presetManager;
    const auto file = store.getUserFolder().getChildFile ("Fuzzed.qel");

    if (! file.replaceWithData (data, size))
        return 0;

    // Every load starts from the same parameters, so that an input reproduces alone.
    store.loadPresetFile (store.resolvePresetFile ("Factory/Default"));
    store.loadPresetFile (store.resolvePresetFile ("User/Fuzzed"));
    FuzzSupport::requireFiniteParameters (processor());

    FuzzSupport::drainMessagesEvery (512);
    return 0;
}
