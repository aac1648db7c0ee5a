/*
 * Loads a VST3 bundle through the framework's VST3PluginFormat, creates an instance of its first
 * class and asks that instance's IComponent for the meter tap, keeping its own reference to it.
 * Audio runs through prepare, processBlock and release, and process wraps these for a whole
 * buffer. State goes through the framework's host state, an XML document that holds the
 * component's state as base64 under "IComponent"; setComponentState swaps only that part and then
 * restores the whole document. Every call except load and builtBundle needs the instance that load
 * made.
 */
#include "Vst3TestHost.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wconversion", "-Wsign-conversion", "-Wnon-virtual-dtor",
                                     "-Wextra", "-Wfloat-conversion", "-Wnontrivial-memcall")
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
    // Used only to create the instance; prepare later sets the rate and block size that audio
    // actually runs at.
    constexpr double creationSampleRate = 48000.0;
    constexpr int creationBlockSize = 512;

    juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    // Calls back with the instance's audio component, as the framework's VST3 hosting exposes it.
    template <typename Use>
    void withComponent (juce::AudioPluginInstance& plugin, Use&& use)
    {
        // The callback runs only when the instance is a VST3 client with a component pointer, so
        // for anything else it never runs and callers keep their default results.
        struct Visitor final : juce::ExtensionsVisitor
        {
            explicit Visitor (Use& u) : useComponent (u) {}

            void visitVST3Client (const VST3Client& client) override
            {
                if (auto* component = client.getIComponentPtr())
                    useComponent (*component);
            }

            Use& useComponent;
        } visitor { use };

        plugin.getExtensions (visitor);
    }

    constexpr const char* componentStateTag = "IComponent";
}

juce::File Vst3TestHost::builtBundle()
{
    // The environment variable takes precedence over the build's path; with neither, an empty File
    // comes back and load refuses it.
    if (const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("PIVRA_VST3_BUNDLE", {}); fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);

   #ifdef PIVRA_BUILT_VST3_BUNDLE
    return juce::File (PIVRA_BUILT_VST3_BUNDLE);
   #else
    return {};
   #endif
}

std::unique_ptr<Vst3TestHost> Vst3TestHost::load (const juce::File& bundle, juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no VST3 bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    std::unique_ptr<Vst3TestHost> host (new Vst3TestHost());
    juce::OwnedArray<juce::PluginDescription> classes;
    // Fills one description for each class the module's factory offers; only the first one is
    // used.
    host->format.findAllTypesForFile (classes, bundle.getFullPathName());

    if (classes.isEmpty())
    {
        error = "the module at " + bundle.getFullPathName() + " offers no audio effect class";
        return nullptr;
    }

    host->description = *classes.getFirst();
    host->plugin = host->format.createInstanceFromDescription (host->description, creationSampleRate, creationBlockSize, error);

    if (host->plugin == nullptr)
    {
        error = "could not instantiate " + host->description.name + ": " + error;
        return nullptr;
    }

    // Under the VST3 rules queryInterface hands back a reference of its own, which
    // ReleaseInterface gives back; a module without the tap leaves meterTap null, and readMeters
    // then returns false.
    withComponent (*host->plugin, [&host] (Steinberg::Vst::IComponent& component)
    {
        void* tap = nullptr;

        if (component.queryInterface (IPivraMeterTap::iid, &tap) == Steinberg::kResultOk && tap != nullptr)
            host->meterTap.reset (static_cast<IPivraMeterTap*> (tap));
    });

    return host;
}

juce::PluginDescription Vst3TestHost::factoryDescription() const
{
    return plugin->getPluginDescription();
}

juce::String Vst3TestHost::controllerClassId() const
{
    juce::String result;

    withComponent (*plugin, [&result] (Steinberg::Vst::IComponent& component)
    {
        Steinberg::TUID id {};

        if (component.getControllerClassId (id) == Steinberg::kResultOk)
            result = juce::String::toHexString (id, static_cast<int> (sizeof (id)), 0).toUpperCase();
    });

    return result;
}

juce::String Vst3TestHost::groupNameOf (const juce::AudioProcessorParameter& parameter) const
{
    // The const_cast is there because the tree's lookup takes a non-const pointer; a parameter
    // that belongs to no group gives an empty name.
    const auto groups = plugin->getParameterTree().getGroupsForParameter (const_cast<juce::AudioProcessorParameter*> (&parameter));
    return groups.isEmpty() ? juce::String() : groups.getLast()->getName();
}

bool Vst3TestHost::supportsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output) const
{
    return plugin->checkBusesLayoutSupported (layoutOf (input, output));
}

bool Vst3TestHost::setLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    return plugin->setBusesLayout (layoutOf (input, output));
}

void Vst3TestHost::process (juce::AudioBuffer<float>& audio, double sampleRate, int blockSize, const BlockCallback& afterEachBlock)
{
    prepare (sampleRate, blockSize);

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // This buffer refers to audio's own memory from start onward, so the instance processes
        // audio in place and the callback sees the same samples; the last block can be shorter,
        // for example 24000 samples in blocks of 512 end with one of 192.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                        std::min (blockSize, audio.getNumSamples() - start));
        processBlock (block);

        if (afterEachBlock)
            afterEachBlock (block);
    }

    release();
}

void Vst3TestHost::prepare (double sampleRate, int blockSize)
{
    // The rate and buffer size are set before prepareToPlay so that the instance prepares with
    // them.
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
}

void Vst3TestHost::processBlock (juce::AudioBuffer<float>& block)
{
    // One buffer carries both input and output, so it needs at least as many channels as the
    // larger of the two counts.
    jassert (block.getNumChannels() >= std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()));

    juce::MidiBuffer noMidi;
    plugin->processBlock (block, noMidi);
}

void Vst3TestHost::release()
{
    plugin->releaseResources();
}

bool Vst3TestHost::readMeters (PivraMeterReadings& readings) const
{
    return meterTap != nullptr && meterTap->readMeters (&readings) == Steinberg::kResultOk;
}

juce::MemoryBlock Vst3TestHost::saveState() const
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

void Vst3TestHost::restoreState (const juce::MemoryBlock& state)
{
    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

// The framework's host state holds each side's VST3 state under its interface name, in base64.
std::unique_ptr<juce::XmlElement> Vst3TestHost::saveHostStateXml() const
{
    const auto state = saveState();
    // Returns null when the instance's state is not in the framework's binary XML form.
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
}

juce::MemoryBlock Vst3TestHost::saveComponentState() const
{
    const auto hostState = saveHostStateXml();
    juce::MemoryBlock componentState;

    // Stays empty when there is no host state or it has no component part.
    if (const auto* component = hostState != nullptr ? hostState->getChildByName (componentStateTag) : nullptr)
        componentState.fromBase64Encoding (component->getAllSubText());

    return componentState;
}

bool Vst3TestHost::setComponentState (const juce::MemoryBlock& componentState)
{
    // Replaces the component's part and keeps the controller's, so the host restores it as it would a
    // saved project.
    auto hostState = saveHostStateXml();
    // The host state is read from the instance as it is now, so the controller part that gets
    // restored is the one the instance currently holds.
    auto* component = hostState != nullptr ? hostState->getChildByName (componentStateTag) : nullptr;

    if (component == nullptr)
        return false;

    // The old text is removed rather than appended to, so the child holds only the new base64
    // state.
    component->deleteAllTextElements();
    component->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock replaced;
    juce::AudioProcessor::copyXmlToBinary (*hostState, replaced);
    restoreState (replaced);
    return true;
}
