#include "ChainHarness.h"
#include "TestEnvironment.h"
#include "editor/PluginEditor.h"
#include "plugin/ParameterIds.h"
#include "toolkit/QelUiTicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using namespace ChainTest;
namespace P = ParameterIds;

// The sanitizer checks at run time everything these functions reach; the compile-time effect analysis
// cannot see into the shared code, so its warnings are not wanted here.
#pragma clang diagnostic ignored "-Wfunction-effects"
#pragma clang diagnostic ignored "-Wperf-constraint-implies-noexcept"

// A host's automation reaches the processor on the audio thread: before each block the plug-in wrapper sets
// every automated parameter's normalised value, and the framework calls the parameter's listeners, the
// parameter tree's adapter and, through the tree's listener list, the processor's parameterChanged.
//
// The framework takes two locks of its own on that path. The sanitizer's suppressions match any frame of a
// report's stack, so naming the two functions that take them would also hide everything those functions
// call (the tree's listener list and our own listener). Instead this test's registration has the sanitizer
// report and carry on (RTSAN_OPTIONS=halt_on_error=false; without it the binary stops at the first lock),
// this file collects the reports, and a report passes only if it is one of those two locks taken or released
// directly by the framework function that owns it.
namespace
{
    std::mutex reportLock;
    std::string reportText;

    std::string takeReports()
    {
        const std::scoped_lock lock (reportLock);
        return std::exchange (reportText, {});
    }

    struct Report
    {
        std::string call;        // the intercepted or blocking function
        std::string firstCaller; // the stack line of the function that called it
        std::string text;
    };

    std::vector<Report> parseReports (const std::string& log)
    {
        static constexpr std::string_view marker { "ERROR: RealtimeSanitizer" };
        const auto lineStart = [&log] (size_t at) { return at == std::string::npos ? at : log.rfind ('\n', at) + 1; };
        std::vector<Report> reports;

        for (auto at = log.find (marker); at != std::string::npos;)
        {
            const auto next = log.find (marker, at + 1);
            const auto from = lineStart (at), to = lineStart (next);
            Report report;
            report.text = log.substr (from, to == std::string::npos ? to : to - from);

            if (const auto open = report.text.find ('`'); open != std::string::npos)
                report.call = report.text.substr (open + 1, report.text.find ('`', open + 1) - open - 1);

            if (const auto line = report.text.find ("#1 "); line != std::string::npos)
                report.firstCaller = report.text.substr (line, report.text.find ('\n', line) - line);

            reports.push_back (std::move (report));
            at = next;
        }

        return reports;
    }

    bool contains (const std::string& text, std::string_view part) { return text.find (part) != std::string::npos; }

    // The parameter's listener lock, held while its listeners are called (its release ends
    // sendValueChangedMessageToListeners as a tail call, so it shows right under applyParameterChanges),
    // and the parameter tree's adapter lock, held while the tree's listener list is called.
    bool isOneOfTheFrameworksTwoLocks (const Report& report)
    {
        const auto unlock = report.call == "pthread_mutex_unlock";

        if (report.call != "pthread_mutex_lock" && ! unlock)
            return false;

        return contains (report.firstCaller, " in juce::AudioProcessorParameter::sendValueChangedMessageToListeners(float)")
            || contains (report.firstCaller, " in juce::AudioProcessorValueTreeState::ParameterAdapter::parameterValueChanged(int, float)")
            || (unlock && contains (report.firstCaller, "::applyParameterChanges("));
    }

    struct Change
    {
        juce::RangedAudioParameter* parameter;
        float normalised;
    };

    // What the plug-in wrapper does with the last point of each automated parameter's queue. Never inlined,
    // so that the release above keeps this name.
    [[clang::noinline]] void applyParameterChanges (const std::vector<Change>& changes) [[clang::nonblocking]]
    {
        for (const auto& change : changes)
            if (! juce::approximatelyEqual (change.parameter->getValue(), change.normalised))
                change.parameter->setValueNotifyingHost (change.normalised);
    }

