/*
 * Google Test checks on the processor: its fixed identity and starting values, which bus layouts
 * it accepts, how change notifications are merged and delivered, what construction loads into both
 * slots, the fallback for unknown raw-value ids, and that audio passes through unchanged before
 * preparation. ChangeNotificationTest attaches a counting listener and drains the constructor's
 * own message before each test, so counts start at zero. The construction tests make a first
 * processor and then a second one, changing the default preset file in between.
 */
#include "ProcessorTestHelpers.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ProcessorTestHelpers;

// A fresh processor has one unnamed program, no tail and no MIDI in either direction. It has an
// editor, shortcuts enabled, all three atomics at 0, and two channels each way.
TEST (ProcessorBasics, NewInstanceReportsItsIdentity)
{
    PivraAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Pivra");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_TRUE (processor.uiShortcutsEnabled.load());
    EXPECT_EQ (processor.clipShapeOne.load(), 0);
    EXPECT_EQ (processor.clipShapeTwo.load(), 0);
    EXPECT_EQ (processor.inputFilterBypass.load(), 0);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

// Each row pairs an input set with an output set and the expected answer. Only matching mono or
// stereo pairs pass, so disabled buses, mismatched widths and the LCR and 5.1 sets fail.
TEST (ProcessorBasics, AcceptsMonoAndStereoWithMatchingInputOnly)
{
    using Set = juce::AudioChannelSet;
    struct Layout { Set in, out; bool supported; };

    const Layout layouts[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), false },
    };

    PivraAudioProcessor processor;

    for (const auto& layout : layouts)
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout.in);
        buses.outputBuses.add (layout.out);

        // The streamed text names the failing row, which the loop would not report on its own.
        EXPECT_EQ (processor.checkBusesLayoutSupported (buses), layout.supported)
            << layout.in.getDescription() << " -> " << layout.out.getDescription();
    }

    // Beyond the check, the processor must actually apply a mono layout and report one output
    // channel.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
}

namespace
{
    // Counts every callback, whichever broadcaster sent it.
    struct ChangeCounter final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
        int messages = 0;
    };

    class ChangeNotificationTest : public ::testing::Test
    {
    protected:
        // The listener is attached before pumping, so the constructor's pending message arrives
        // here and is then zeroed. Without this, each test would see one message too many.
        void SetUp() override
        {
            processor.addChangeListener (&listener);
            TestEnvironment::pumpMessages (50);  // the constructor's own notification
            listener.messages = 0;
        }

        // The removal must happen here: listener is declared after processor, so it is destroyed
        // first while processor still holds its pointer.
        void TearDown() override { processor.removeChangeListener (&listener); }

        PivraAudioProcessor processor;
        ChangeCounter listener;
    };
}

// Three requests on the message thread each raise the counter, but they merge into one delivered
// message and leave the pending flag clear. A later request yields a second message, so merging
// only covers requests that are not yet delivered.
TEST_F (ChangeNotificationTest, RequestsBeforeTheMessageThreadRunsGiveOneMessageAndCountEach)
{
    const auto before = processor.stateChangeCounter.load();

    for (int i = 0; i < 3; ++i)
        processor.requestChangeNotification();

    EXPECT_EQ (processor.stateChangeCounter.load(), before + 3);
    TestEnvironment::pumpMessages (50);
    EXPECT_EQ (listener.messages, 1);
    EXPECT_FALSE (processor.changeNotificationPending.load());

    processor.requestChangeNotification();
    TestEnvironment::pumpMessages (50);
    EXPECT_EQ (listener.messages, 2);
}

TEST_F (ChangeNotificationTest, ReleaseResourcesDropsAnUndeliveredMessageButKeepsTheCount)
{
    const auto before = processor.stateChangeCounter.load();

    processor.requestChangeNotification();
    // Releasing resources cancels the queued message, while the counter keeps the request. A new
    // request afterwards is delivered normally.
    processor.releaseResources();
    TestEnvironment::pumpMessages (50);

    EXPECT_EQ (listener.messages, 0);
    EXPECT_EQ (processor.stateChangeCounter.load(), before + 1);

    processor.requestChangeNotification();
    TestEnvironment::pumpMessages (50);
    EXPECT_EQ (listener.messages, 1);
}

