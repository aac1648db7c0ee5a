/*
 * Implements the plugin's audio processor: the parameter tree, a preset manager, a DSP chain and
 * two state slots. Each slot has a serialised state blob, a per-parameter baseline, a dirty mask
 * and a preset path. The constructor loads the factory default preset when its file exists, copies
 * that state into both slots and takes a baseline that both slots share. If no default file
 * exists, prepareToPlay seeds the inactive slot on first use. Host state goes through size-limited
 * XML parsing before it replaces the tree. Change notifications are coalesced: an atomic flag lets
 * only one async update be queued at a time, while a counter still records every request.
 */
#include "PluginProcessor.h"

#include "HoldOffDeadline.h"
#include "ParameterLayout.h"
#include "SafeXml.h"

namespace
{
    const juce::Identifier parameterTreeType ("PivraParams");
    const juce::Identifier paramType ("PARAM");
    const juce::Identifier idProperty ("id");
    const juce::Identifier isStateAProperty ("isStateA");
    const juce::Identifier presetNameProperty ("presetName");

    constexpr const char* defaultPresetName = "Factory/Default";

    // Any slot at or below 0 maps to 0 and anything else to 1. For example -3 gives 0, and 1 or 5
    // give 1.
    int clampSlot (int slot) noexcept { return slot <= 0 ? 0 : 1; }

    void removeParamsById (juce::ValueTree& tree, const juce::String& id)
    {
        // The loop walks backwards so that removing a child does not shift the indices still to be
        // visited. Every matching child is removed, not just the first.
        for (int i = tree.getNumChildren(); --i >= 0;)
        {
            const auto child = tree.getChild (i);

            if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
                tree.removeChild (i, nullptr);
        }
    }

    // A slot's state leaves out the A/B flag, the preset name and bypass, so switching slots never
    // changes them.
    void stripSlotExcludedState (juce::ValueTree& tree)
    {
        tree.removeProperty (isStateAProperty, nullptr);
        tree.removeProperty (presetNameProperty, nullptr);
        removeParamsById (tree, ParameterIds::bypassOn);
    }
}

//==============================================================================
PivraAudioProcessor::PivraAudioProcessor()
    : PivraAudioProcessor (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory))
{
}

PivraAudioProcessor::PivraAudioProcessor (const juce::File& applicationDataFolder)
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, parameterTreeType, buildParameterLayout())
{
    presetManager = std::make_unique<PresetManager> (parameters, "Pivra", applicationDataFolder);

    // Ids the tree lacks get the shared zero value from getRawParameterPointer instead of null, so
    // later loads through these pointers need no null check.
    for (size_t i = 0; i < rawParameterIds.size(); ++i)
        rawParameterValues[i] = getRawParameterPointer (rawParameterIds[i]);

    for (const auto* id : baselineParameterIds)
        parameters.addParameterListener (id, this);

    slotDirtyMask[0] = 0;
    slotDirtyMask[1] = 0;
    activeSlot = 0;

    const auto defaultFile = presetManager->resolvePresetFile (defaultPresetName);

    // An empty File counts as "no default preset", just like a path that does not exist.
    if (defaultFile != juce::File() && defaultFile.existsAsFile())
    {
        // The hold-off window is opened before the preset loads, so the load's parameter changes
        // happen inside it.
        startChangeHoldOff();
        presetManager->loadPresetFile (defaultFile);

        {
            // slotStateLock guards both blobs. Slot 1 is copied from slot 0, so A and B start
            // identical.
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            captureStateIntoSlot (slotState[0]);
            slotState[1] = slotState[0];
        }

        isStateA = true;
        activeSlot = 0;
        // slotsSeeded stops prepareToPlay from seeding the slots a second time.
        slotsSeeded = true;

        const juce::ScopedLock nameLock (slotNameLock);
        slotPresetPath = { defaultPresetName, defaultPresetName };
    }

    // The baseline comes from whatever the parameters now hold: the default preset if it loaded,
    // otherwise the layout defaults. Slot 1 receives the same values.
    captureSlotBaseline (0);

    for (size_t i = 0; i < numBaselineParameters; ++i)
        slotBaseline[1][i].store (slotBaseline[0][i].load (std::memory_order_relaxed), std::memory_order_relaxed);

    slotHasBaseline[1] = true;
    // The masks are cleared last, so both slots start clean whatever ran during construction.
    slotDirtyMask[0] = 0;
    slotDirtyMask[1] = 0;
}

PivraAudioProcessor::~PivraAudioProcessor()
{
    // Any queued update is cancelled and the flag cleared before the listeners are removed, so no
    // change message is sent from a processor being destroyed.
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
int PivraAudioProcessor::getNumPrograms() { return 1; }
int PivraAudioProcessor::getCurrentProgram() { return 0; }
void PivraAudioProcessor::setCurrentProgram (int) {}
const juce::String PivraAudioProcessor::getProgramName (int) { return {}; }
void PivraAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* PivraAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool PivraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    // Only mono or stereo output is accepted, and the input must match it. Mono in with stereo out
    // is refused.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void PivraAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // This seeding runs only when the constructor found no default preset. The inactive slot takes
    // the current state, and only if its blob is still empty.
    if (! slotsSeeded.load())
    {
        // When isStateA is true the active slot is 0, so the inactive one is 1.
        const auto inactive = isStateA.load() ? 1 : 0;
        const juce::SpinLock::ScopedLockType lock (slotStateLock);

        if (slotState[static_cast<size_t> (inactive)].isEmpty())
            captureStateIntoSlot (slotState[static_cast<size_t> (inactive)]);

        slotsSeeded = true;
    }

    chain.prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
    // This flag is the only gate on processBlock; releaseResources leaves it set.
    prepared = true;
}

