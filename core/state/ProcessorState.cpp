// The instance state that the host saves with its project: "PivraState" with both slots, and the plain
// "PivraParams" parameter state accepted on restore. The host hands back whatever bytes a project file
// holds, so everything here is read as outside input and no exception leaves these calls.
#include "plugin/PluginProcessor.h"

#include "presets/PresetNameRules.h"
#include "state/SafeXml.h"
#include "state/SlotStateTree.h"
#include "state/StateEncoding.h"

namespace
{
    constexpr auto defaultPresetName = PresetNameRules::defaultPresetName;
    constexpr const char* stateTag = "PivraState";
    constexpr std::array<const char*, 2> stateChildNames { "STATE_A", "STATE_B" };
    constexpr std::array<const char*, 2> baselineChildNames { "BASELINE_A", "BASELINE_B" };
    constexpr std::array<const char*, 2> presetPathAttributes { "presetAPath", "presetBPath" };
    constexpr std::array<const char*, 2> dirtyMaskAttributes { "dirtyMaskA", "dirtyMaskB" };

    constexpr juce::int32 maskBits = (juce::int32 (1) << numBaselineParameters) - 1;

    // Preset names are short paths; anything longer did not come from this plug-in.
    constexpr int longestStoredPresetPath = 1024;

    juce::String storedPresetPath (const juce::XmlElement& document, const char* attribute)
    {
        if (! document.hasAttribute (attribute))
            return defaultPresetName;

        const auto& path = document.getStringAttribute (attribute);
        return path.length() <= longestStoredPresetPath ? path : juce::String (defaultPresetName);
    }
}

//==============================================================================
void PivraAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    try
    {
        const juce::ScopedLock operation (slotOperationLock);

        juce::XmlElement root (stateTag);
        root.setAttribute ("isStateA", isStateA.load() ? 1 : 0);
        root.setAttribute ("uiShortcutsEnabled", uiShortcutsEnabled.load() ? 1 : 0);
        root.setAttribute ("globalBypassOn", rawParameterValues[static_cast<size_t> (RawParameter::bypassOn)]->load() > 0.5f ? 1 : 0);

        {
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            captureStateIntoSlot (slotState[isStateA.load() ? 0 : 1]);
        }

        const std::array<juce::MemoryBlock, 2> blobs { copyOfSlotState (0), copyOfSlotState (1) };

        for (size_t slot = 0; slot < 2; ++slot)
            root.createNewChildElement (stateChildNames[slot])->addTextElement (blobs[slot].toBase64Encoding());

        for (size_t slot = 0; slot < 2; ++slot)
            root.setAttribute (presetPathAttributes[slot], getSlotPresetPath (static_cast<int> (slot)));

        for (size_t slot = 0; slot < 2; ++slot)
            root.setAttribute (dirtyMaskAttributes[slot], static_cast<int> (slotDirtyMask[slot].load()));

        for (size_t slot = 0; slot < 2; ++slot)
            root.createNewChildElement (baselineChildNames[slot])->addTextElement (slotBaselineToBase64 (static_cast<int> (slot)));

        root.setAttribute ("pluginVersion", JucePlugin_VersionString);

        juce::MemoryBlock document;
        copyXmlToBinary (root, document);
        destData.swapWith (document);
    }
    catch (...)
    {
        destData.reset();
    }
}

void PivraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    try
    {
        if (data == nullptr || sizeInBytes <= 0)
            return;

        auto xml = SafeXml::parseBinary (data, static_cast<size_t> (sizeInBytes), SafeXml::hostStateLimits);

        if (xml == nullptr)
            return;

        if (xml->hasTagName (stateTag))
            restoreFullState (*xml);
        else if (xml->hasTagName (SlotStateTree::parameterStateType.toString()))
            restorePlainState (*xml);
    }
    catch (...)
    {
        // A state that cannot be restored leaves the instance as far as it got; the host hears nothing.
    }
}