    void processInRealtime (PivraAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) [[clang::nonblocking]]
    {
        processor.processBlock (buffer, midi);
    }

    std::atomic<juce::uint32> clockNow { 0 };
    juce::uint32 testClock() noexcept { return clockNow.load(); }

    // The processor ready for a host's automation: prepared, its change hold-off long past, and every change
    // message already delivered, so that the first change on the audio thread asks for a new one.
    struct AutomatedProcessor
    {
        AutomatedProcessor()
        {
            clockNow = juce::Time::getMillisecondCounter() + 10'000'000u;
            harness.processor.setMillisecondClock (testClock);
            harness.prepare();
            harness.processor.handleAsyncUpdate();
        }

        Change change (const char* id, float plain)
        {
            auto* parameter = harness.processor.parameters.getParameter (id);
            return { parameter, parameter->convertTo0to1 (plain) };
        }

        // Runs the blocks on an audio thread of their own, each block after its changes, as a host does; the
        // message thread meanwhile runs its loop (an open editor's ticks, the processor's change poll).
        void run (const std::vector<std::vector<Change>>& changesPerBlock)
        {
            const auto signal = musicLike (2, harness.maximumBlockSize, 48000.0, 1.0f, 7);
            std::atomic<bool> finished { false };

            std::thread audio ([&]
            {
                juce::AudioBuffer<float> block (2, harness.maximumBlockSize);
                juce::MidiBuffer midi;

                for (const auto& changes : changesPerBlock)
                {
                    block.makeCopyOf (signal, true);
                    applyParameterChanges (changes);
                    processInRealtime (harness.processor, block, midi);
                }

                finished = true;
            });

            TestEnvironment::pumpMessagesUntil ([&] { return finished.load(); }, 60'000);
            audio.join();
        }

        // Stages, modes, the limiter's choices, the bypass and swept levels and cut-offs; every sixth block
        // brings each parameter back to its default, so the slot's change mask empties and fills again.
        std::vector<std::vector<Change>> sweepingEveryParameter (int numBlocks)
        {
            std::vector<std::vector<Change>> blocks;

            for (int b = 0; b < numBlocks; ++b)
            {
                const auto on = [b] (int period) { return (b / period) % 2 == 1 ? 1.0f : 0.0f; };
                std::vector<Change> changes { change (P::warm, on (3)), change (P::clara, on (5)), change (P::grit, on (4)),
                                              change (P::fx, on (6)), change (P::trafo, on (4)), change (P::tube, on (2)),
                                              change (P::mode, on (2)), change (P::clampLinkMode, on (3)),
                                              change (P::safeLimiterMode, (float) (b % 3)), change (P::bypassOn, on (5)),
                                              change (P::inGainDb, -6.0f + 0.5f * (float) (b % 9)),
                                              change (P::inputHpf, 20.0f + 10.0f * (float) (b % 13)),
                                              change (P::inputLpf, 20001.0f - 700.0f * (float) (b % 11)),
                                              change (P::clampCeilDb, -0.5f * (float) (b % 7)),
                                              change (P::releaseMs, 1.0f + 50.0f * (float) (b % 5)) };

                if (b % 6 == 5)
                    for (auto& c : changes)
                        c.normalised = c.parameter->getDefaultValue();

                blocks.push_back (std::move (changes));
            }

            return blocks;
        }

        Harness harness;
    };

