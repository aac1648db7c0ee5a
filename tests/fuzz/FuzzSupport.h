#pragma once

#include "plugin/PluginProcessor.h"

// What both fuzz targets share: the framework running, a home folder of their own (so nothing touches
// the real user's folders), and the checks every input must pass.
namespace FuzzSupport
{
    // Called from LLVMFuzzerInitialize: a temporary HOME, then the framework.
    void initialise();

    // Every so many inputs, delivers the change messages that processors have posted, which would
    // otherwise pile up in the queue.
    void drainMessagesEvery (int inputs);

    // Stops the run (as a crash that libFuzzer reports) when a parameter holds a value that is not finite.
    void requireFiniteParameters (PivraAudioProcessor& processor);
}
