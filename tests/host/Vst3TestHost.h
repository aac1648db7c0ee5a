#pragma once

#include "plugin/MeterTapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// A built VST3 module loaded the way a host loads it: through the framework's own VST3 hosting, which
// talks to the module only through its exported factory and the VST3 interfaces. Message thread only.
class Vst3TestHost
{
public:
    // The module's first audio effect class, instantiated; null with a reason when that fails.
    static std::unique_ptr<Vst3TestHost> load (const juce::File& bundle, juce::String& error);

    // The bundle that the build made, or the one named by the environment variable PIVRA_VST3_BUNDLE.
    static juce::File builtBundle();

    juce::AudioPluginInstance& instance() const noexcept { return *plugin; }

    // The class as the host's scan lists it, and as the loaded factory describes it.
    const juce::PluginDescription& scannedDescription() const noexcept { return description; }
    juce::PluginDescription factoryDescription() const;

    // The controller's class id as 32 hex digits (the component's id shares its last eight bytes).
    juce::String controllerClassId() const;

    // The name of the unit (parameter group) that holds the parameter; empty for the root unit.
    juce::String groupNameOf (const juce::AudioProcessorParameter& parameter) const;

    bool supportsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output) const;
    bool setLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);

    // Runs the audio through the instance in place, block by block, between prepareToPlay and releaseResources;
    // afterEachBlock, when given, sees each block as the instance left it.
    using BlockCallback = std::function<void (const juce::AudioBuffer<float>& processedBlock)>;
    void process (juce::AudioBuffer<float>& audio, double sampleRate, int blockSize, const BlockCallback& afterEachBlock = {});

    // The same, a block at a time as a host's audio thread runs it: prepare, any number of blocks of at most
    // blockSize samples (on one thread at a time), release.
    void prepare (double sampleRate, int blockSize);
    void processBlock (juce::AudioBuffer<float>& block);
    void release();

    // The instance's meter values, read through the module's meter tap; false when it offers none.
    bool readMeters (PivraMeterReadings& readings) const;

    // The whole host state: the component's and the controller's VST3 states.
    juce::MemoryBlock saveState() const;
    void restoreState (const juce::MemoryBlock& state);

    // The component's own part of the host state: what the module's getState wrote.
    juce::MemoryBlock saveComponentState() const;

    // Hands the component a state of its own making (a plain parameter state, a saved document of an
    // in-process processor, or anything else) the way a host restores a project: component state, then
    // controller sync.
    bool setComponentState (const juce::MemoryBlock& componentState);

private:
    Vst3TestHost() = default;

    std::unique_ptr<juce::XmlElement> saveHostStateXml() const;

    struct ReleaseInterface
    {
        void operator() (Steinberg::FUnknown* object) const noexcept { object->release(); }
    };

    // Declared in this order so that the tap is released before the instance, and the instance goes
    // before the format that loaded its module.
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<IPivraMeterTap, ReleaseInterface> meterTap;

    JUCE_DECLARE_NON_COPYABLE (Vst3TestHost)
};
