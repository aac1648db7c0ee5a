// The A/B state slots of PivraAudioProcessor: switching, copying, storing, resetting, slot metadata,
// baselines and change masks, and the change hold-off.
#include "plugin/PluginProcessor.h"

#include "state/HoldOffDeadline.h"
#include "state/ParameterCompareText.h"
#include "presets/PresetNameRules.h"
#include "state/SafeXml.h"
#include "state/SlotStateTree.h"

namespace
{
    constexpr auto defaultPresetName = PresetNameRules::defaultPresetName;

    // Any slot at or below 0 is A and any other is B, so -3 maps to 0 and 7 to 1. Every index
    // derived here stays within the two-entry arrays.
    int clampSlot (int slot) noexcept { return slot <= 0 ? 0 : 1; }
    size_t slotIndex (int slot) noexcept { return static_cast<size_t> (clampSlot (slot)); }
}

//==============================================================================
juce::uint32 PivraAudioProcessor::now() const noexcept
{
    // Loads the current clock pointer and calls it, since setMillisecondClock may replace it from
    // another thread.
    return millisecondClock.load (std::memory_order_relaxed)();
}

void PivraAudioProcessor::setMillisecondClock (MillisecondClock clock) noexcept
{
    // Null puts back the framework's millisecond counter, so now() always has a function to call.
    millisecondClock.store (clock != nullptr ? clock : &juce::Time::getMillisecondCounter);
}

void PivraAudioProcessor::startChangeHoldOff() noexcept
{
    startChangeHoldOffFor (stateHoldOffMs);
}

void PivraAudioProcessor::startChangeHoldOffFor (juce::uint32 milliseconds) noexcept
{
    // The bound grows first: a deadline is trusted only that far ahead, so one left from before a counter
    // wrap holds nothing off for longer than the longest hold-off ever asked for.
    HoldOffDeadline::widen (longestChangeHoldOffMs, milliseconds);
    // A deadline that already reaches further is kept: at now 1000 a pending deadline of 1500
    // survives a 200 ms request, which would only want 1200.
    HoldOffDeadline::extend (changeHoldOffUntil, now(), milliseconds, longestChangeHoldOffMs.load());
}

bool PivraAudioProcessor::isInChangeHoldOff() const noexcept
{
    // The deadline first: whoever published it widened the bound before.
    const auto deadline = changeHoldOffUntil.load();
    // With the deadline at 1300 and a bound of 500, now 1000 leaves 300 and is pending. At now
    // 1300 nothing remains and it is not pending. At now 2000 the unsigned difference is huge, so
    // the deadline is not pending either.
    return HoldOffDeadline::isPending (now(), deadline, longestChangeHoldOffMs.load());
}

//==============================================================================
bool PivraAudioProcessor::isActiveSlot (int slot) const noexcept
{
    // True when the clamped slot's "is A" matches the flag, so slot 5 is active exactly when B is.
    return (clampSlot (slot) == 0) == isStateA.load (std::memory_order_relaxed);
}

void PivraAudioProcessor::setActiveSlot (int slot) noexcept
{
    // parameterChanged reads activeSlot while the other methods read isStateA, so both are kept in
    // step.
    isStateA.store (clampSlot (slot) == 0, std::memory_order_relaxed);
    activeSlot.store (clampSlot (slot), std::memory_order_relaxed);
}

void PivraAudioProcessor::switchToSlotA() { switchToSlot (0); }
void PivraAudioProcessor::switchToSlotB() { switchToSlot (1); }

void PivraAudioProcessor::switchToSlot (int slot)
{
    // juce::ScopedLock locks a CriticalSection, which is re-entrant, so the nested calls here that
    // take slotOperationLock again do not block.
    const juce::ScopedLock operation (slotOperationLock);
    const auto entering = clampSlot (slot);

    if (isActiveSlot (entering))
        return;

    // The hold-off starts before the live state is replaced, so the parameter callbacks raised by
    // the swap mark no edits.
    startChangeHoldOffFor (switchHoldOffMs);

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        // 1 - entering is the slot being left; its blob takes the live parameters before they are
        // overwritten.
        captureStateIntoSlot (slotState[slotIndex (1 - entering)]);
    }

    setActiveSlot (entering);

    // An empty or unusable blob leaves the live state in place, now as this slot's.
    applySlotState (copyOfSlotState (entering));
    // A slot entered without a baseline records the state just applied, which leaves its mask at
    // 0.
    ensureSlotBaseline (entering);
    // A slot that already has a baseline gets its mask recomputed here. This also replaces the
    // single placeholder bit that applySlotMetadata gives an inactive changed slot.
    updateSlotDirtyMask (entering);
    requestChangeNotification();
}