//==============================================================================
void PivraAudioProcessor::restoreFullState (const juce::XmlElement& document)
{
    const auto bypassOn = StateEncoding::readIntAttribute (document, "globalBypassOn", 0) != 0;

    // Decoded before any lock is taken; a text whose byte count does not fit leaves that slot's blob.
    std::array<std::optional<juce::MemoryBlock>, 2> decoded;

    for (size_t slot = 0; slot < 2; ++slot)
    {
        if (const auto* child = document.getChildByName (stateChildNames[slot]))
        {
            juce::MemoryBlock blob;

            if (StateEncoding::decodeBlock (child->getAllSubText(), SafeXml::hostStateLimits.maximumBytes, blob))
                decoded[slot] = std::move (blob);
        }
    }

    const juce::ScopedLock operation (slotOperationLock);

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);

        for (size_t slot = 0; slot < 2; ++slot)
            if (decoded[slot].has_value())
                slotState[slot].swapWith (*decoded[slot]);
    }

    setActiveSlot (document.getBoolAttribute ("isStateA", true) ? 0 : 1);
    uiShortcutsEnabled = StateEncoding::readIntAttribute (document, "uiShortcutsEnabled", 1) != 0;

    const auto active = isStateA.load() ? 0 : 1;
    applySlotState (copyOfSlotState (active));

    for (size_t slot = 0; slot < 2; ++slot)
    {
        setPresetPathOf (static_cast<int> (slot), storedPresetPath (document, presetPathAttributes[slot]));
        slotDirtyMask[slot] = StateEncoding::readIntAttribute (document, dirtyMaskAttributes[slot], 0) & maskBits;
    }

    const std::array<bool, 2> baselineRead { readSlotBaselineElement (0, document, baselineChildNames[0]),
                                             readSlotBaselineElement (1, document, baselineChildNames[1]) };

    // A slot saved without a usable baseline: the active one records the state just applied; the
    // inactive one records its own when entered, never the active slot's live values.
    for (int slot = 0; slot < 2; ++slot)
    {
        if (baselineRead[static_cast<size_t> (slot)])
            continue;

        if (slot == active)
        {
            captureSlotBaseline (slot);
        }
        else
        {
            clearSlotBaselineFromState (slot);
            slotDirtyMask[static_cast<size_t> (slot)] = 0;
        }
    }

    if (! document.hasAttribute (dirtyMaskAttributes[static_cast<size_t> (active)]))
        updateSlotDirtyMask (active);

    slotsSeeded = true;

    if (auto* bypass = parameters.getParameter (ParameterIds::bypassOn))
    {
        bypass->beginChangeGesture();
        bypass->setValueNotifyingHost (bypassOn ? 1.0f : 0.0f);
        bypass->endChangeGesture();
    }

    requestChangeNotification();
}

void PivraAudioProcessor::restorePlainState (juce::XmlElement& document)
{
    // Whatever the case of the root's name, the parameter tree keeps its own type.
    auto state = SafeXml::withType (SafeXml::toValueTree (document), SlotStateTree::parameterStateType);

    if (! state.isValid())
        return;

    SlotStateTree::dropNonFiniteParameterValues (state);

    const juce::ScopedLock operation (slotOperationLock);

    parameters.replaceState (state);
    seedBothSlotsFromLiveState();
    recordSlotABaselineForBoth();
    requestChangeNotification();
}

bool PivraAudioProcessor::readSlotBaselineElement (int slot, const juce::XmlElement& document, juce::StringRef childName)
{
    const auto* child = document.getChildByName (childName);
    Baseline values {};

    if (child == nullptr || ! StateEncoding::decodeBaseline (child->getAllSubText(), values))
        return false;

    setSlotBaseline (slot, values, true);
    return true;
}

juce::String PivraAudioProcessor::slotBaselineToBase64 (int slot) const
{
    return StateEncoding::encodeBaseline (readSlotBaselineValues (slot));
}
