/*
 * Runs one plug-in instance. The constructor builds the parameter tree, caches the raw value
 * pointers and the baseline parameters, and listens for changes to the fifteen baseline
 * parameters. When a default preset file exists, it loads it into both A/B slots, then records
 * slot A's baseline for both. prepareToPlay seeds the inactive slot and prepares the chain, and
 * both audio callbacks pass buffers to the chain only after that. Change notifications requested
 * on any thread merge through one flag and are delivered on the message thread, either by the
 * async updater or by the 20 ms poll.
 */
#include "plugin/PluginProcessor.h"

#include "plugin/ParameterLayout.h"
#include "presets/PresetNameRules.h"
#include "state/SlotStateTree.h"

//==============================================================================
PivraAudioProcessor::PivraAudioProcessor()
    : PivraAudioProcessor (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory))
{
}

PivraAudioProcessor::PivraAudioProcessor (const juce::File& applicationDataFolder)
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, SlotStateTree::parameterStateType, buildParameterLayout())
{
    // The preset manager works on the tree, so it is created only once the tree exists.
    presetManager = std::make_unique<PresetManager> (parameters, "Pivra", applicationDataFolder);

    // Filled in RawParameter order. An id the tree lacks points at a shared zero, so the chain
    // never reads through null.
    for (size_t i = 0; i < rawParameterIds.size(); ++i)
        rawParameterValues[i] = getRawParameterPointer (rawParameterIds[i]);

    // Looked up by baseline index; an id the tree lacks stays null, which the warm-up loop below
    // skips.
    for (size_t i = 0; i < baselineParameterIds.size(); ++i)
        baselineParameters[i] = parameters.getParameter (baselineParameterIds[i]);

    // The bypass is not among these ids, so its changes never reach parameterChanged.
    for (const auto* id : baselineParameterIds)
        parameters.addParameterListener (id, this);

    // Each tree listener list allocates its iterator record on its first call: make that call here, not on the audio thread.
    for (auto* parameter : baselineParameters)
        if (parameter != nullptr)
            parameter->sendValueChangedMessageToListeners (parameter->getValue());

    // Both slots start unchanged, with A active, before the default preset is applied.
    slotDirtyMask[0] = 0;
    slotDirtyMask[1] = 0;
    activeSlot = 0;

    const auto defaultFile = presetManager->resolvePresetFile (PresetNameRules::defaultPresetName);

    // An unresolved name gives an empty File; both that and a missing file skip the load, leaving
    // the layout defaults.
    if (defaultFile != juce::File() && defaultFile.existsAsFile())
    {
        // Started before the load, so the parameter changes the load causes fall inside the
        // hold-off window; both slots are then seeded from the loaded state.
        startChangeHoldOff();
        presetManager->loadPresetFile (defaultFile);
        seedBothSlotsFromLiveState();
    }

    // Without the default preset both blobs stay empty until prepareToPlay seeds the inactive one.
    recordSlotABaselineForBoth();
}

PivraAudioProcessor::~PivraAudioProcessor()
{
    // Cancels any pending change notification first, so a late handleAsyncUpdate from the poll
    // finds the flag cleared and sends nothing.
    cancelPendingUpdate();
    changeNotificationPending = false;

    for (const auto* id : baselineParameterIds)
        parameters.removeParameterListener (id, this);
}

//==============================================================================
const juce::String PivraAudioProcessor::getName() const { return "Pivra"; }
double PivraAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool PivraAudioProcessor::acceptsMidi() const { return false; }
bool PivraAudioProcessor::producesMidi() const { return false; }
bool PivraAudioProcessor::hasEditor() const { return true; }
// A single fixed program: presets go through the preset manager, not the host's program list.
int PivraAudioProcessor::getNumPrograms() { return 1; }
int PivraAudioProcessor::getCurrentProgram() { return 0; }
void PivraAudioProcessor::setCurrentProgram (int) {}
const juce::String PivraAudioProcessor::getProgramName (int) { return {}; }
void PivraAudioProcessor::changeProgramName (int, const juce::String&) {}

// createEditor is defined beside the editor (editor/PluginEditor.cpp): the core includes no GUI.

bool PivraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The output must be mono or stereo and the input the same set, so mono in with stereo out is
    // refused.
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void PivraAudioProcessor::processorLayoutsChanged()
{
    busLayoutCounter.fetch_add (1);
}

juce::VST3ClientExtensions* PivraAudioProcessor::getVST3ClientExtensions()
{
    // Points at a member, so the extension lives exactly as long as this processor.
    return &meterTap;
}

//==============================================================================
void PivraAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    seedInactiveSlotOnce();

    // The chain is sized for the output channel count, which isBusesLayoutSupported keeps equal to
    // the input's.
    chain.prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
    // Set only after the chain is prepared; until then both audio callbacks return the buffer as
    // it came.
    prepared = true;
}

void PivraAudioProcessor::releaseResources()
{
    // Drops any change notification that is still pending.
    cancelPendingUpdate();
    changeNotificationPending = false;
}

void PivraAudioProcessor::reset()
{
    chain.resetDspState();
}

void PivraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A host that processes before preparing gets its audio back untouched.
    if (! prepared)
        return;

    chain.processBlock (buffer);
}

void PivraAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (! prepared)
        return;

    // The same chain call with the bypass flag set.
    chain.processBlock (buffer, true);
}

//==============================================================================
void PivraAudioProcessor::requestChangeNotification() noexcept
{
    // Counted on every call, even when a message is already pending, so a poller sees each change
    // while listeners get one message for a burst.
    stateChangeCounter.fetch_add (1);

    // Only the call that raises the pending flag can post, and only while holding the message
    // manager's lock. Otherwise the flag stays raised for the 20 ms poll, and later calls find it
    // raised and post nothing.
    bool expected = false;

    // Asking whether this is the message thread takes the message manager's lock; asking whether this thread
    // holds that lock (as the message thread always does) takes nothing.
    if (changeNotificationPending.compare_exchange_strong (expected, true)
        && juce::MessageManager::existsAndIsLockedByCurrentThread())
        triggerAsyncUpdate();
}

void PivraAudioProcessor::handleAsyncUpdate()
{
    // Reached from both the async update and the poll. The exchange lets only the first caller
    // clear the flag and send, so each raised flag yields one message.
    if (changeNotificationPending.exchange (false))
        sendChangeMessage();
}

std::atomic<float>* PivraAudioProcessor::getRawParameterPointer (const juce::String& id) const noexcept
{
    // Never written: an id that the tree does not hold reads as 0.
    static std::atomic<float> missingParameterValue { 0.0f };

    if (auto* value = parameters.getRawParameterValue (id))
        return value;

    // Shared by every instance and every missing id.
    return &missingParameterValue;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The framework's entry point; each instance it creates uses the user application-data folder.
    return new PivraAudioProcessor();
}
