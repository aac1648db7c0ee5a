// Loading and saving presets for the active slot of PivraAudioProcessor.
#include "plugin/PluginProcessor.h"

bool PivraAudioProcessor::loadPresetIntoActiveSlot (const juce::File& file, const juce::String& presetName,
                                                    const std::function<void()>& adjustLoadedState)
{
    const juce::ScopedLock operation (slotOperationLock);

    // Read in full before anything changes: a file that cannot be read leaves the slot as it was.
    const auto state = presetManager->readPresetState (file);

    if (! state.isValid())
        return false;

    const auto name = presetName.trim().isNotEmpty() ? presetName : presetManager->getPresetNameOf (file);

    startChangeHoldOff();
    parameters.replaceState (state);

    if (adjustLoadedState != nullptr)
        adjustLoadedState();

    setSlotPresetPath (isStateA.load (std::memory_order_relaxed) ? 0 : 1, name);
    return true;
}

PresetSaveResult PivraAudioProcessor::saveActiveSlotAsPreset (const PresetSaveTarget& target)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto result = presetManager->saveUserPresetTo (target);

    if (! result.wasOk())
        return result;

    const auto slot = isStateA.load (std::memory_order_relaxed) ? 0 : 1;
    storeSlotPresetPath (slot, target.presetName);
    captureSlotBaseline (slot);
    return result;
}