void PivraAudioProcessor::seedInactiveSlotOnce()
{
    // Checked once without the lock so later calls skip locking, and again under it in case
    // another thread seeded in between.
    if (slotsSeeded.load())
        return;

    const juce::ScopedLock operation (slotOperationLock);

    if (slotsSeeded.load())
        return;

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        auto& inactive = slotState[isStateA.load (std::memory_order_relaxed) ? 1 : 0];

        // Only an empty inactive blob takes the live state, so a blob already restored there is
        // kept.
        if (inactive.isEmpty())
            captureStateIntoSlot (inactive);
    }

    slotsSeeded = true;
}

// The live parameters become the state of both slots, A active, both named after the default preset.
void PivraAudioProcessor::seedBothSlotsFromLiveState()
{
    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        captureStateIntoSlot (slotState[0]);
        slotState[1] = juce::MemoryBlock (slotState[0]);
    }

    setActiveSlot (0);
    slotsSeeded = true;
    setPresetPathOf (0, defaultPresetName);
    setPresetPathOf (1, defaultPresetName);
}

// Slot A's baseline is recorded from the live parameters and B takes a copy; neither is changed.
void PivraAudioProcessor::recordSlotABaselineForBoth()
{
    captureSlotBaseline (0);
    // B gets A's values marked valid, so both slots start from the same unchanged point.
    setSlotBaseline (1, readSlotBaselineValues (0), true);
    // Both baselines now equal the live values, so neither slot shows a change.
    slotDirtyMask[0] = 0;
    slotDirtyMask[1] = 0;
}

//==============================================================================
bool PivraAudioProcessor::copySlot (int fromSlot, int toSlot)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto from = clampSlot (fromSlot), to = clampSlot (toSlot);

    // After clamping, copying a slot onto itself succeeds without doing anything, for example
    // copySlot (0, -1).
    if (from == to)
        return true;

    juce::MemoryBlock blob;

    // For the active slot this reads the live parameters, so unsaved edits are copied too. A blob
    // that does not parse fails before the target is touched.
    if (! readSlotState (from, blob))
        return false;

    juce::Array<float> baseline;
    getSlotBaseline (from, baseline);

    if (! storeSlotState (to, blob))
        return false;

    // The name, the changed flag, the baseline's validity and its values all follow the blob;
    // applySlotMetadata decides the target's mask.
    applySlotMetadata (to, getSlotPresetPath (from), isSlotDirty (from), hasBaseline (from), baseline);
    return true;
}

bool PivraAudioProcessor::copyActiveSlotToOther()
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto active = isStateA.load (std::memory_order_relaxed) ? 0 : 1;
    return copySlot (active, 1 - active);
}

bool PivraAudioProcessor::readSlotState (int slot, juce::MemoryBlock& out)
{
    const juce::ScopedLock operation (slotOperationLock);

    // The active slot's stored blob can lag behind the live parameters, so the live state is
    // captured instead.
    if (isActiveSlot (slot))
        captureStateIntoSlot (out);
    else
        out = copyOfSlotState (slot);

    // On false, out still holds the bytes read; they just did not parse as parameter state.
    return isCompatibleState (out);
}

bool PivraAudioProcessor::isCompatibleState (const juce::MemoryBlock& blob) const
{
    return SlotStateTree::parseStateBlob (blob, SlotStateTree::parameterStateType).isValid();
}

