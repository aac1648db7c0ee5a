#pragma once

#include "plugin/MeterTap.h"
#include "plugin/ParameterIds.h"
#include "presets/PresetManager.h"
#include "dsp/ProcessingChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

// The plug-in's audio processor: one per plug-in instance. It owns the parameter tree, the processing
// chain, the two A/B state slots, the preset store and the values that the meters read.
class PivraAudioProcessor : public juce::AudioProcessor,
                            public juce::ChangeBroadcaster,
                            public juce::AudioProcessorValueTreeState::Listener,
                            public juce::AsyncUpdater
{
public:
    PivraAudioProcessor();
    explicit PivraAudioProcessor (const juce::File& applicationDataFolder);
    ~PivraAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // The host's own bypass: the chain cross-fades to the dry signal as for the bypass parameter.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processorLayoutsChanged() override;
    juce::VST3ClientExtensions* getVST3ClientExtensions() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    //==============================================================================
    // Callable on any thread: counts the change and has one change message delivered on the message thread.
    void requestChangeNotification() noexcept;

    std::atomic<float>* getRawParameterPointer (const juce::String& id) const noexcept;

    //==============================================================================
    // A/B state slots (index 0 is A, 1 is B; other indices count as the nearer of the two). Called by the
    // editor on the message thread; each operation is atomic with respect to the others and to the
    // host's state calls.
    void switchToSlotA();
    void switchToSlotB();
    bool copySlot (int fromSlot, int toSlot);
    bool copyActiveSlotToOther();
    bool resetSlotToDefaults (int slot);
    bool readSlotState (int slot, juce::MemoryBlock& out);
    bool storeSlotState (int slot, const juce::MemoryBlock& blob);
    bool isCompatibleState (const juce::MemoryBlock& blob) const;
    void applySlotMetadata (int slot, const juce::String& presetPath, bool dirty, bool baselineValid,
                            const juce::Array<float>& baseline);
    void getSlotBaseline (int slot, juce::Array<float>& out) const;
    void setSlotPresetPath (int slot, const juce::String& presetName);
    void storeSlotPresetPath (int slot, const juce::String& presetName);
    juce::String getSlotPresetPath (int slot) const;
    bool hasBaseline (int slot) const noexcept;
    bool isSlotDirty (int slot) const noexcept;

    // Held by every slot operation and both state calls. A caller that makes several calls which must
    // look like one to a host save on another thread (a paste: storeSlotState then applySlotMetadata; a
    // preset load: hold-off, load, setSlotPresetPath) holds it around them. It is re-entrant; it is taken
    // before the slot blobs' lock and the parameter tree's lock, never while holding either.
    juce::CriticalSection& getSlotOperationLock() noexcept { return slotOperationLock; }

    //==============================================================================
    // Presets in the active slot. Each is one slot operation, so a host saving the state on another
    // thread sees the instance before or after it, never half-way.

    // Loads the file into the live state (the bypass keeps its value) and names the active slot after it,
    // with the loaded values as its baseline; the chain hears the new values as automation. adjustLoadedState, when
    // given, runs between the two, so that what it changes is part of the baseline. An empty name means
    // the file's own preset name. False when the file cannot be read: then the parameters, the slot's
    // name, its baseline and its changed mark all stay as they were.
    bool loadPresetIntoActiveSlot (const juce::File& file, const juce::String& presetName,
                                   const std::function<void()>& adjustLoadedState = {});

    // Saves the live state to the target's file (PresetManager::makeUserPresetTarget). On success the
    // active slot takes the preset's name and the live values as its baseline; the live state is what
    // was written, so nothing is applied.
    PresetSaveResult saveActiveSlotAsPreset (const PresetSaveTarget& target);

    void startChangeHoldOff() noexcept;
    void startChangeHoldOffFor (juce::uint32 milliseconds) noexcept;
    bool isInChangeHoldOff() const noexcept;

    // The millisecond counter behind the change hold-off; tests put a clock of their own here.
    using MillisecondClock = juce::uint32 (*)() noexcept;
    void setMillisecondClock (MillisecondClock clock) noexcept;

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    std::array<std::atomic<float>*, static_cast<size_t> (RawParameter::count)> rawParameterValues {};

    // Expert-panel settings: written by the editor, read by the audio thread once per block; not saved.
    std::atomic<int> clipShapeOne { 0 };
    std::atomic<int> clipShapeTwo { 0 };
    std::atomic<int> inputFilterBypass { 0 };

    // Meter values, written by the audio thread once per block and read by the meters without a lock.
    std::array<std::atomic<float>, 2> outputPeakDb { -100.0f, -100.0f };
    std::atomic<juce::int32> meterBlockCounter { 0 };
    std::array<std::atomic<float>, 8> stageGainDb {};

    std::atomic<bool> changeNotificationPending { false };
    std::atomic<juce::int32> stateChangeCounter { 0 };
    // Counts the host's bus layout changes (on whichever thread it sets them); an open editor polls it.
    std::atomic<juce::int32> busLayoutCounter { 0 };

    // The signal chain; it reads the parameters and expert settings above and publishes the meter values.
    ProcessingChain chain { { rawParameterValues, clipShapeOne, inputFilterBypass, outputPeakDb, meterBlockCounter,
                              stageGainDb } };

    std::unique_ptr<PresetManager> presetManager;

    std::array<std::atomic<juce::int32>, 2> slotDirtyMask {};
    std::atomic<juce::uint32> changeHoldOffUntil { 0 };
    std::atomic<bool> isStateA { true };
    std::atomic<bool> uiShortcutsEnabled { true };
    std::atomic<int> activeSlot { 0 };

private:
    static constexpr juce::uint32 stateHoldOffMs = 250;
    static constexpr juce::uint32 switchHoldOffMs = 80;

    // How far ahead a change hold-off deadline may lie: the longest hold-off started so far, at least 250 ms.
    std::atomic<juce::uint32> longestChangeHoldOffMs { stateHoldOffMs };

    using Baseline = std::array<float, numBaselineParameters>;

    juce::uint32 now() const noexcept;
    bool isActiveSlot (int slot) const noexcept;
    void setActiveSlot (int slot) noexcept;
    void switchToSlot (int slot);
    void seedInactiveSlotOnce();
    void seedBothSlotsFromLiveState();
    void recordSlotABaselineForBoth();

    juce::MemoryBlock copyOfSlotState (int slot);
    void captureStateIntoSlot (juce::MemoryBlock& blob);
    bool applySlotState (const juce::MemoryBlock& blob);
    void captureSlotBaseline (int slot);
    void setSlotBaseline (int slot, const Baseline& values, bool valid) noexcept;
    Baseline readSlotBaselineValues (int slot) const noexcept;
    void clearSlotBaselineFromState (int slot);
    juce::int32 computeSlotDirtyMask (int slot) const noexcept;
    void updateSlotDirtyMask (int slot);
    void ensureSlotBaseline (int slot);
    bool presetFileExists (const juce::String& presetName) const;
    void setPresetPathOf (int slot, const juce::String& path);

    void restoreFullState (const juce::XmlElement& xml);
    void restorePlainState (juce::XmlElement& xml);
    bool readSlotBaselineElement (int slot, const juce::XmlElement& document, juce::StringRef childName);
    juce::String slotBaselineToBase64 (int slot) const;

    // Lock order: slotOperationLock, then slotStateLock, then the parameter tree's lock. slotNameLock is
    // held only while a name is read or written. The audio thread takes none of them.
    juce::CriticalSection slotOperationLock;

    // Slot data. Preset names are guarded by slotNameLock; blobs by slotStateLock; the baselines and
    // their flags are atomics because parameterChanged reads them on whichever thread moved a parameter.
    std::array<juce::String, 2> slotPresetPath { "Factory/Default", "Factory/Default" };
    juce::CriticalSection slotNameLock;
    std::array<std::array<std::atomic<float>, numBaselineParameters>, 2> slotBaseline {};
    std::array<std::atomic<bool>, 2> slotHasBaseline {};
    std::array<juce::MemoryBlock, 2> slotState;
    juce::SpinLock slotStateLock;
    std::atomic<bool> slotsSeeded { false };

    // The fifteen baseline parameters, looked up once so that parameterChanged needs no search.
    std::array<juce::RangedAudioParameter*, numBaselineParameters> baselineParameters {};
    std::atomic<MillisecondClock> millisecondClock { &juce::Time::getMillisecondCounter };

    // Posting a message takes the message queue's lock and writes to its pipe, which the audio thread
    // (a parameter changed by automation) must not do: a notification requested on any thread but the
    // message thread is delivered by this poll instead.
    struct PendingChangePoll final : private juce::Timer
    {
        explicit PendingChangePoll (PivraAudioProcessor& p) : processor (p) { startTimer (intervalMs); }
        ~PendingChangePoll() override { stopTimer(); }
        void timerCallback() override { processor.handleAsyncUpdate(); }

        static constexpr int intervalMs = 20;
        PivraAudioProcessor& processor;
    };

    PendingChangePoll pendingChangePoll { *this };

    // Lets a host that loads the module read the meter values; declared after them, so it goes first.
    MeterTap meterTap { { outputPeakDb, meterBlockCounter, stageGainDb } };

    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PivraAudioProcessor)
};