void PivraAudioProcessor::releaseResources()
{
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

//==============================================================================
void PivraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // If createXml fails, destData is left as it was.
    if (const auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void PivraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;

    // Parsing is bounded by the host-state limits. A null result, or a root tag other than the
    // parameter tree's, is ignored and the current state stays.
    auto xml = SafeXml::parseBinary (data, static_cast<size_t> (sizeInBytes), SafeXml::hostStateLimits);

    if (xml == nullptr || ! xml->hasTagName (parameterTreeType.toString()))
        return;

    auto tree = SafeXml::withType (SafeXml::toValueTree (*xml), parameterTreeType);

    if (! tree.isValid())
        return;

    // Non-finite values are dropped before replaceState, so they never reach the parameters. The
    // DSP reset request and the notification follow only a successful replacement.
    SafeXml::dropNonFiniteParameterValues (tree);
    parameters.replaceState (tree);
    requestDspReset();
    requestChangeNotification();
}

//==============================================================================
void PivraAudioProcessor::requestChangeNotification() noexcept
{
    // For example, three calls before the message thread runs add 3 to the counter but queue one
    // async update, which sends one change message.
    stateChangeCounter.fetch_add (1);

    bool expected = false;

    if (changeNotificationPending.compare_exchange_strong (expected, true))
        triggerAsyncUpdate();
}

void PivraAudioProcessor::handleAsyncUpdate()
{
    // Clearing the flag here lets the next request queue a new update. If releaseResources or the
    // destructor already cleared it, nothing is sent.
    if (changeNotificationPending.exchange (false))
        sendChangeMessage();
}

std::atomic<float>* PivraAudioProcessor::getRawParameterPointer (const juce::String& id) const noexcept
{
    // Never written: an id that the tree does not hold reads as 0.
    static std::atomic<float> missingParameterValue { 0.0f };

    if (auto* value = parameters.getRawParameterValue (id))
        return value;

    return &missingParameterValue;
}

//==============================================================================
void PivraAudioProcessor::parameterChanged (const juce::String&, float)
{
}

void PivraAudioProcessor::startChangeHoldOff() noexcept
{
    startChangeHoldOffFor (stateHoldOffMs);
}

void PivraAudioProcessor::startChangeHoldOffFor (juce::uint32 milliseconds) noexcept
{
    // Requests longer than stateHoldOffMs are capped at stateHoldOffMs.
    HoldOffDeadline::extend (changeHoldOffUntil, juce::Time::getMillisecondCounter(),
                             std::min (milliseconds, stateHoldOffMs), stateHoldOffMs);
}

bool PivraAudioProcessor::isInChangeHoldOff() const noexcept
{
    return HoldOffDeadline::isPending (juce::Time::getMillisecondCounter(), changeHoldOffUntil.load(), stateHoldOffMs);
}

void PivraAudioProcessor::requestDspReset() noexcept
{
    dspResetRequested.store (true);
}

juce::String PivraAudioProcessor::getSlotPresetPath (int slot) const
{
    const juce::ScopedLock lock (slotNameLock);
    return slotPresetPath[static_cast<size_t> (clampSlot (slot))];
}

bool PivraAudioProcessor::hasBaseline (int slot) const noexcept
{
    return slotHasBaseline[static_cast<size_t> (clampSlot (slot))].load (std::memory_order_relaxed);
}

bool PivraAudioProcessor::isSlotDirty (int slot) const noexcept
{
    return slotDirtyMask[static_cast<size_t> (clampSlot (slot))].load (std::memory_order_relaxed) != 0;
}

bool PivraAudioProcessor::writeStateBlob (const juce::ValueTree& tree, juce::MemoryBlock& blob) const
{
    // Resetting first means a failed createXml leaves an empty blob and returns false.
    blob.reset();

    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, blob);

    return ! blob.isEmpty();
}

void PivraAudioProcessor::captureStateIntoSlot (juce::MemoryBlock& blob)
{
    auto state = parameters.copyState();
    stripSlotExcludedState (state);
    writeStateBlob (state, blob);
}

void PivraAudioProcessor::captureSlotBaseline (int slot)
{
    const auto s = static_cast<size_t> (clampSlot (slot));

    // Ids the tree does not know are skipped and keep their old baseline. getValue gives the
    // normalised 0 to 1 value.
    for (size_t i = 0; i < numBaselineParameters; ++i)
        if (auto* parameter = parameters.getParameter (baselineParameterIds[i]))
            slotBaseline[s][i].store (parameter->getValue(), std::memory_order_relaxed);

    slotHasBaseline[s] = true;
    slotDirtyMask[s] = 0;
    // Taking a baseline clears the slot's dirty mask and queues a change notification.
    requestChangeNotification();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PivraAudioProcessor();
}