bool PivraAudioProcessor::storeSlotState (int slot, const juce::MemoryBlock& blob)
{
    const juce::ScopedLock operation (slotOperationLock);
    // Each incoming blob is parsed, stripped of slot-excluded state and written again, so stored
    // blobs have one form whatever their source.
    auto state = SlotStateTree::parseStateBlob (blob, SlotStateTree::parameterStateType);

    if (! state.isValid())
        return false;

    SlotStateTree::stripSlotExcludedState (state);
    juce::MemoryBlock normalised;

    if (! SlotStateTree::writeStateBlob (state, normalised))
        return false;

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        slotState[slotIndex (slot)] = normalised;
    }

    // Storing into the active slot also applies the state live, and the result of that apply is
    // returned.
    if (isActiveSlot (slot))
        return applySlotState (normalised);

    return true;
}

bool PivraAudioProcessor::resetSlotToDefaults (int slot)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto s = clampSlot (slot);

    // The live tree gives the structure, and resetParamsToDefaults then sets its parameter values
    // to their defaults.
    auto state = parameters.copyState();
    SlotStateTree::resetParamsToDefaults (state, parameters);
    SlotStateTree::stripSlotExcludedState (state);
    juce::MemoryBlock blob;

    if (! SlotStateTree::writeStateBlob (state, blob) || ! storeSlotState (s, blob))
        return false;

    // The active slot has just had the defaults applied live, so its baseline records them. The
    // inactive slot takes its entries from the stored blob and stays without a valid baseline.
    if (isActiveSlot (s))
        captureSlotBaseline (s);
    else
        clearSlotBaselineFromState (s);

    setPresetPathOf (s, defaultPresetName);
    slotDirtyMask[slotIndex (s)] = 0;
    requestChangeNotification();
    return true;
}

//==============================================================================
// Blobs are copied by construction only: the framework's assignment of an empty block hands null to memcpy.
juce::MemoryBlock PivraAudioProcessor::copyOfSlotState (int slot)
{
    const juce::SpinLock::ScopedLockType lock (slotStateLock);
    return juce::MemoryBlock (slotState[slotIndex (slot)]);
}

void PivraAudioProcessor::captureStateIntoSlot (juce::MemoryBlock& blob)
{
    auto state = parameters.copyState();
    SlotStateTree::stripSlotExcludedState (state);
    SlotStateTree::writeStateBlob (state, blob);
}

bool PivraAudioProcessor::applySlotState (const juce::MemoryBlock& blob)
{
    auto state = SlotStateTree::parseStateBlob (blob, SlotStateTree::parameterStateType);

    if (! state.isValid())
        return false;

    // The hold-off starts before replaceState for the same reason as in a slot switch: the
    // callbacks it raises should mark no edits.
    startChangeHoldOff();

    const auto live = parameters.copyState();
    SlotStateTree::stripSlotExcludedState (state);
    SlotStateTree::dropNonFiniteParameterValues (state);
    SlotStateTree::carryOverParam (live, state, ParameterIds::bypassOn);

    parameters.replaceState (state);
    return true;
}

//==============================================================================
void PivraAudioProcessor::applySlotMetadata (int slot, const juce::String& presetPath, bool dirty,
                                             bool baselineValid, const juce::Array<float>& baseline)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto s = clampSlot (slot);
    const auto path = presetPath.trim();

    // A blank or all-space path names the slot after the default preset.
    setPresetPathOf (s, path.isEmpty() ? juce::String (defaultPresetName) : path);

    Baseline values {};

    // Entries the array lacks stay 0 and the others are clamped to the normalised range, so a 1.4
    // is stored as 1.
    for (size_t i = 0; i < values.size(); ++i)
        if (static_cast<int> (i) < baseline.size())
            values[i] = juce::jlimit (0.0f, 1.0f, baseline[static_cast<int> (i)]);

    setSlotBaseline (s, values, baselineValid);

    // The active slot always has a baseline: without one it would mark no edit, yet a save would hand
    // these values back as its baseline. So it records one now, as entering it would.
    if (! baselineValid && isActiveSlot (s))
    {
        captureSlotBaseline (s);
        return;
    }

    // A changed slot pasted into the active slot gets its whole mask, so that moving one parameter
    // back cannot clear the mark while others still differ; an inactive slot gets it when entered.
    juce::int32 mask = 0;

    // An inactive changed slot gets 1 only as a placeholder bit, since isSlotDirty reads any
    // nonzero mask as changed.
    if (baselineValid && dirty)
        mask = isActiveSlot (s) ? computeSlotDirtyMask (s) : 1;

    slotDirtyMask[slotIndex (s)] = mask;
    requestChangeNotification();
}