TEST_F (ChangeNotificationTest, RequestsOffTheMessageThreadPostNothingThereAndStillArrive)
{
    // The audio thread asks for a notification when automation marks a slot; it must not post a message
    // (the queue's lock and pipe), so the message thread picks the request up by itself.
    std::thread automation ([this] { processor.requestChangeNotification(); });
    // After join, the request has set the pending flag but isUpdatePending is false, so nothing
    // was posted to the message queue from the other thread.
    automation.join();

    EXPECT_TRUE (processor.changeNotificationPending.load());
    EXPECT_FALSE (processor.isUpdatePending());

    // The follow-up pump checks that the picked-up request arrives exactly once and clears the
    // flag.
    EXPECT_TRUE (TestEnvironment::pumpMessagesUntil ([this] { return listener.messages > 0; }));
    TestEnvironment::pumpMessages (50);
    EXPECT_EQ (listener.messages, 1);
    EXPECT_FALSE (processor.changeNotificationPending.load());
}

TEST (ProcessorConstruction, LoadsTheDefaultPresetIntoBothSlots)
{
    // The preset is written between two constructions, so only the second processor can have read
    // it.
    const PivraAudioProcessor first;
    writeTextFile (TestEnvironment::presetRoot().getChildFile ("Factory/Default.qel"),
                   presetText ({ { "inGainDb", "3.0" }, { "releaseMs", "80.0" } }));

    PivraAudioProcessor processor;

    EXPECT_NEAR (plainValue (processor, "inGainDb"), 3.0f, 1e-4f);
    EXPECT_NEAR (plainValue (processor, "releaseMs"), 80.0f, 1e-3f);
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
    EXPECT_EQ (processor.getSlotPresetPath (1), "Factory/Default");
    EXPECT_TRUE (processor.isStateA.load());
    EXPECT_EQ (processor.activeSlot.load(), 0);
    // Loading the default gives both slots a baseline and leaves neither dirty.
    EXPECT_TRUE (processor.hasBaseline (0) && processor.hasBaseline (1));
    EXPECT_FALSE (processor.isSlotDirty (0) || processor.isSlotDirty (1));
}

TEST (ProcessorConstruction, WithoutTheDefaultPresetStartsAtTheLayoutDefaults)
{
    const PivraAudioProcessor first;
    // The file is deleted through the first processor's preset manager before the second processor
    // is built.
    ASSERT_TRUE (first.presetManager->resolvePresetFile ("Factory/Default").deleteFile());

    PivraAudioProcessor processor;

    for (const auto* id : rawParameterIds)
    {
        auto& p = parameter (processor, id);
        // Defaults are normalised, so they are converted to plain values before comparing. For
        // example, a default of 0.5 on a 0..10 linear range compares against 5.
        EXPECT_EQ (plainValue (processor, id), p.convertFrom0to1 (p.getDefaultValue())) << id;
    }

    // Even with no file, both slots still name Factory/Default and are clean.
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
    EXPECT_EQ (processor.getSlotPresetPath (1), "Factory/Default");
    EXPECT_TRUE (processor.hasBaseline (0) && processor.hasBaseline (1));
    EXPECT_FALSE (processor.isSlotDirty (0) || processor.isSlotDirty (1));
}

TEST (ProcessorBasics, RawValuePointersAreNeverNull)
{
    PivraAudioProcessor processor;

    for (size_t i = 0; i < rawParameterIds.size(); ++i)
        EXPECT_EQ (processor.rawParameterValues[i], processor.parameters.getRawParameterValue (rawParameterIds[i]));

    // An unknown id gives a non-null pointer that reads 0. A second unknown id returns that same
    // pointer, so there is one shared fallback.
    auto* missing = processor.getRawParameterPointer ("noSuchParameter");
    ASSERT_NE (missing, nullptr);
    EXPECT_EQ (missing->load(), 0.0f);
    EXPECT_EQ (processor.getRawParameterPointer ("another"), missing);
}

TEST (ProcessorBasics, ProcessingBeforePreparationLeavesTheAudioUnchanged)
{
    PivraAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 256);

    // A 0.5-amplitude sine at 0.05 rad per sample; channel 1 is shifted by one sample, so the two
    // channels differ.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, std::sin (0.05f * static_cast<float> (i + ch)) * 0.5f);

    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    // processBlock runs before any prepareToPlay. ASSERT_EQ demands exact equality and stops at
    // the first changed sample, reporting it as channel:index.
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i)) << ch << ":" << i;
}
