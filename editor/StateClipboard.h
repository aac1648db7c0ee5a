#pragma once

#include <juce_core/juce_core.h>

// One slot's worth of state, shared by every editor of every instance in the process, so a slot copied in one
// instance can be pasted into another. Lives from its first use until the module unloads. Every read and write
// of the fields holds `lock`; take no slot operation's lock while holding it.
struct StateClipboard
{
    juce::CriticalSection lock;
    // The slot's parameter state in the framework's binary XML form; empty until something is copied.
    juce::MemoryBlock state;
    juce::String presetPath;
    bool dirty = false;
    bool hasBaseline = false;
    juce::Array<float> baseline;
};

StateClipboard& getStateClipboard();