void PivraAudioProcessor::getSlotBaseline (int slot, juce::Array<float>& out) const
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto values = readSlotBaselineValues (slot);

    out.resize (numBaselineParameters);

    for (size_t i = 0; i < values.size(); ++i)
        out.set (static_cast<int> (i), values[i]);
}

void PivraAudioProcessor::setSlotPresetPath (int slot, const juce::String& presetName)
{
    const juce::ScopedLock operation (slotOperationLock);
    storeSlotPresetPath (slot, presetName);
    // Naming a slot this way also makes its current values the new unchanged point, whereas
    // storeSlotPresetPath only renames.
    captureSlotBaseline (slot);
}

void PivraAudioProcessor::storeSlotPresetPath (int slot, const juce::String& presetName)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto name = presetName.trim();
    bool changed = false;

    {
        const juce::ScopedLock lock (slotNameLock);
        auto& path = slotPresetPath[slotIndex (slot)];
        // Compared after trimming, so " Kick" stored over "Kick" neither changes the name nor
        // notifies.
        changed = path != name;

        if (changed)
            path = name;
    }

    if (changed)
        requestChangeNotification();
}

juce::String PivraAudioProcessor::getSlotPresetPath (int slot) const
{
    const juce::ScopedLock lock (slotNameLock);
    return slotPresetPath[slotIndex (slot)];
}

void PivraAudioProcessor::setPresetPathOf (int slot, const juce::String& path)
{
    const juce::ScopedLock lock (slotNameLock);
    slotPresetPath[slotIndex (slot)] = path;
}

bool PivraAudioProcessor::hasBaseline (int slot) const noexcept
{
    return slotHasBaseline[slotIndex (slot)].load (std::memory_order_relaxed);
}

bool PivraAudioProcessor::isSlotDirty (int slot) const noexcept
{
    return slotDirtyMask[slotIndex (slot)].load (std::memory_order_relaxed) != 0;
}

//==============================================================================
PivraAudioProcessor::Baseline PivraAudioProcessor::readSlotBaselineValues (int slot) const noexcept
{
    Baseline values {};
    const auto& stored = slotBaseline[slotIndex (slot)];

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = stored[i].load (std::memory_order_relaxed);

    return values;
}

void PivraAudioProcessor::setSlotBaseline (int slot, const Baseline& values, bool valid) noexcept
{
    auto& stored = slotBaseline[slotIndex (slot)];

    for (size_t i = 0; i < values.size(); ++i)
        stored[i].store (values[i], std::memory_order_relaxed);

    // The validity flag is stored after the values it vouches for.
    slotHasBaseline[slotIndex (slot)].store (valid, std::memory_order_relaxed);
}

void PivraAudioProcessor::captureSlotBaseline (int slot)
{
    // Starting from the stored values keeps the entries that have no parameter as they were.
    auto values = readSlotBaselineValues (slot);

    for (size_t i = 0; i < values.size(); ++i)
        if (const auto* parameter = baselineParameters[i])
            values[i] = parameter->getValue();

    setSlotBaseline (slot, values, true);
    // The baseline now equals the live values, so the mask is cleared.
    slotDirtyMask[slotIndex (slot)] = 0;
    requestChangeNotification();
}

// A slot left without a baseline gets one recorded when it is next entered. Until then its entries hold
// the values of its stored state, which are what that recording will find; so a state saved meanwhile
// and restored later (which takes every saved baseline as valid) does not mark the slot as changed.
void PivraAudioProcessor::clearSlotBaselineFromState (int slot)
{
    auto values = readSlotBaselineValues (slot);
    const auto state = SlotStateTree::parseStateBlob (copyOfSlotState (slot), SlotStateTree::parameterStateType);

    // If the stored blob does not parse, the previous entries stay.
    if (state.isValid())
        SlotStateTree::readBaselineValues (state, parameters, values);

    setSlotBaseline (slot, values, false);
}