    ::testing::AssertionResult nothingButTheFrameworksTwoLocks (const std::vector<Report>& reports)
    {
        std::string others;

        for (const auto& report : reports)
            if (! isOneOfTheFrameworksTwoLocks (report))
                others += report.text;

        if (others.empty())
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "reports other than the framework's two locks (frames are named "
                                                "only where llvm-symbolizer is installed):\n" << others;
    }
}

// Every report the sanitizer prints passes through here as well.
extern "C" void __sanitizer_on_print (const char* text)
{
    const std::scoped_lock lock (reportLock);
    reportText += text;
}

TEST (RealtimeAutomation, HostAutomationTakesOnlyTheFrameworksTwoLocks)
{
    AutomatedProcessor p;
    const auto changesBefore = p.harness.processor.stateChangeCounter.load();

    p.run (p.sweepingEveryParameter (48));
    const auto reports = parseReports (takeReports());

    EXPECT_TRUE (nothingButTheFrameworksTwoLocks (reports));
    // The path really ran in real time, through the processor's listener, and every block was processed.
    EXPECT_GT (reports.size(), 0u);
    EXPECT_GT (p.harness.processor.stateChangeCounter.load(), changesBefore);
    EXPECT_EQ (p.harness.processor.meterBlockCounter.load(), 48);
}

// The same automation with the editor open: its listeners, its controls' attachments and the controls they
// drive add nothing to the audio thread (no message posted, no lock of their own); everything reaches the
// controls on the message thread, at the interface's next tick.
TEST (RealtimeAutomation, WithTheEditorOpenTheAudioThreadStillTakesOnlyTheFrameworksTwoLocks)
{
    AutomatedProcessor p;
    std::unique_ptr<PivraAudioProcessorEditor> editor (dynamic_cast<PivraAudioProcessorEditor*> (p.harness.processor.createEditor()));
    ASSERT_NE (editor, nullptr);

    auto blocks = p.sweepingEveryParameter (48);
    blocks.push_back ({ p.change (P::inGainDb, 4.5f), p.change (P::releaseMs, 321.0f), p.change (P::clampLinkMode, 1.0f),
                        p.change (P::bypassOn, 1.0f), p.change (P::grit, 1.0f), p.change (P::warm, 1.0f),
                        p.change (P::mode, 1.0f), p.change (P::safeLimiterMode, 2.0f) });
    p.run (blocks);
    const auto reports = parseReports (takeReports());

    // The sanitizer reports a stack once per process, so whether the framework's two locks show here
    // depends on which test ran first; anything else would show.
    EXPECT_TRUE (nothingButTheFrameworksTwoLocks (reports));
    EXPECT_EQ (p.harness.processor.meterBlockCounter.load(), 49);

    QelUiTicker::getInstance().tickClients();
    EXPECT_NEAR (editor->inGainSlider.getValue(), 4.5, 0.01);
    EXPECT_NEAR (editor->releaseKnob.getValue(), 321.0, 0.5);
    EXPECT_EQ (editor->clampLinkButton.getButtonText(), "DUAL MONO");
    EXPECT_TRUE (editor->bypassDimShown);
    EXPECT_EQ (editor->gritBackground->getGritTarget(), 1.0f);
    EXPECT_TRUE (editor->warmButton.getToggleState());
    EXPECT_TRUE (editor->bypassButton.getToggleState());
    EXPECT_EQ (editor->modeButton.getButtonText(), "VINTAGE");
    EXPECT_EQ (editor->limiterModeButton.getButtonText(), "AGGRO");
    editor.reset();
}

// A fault beneath the framework's locks (here a listener that allocates) is still reported.
TEST (RealtimeAutomation, AFaultBeneathTheFrameworksLocksIsStillCaught)
{
    struct AllocatingListener final : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float newValue) override { text = juce::String (newValue, 3); }
        juce::String text;
    };

    AutomatedProcessor p;
    AllocatingListener listener;
    p.harness.processor.parameters.addParameterListener (P::inGainDb, &listener);

    p.run ({ { p.change (P::inGainDb, 3.25f) } });
    const auto reports = parseReports (takeReports());
    p.harness.processor.parameters.removeParameterListener (P::inGainDb, &listener);

    EXPECT_FALSE (nothingButTheFrameworksTwoLocks (reports));
    EXPECT_TRUE (std::any_of (reports.begin(), reports.end(), [] (const Report& r) { return r.call == "malloc"; }));
}