juce::int32 PivraAudioProcessor::computeSlotDirtyMask (int slot) const noexcept
{
    const auto& baseline = slotBaseline[slotIndex (slot)];
    juce::int32 mask = 0;

    // Bit i stands for parameter i and is set when that parameter no longer reads like its
    // baseline entry.
    for (size_t i = 0; i < baselineParameters.size(); ++i)
        if (const auto* parameter = baselineParameters[i])
            if (! parameterMatchesBaseline (baselineParameterIds[i], parameter, parameter->getValue(),
                                            baseline[i].load (std::memory_order_relaxed)))
                mask |= juce::int32 (1) << i;

    return mask;
}

void PivraAudioProcessor::updateSlotDirtyMask (int slot)
{
    auto& mask = slotDirtyMask[slotIndex (slot)];

    // A slot without a baseline shows no change.
    if (! hasBaseline (slot))
    {
        mask = 0;
        return;
    }

    const auto updated = computeSlotDirtyMask (slot);

    // exchange stores the new mask and returns the old one in one step, so a notice goes out only
    // when the mask really changed.
    if (mask.exchange (updated) != updated)
        requestChangeNotification();
}

void PivraAudioProcessor::ensureSlotBaseline (int slot)
{
    if (hasBaseline (slot))
        return;

    // A slot with no name gets the default preset if its file exists, else "Default" if that
    // exists, else the first listed preset. When none of these is found it keeps the default name.
    if (getSlotPresetPath (slot).isEmpty())
    {
        juce::String fallback (defaultPresetName);

        if (! presetFileExists (defaultPresetName))
        {
            if (presetFileExists ("Default"))
                fallback = "Default";
            else if (const auto names = presetManager->listPresets(); ! names.isEmpty())
                fallback = names[0];
        }

        setPresetPathOf (slot, fallback);
    }

    captureSlotBaseline (slot);
}

bool PivraAudioProcessor::presetFileExists (const juce::String& presetName) const
{
    const auto file = presetManager->findPresetFile (presetName);
    // A name with no file gives an empty File, so both the lookup and the file itself are checked.
    return file != juce::File() && file.existsAsFile();
}

//==============================================================================
// Runs on whichever thread moved the parameter (the audio thread during automation): no lock, no
// allocation. The comparison texts are built on the stack.
void PivraAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Changes made while a load or a slot switch holds off are not marked.
    if (isInChangeHoldOff())
        return;

    size_t index = 0;

    while (index < baselineParameterIds.size() && parameterID != baselineParameterIds[index])
        ++index;

    // Ids outside the baseline list, and entries that have no parameter, are ignored.
    if (index == baselineParameterIds.size() || baselineParameters[index] == nullptr)
        return;

    // Reads activeSlot, the atomic kept for this callback, rather than isStateA.
    const auto s = slotIndex (activeSlot.load (std::memory_order_relaxed));

    if (! slotHasBaseline[s].load (std::memory_order_relaxed))
        return;

    const auto* parameter = baselineParameters[index];
    const auto same = parameterMatchesBaseline (baselineParameterIds[index], parameter, parameter->getValue(),
                                                slotBaseline[s][index].load (std::memory_order_relaxed));
    const auto bit = juce::int32 (1) << index;

    auto old = slotDirtyMask[s].load (std::memory_order_relaxed);
    juce::int32 updated = 0;

    // Retried until no other thread changed the mask in between, so bits set meanwhile are kept:
    // with old 0b0101 and index 1 differing, the result is 0b0111.
    do
    {
        updated = same ? (old & ~bit) : (old | bit);
    }
    while (! slotDirtyMask[s].compare_exchange_weak (old, updated, std::memory_order_relaxed));

    // Notifies only when the slot turns from unchanged to changed or back: 0 to 0b10 notifies,
    // while 0b01 to 0b11 does not.
    if ((old == 0) != (updated == 0))
        requestChangeNotification();
}
