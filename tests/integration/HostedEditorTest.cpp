#include "DemoSignal.h"
#include "HostDisplay.h"
#include "HostedEditorWindow.h"
#include "HostedModule.h"
#include "TestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <thread>

namespace
{
    using namespace HostedIndex;

    float luma (juce::Colour c) { return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue(); }

    // Places on the editor's background that no control covers: the top bar left of the logo and right of
    // the bypass button, and the body's lower corners.
    const juce::Point<int> topBarPoints[] { { 20, 32 }, { 785, 32 } };
    const juce::Point<int> bodyPoints[] { { 20, 465 }, { 785, 465 } };

    class HostedEditor : public HostedModuleTest
    {
    protected:
        void SetUp() override
        {
            HostDisplay::takeErrors();
            HostedModuleTest::SetUp();
        }

        void TearDown() override
        {
            host.reset();
            TestEnvironment::pumpMessages (50);
            EXPECT_EQ (HostDisplay::takeErrors(), juce::StringArray());
        }

        std::unique_ptr<HostedEditorWindow> open()
        {
            juce::String error;
            auto window = HostedEditorWindow::open (plugin(), { 40, 40 }, error);
            EXPECT_NE (window, nullptr) << error;
            return window;
        }

        // Pumps until the module's window shows what the check wants; the last picture either way.
        juce::Image waitForPicture (const HostedEditorWindow& window, const std::function<bool (const juce::Image&)>& shows)
        {
            juce::Image picture;
            TestEnvironment::pumpMessagesUntil ([&]
            {
                juce::String error;
                picture = window.grabPluginWindow (error);
                return picture.isValid() && shows (picture);
            }, 5000);
            return picture;
        }
    };

    bool showsTheDarkTopBar (const juce::Image& picture)
    {
        for (auto p : topBarPoints)
            if (luma (picture.getPixelAt (p.x, p.y)) > 60.0f)
                return false;

        return true;
    }

    float bodyLuma (const juce::Image& picture)
    {
        float darkest = 255.0f;

        for (auto p : bodyPoints)
            darkest = std::min (darkest, luma (picture.getPixelAt (p.x, p.y)));

        return darkest;
    }
}

// A host opens the editor through the module's VST3 view: the module's own 800 by 480 window, painted by the
// module (the host-side component only paints black), and gone again once the host closes it.
TEST_F (HostedEditor, OpensAtItsSizePaintedByTheModuleAndClosesCleanly)
{
    ASSERT_TRUE (plugin().hasEditor());
    auto window = open();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->waitForPluginWindow (5000));

    EXPECT_EQ (window->editor().getLocalBounds(), juce::Rectangle<int> (800, 480));
    EXPECT_EQ (window->pluginWindowSize(), juce::Rectangle<int> (800, 480));
    EXPECT_FALSE (window->editor().isResizable());
    EXPECT_EQ (plugin().getActiveEditor(), &window->editor());

    // The dark top bar over the light body of the background.
    auto picture = waitForPicture (*window, [] (const juce::Image& p) { return showsTheDarkTopBar (p) && bodyLuma (p) > 180.0f; });
    ASSERT_TRUE (picture.isValid());

    for (auto p : topBarPoints)
        EXPECT_LT (luma (picture.getPixelAt (p.x, p.y)), 60.0f) << p.toString();

    for (auto p : bodyPoints)
        EXPECT_GT (luma (picture.getPixelAt (p.x, p.y)), 180.0f) << p.toString();

    // The host's automation reaches the open editor through the module's controller: grit darkens the body.
    parameterAt (grit).setValueNotifyingHost (1.0f);
    picture = waitForPicture (*window, [] (const juce::Image& p) { return bodyLuma (p) < 80.0f; });
    EXPECT_LT (bodyLuma (picture), 80.0f);
    EXPECT_TRUE (showsTheDarkTopBar (picture));

    // Only this process's windows count: tests running beside open and close windows on the same display.
    const auto clients = window->windowClients();
    EXPECT_GE (clients.size(), 2) << "the host's and the module's connections";
    window.reset();
    TestEnvironment::pumpMessages (50);
    EXPECT_EQ (plugin().getActiveEditor(), nullptr);

    // The module's framework keeps a hidden window of its own once it has shown one; a second editor, opened
    // and closed, leaves nothing further behind.
    const auto windowsAfterFirst = HostedEditorWindow::countWindowsOf (clients);
    window = open();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->waitForPluginWindow (5000));
    EXPECT_GT (HostedEditorWindow::countWindowsOf (clients), windowsAfterFirst);
    window.reset();
    TestEnvironment::pumpMessages (50);
    EXPECT_EQ (HostedEditorWindow::countWindowsOf (clients), windowsAfterFirst);
}

// A host's audio thread keeps processing and automating (the plug-in's bypass and grit among the rest)
// while the user opens and closes the editor again and again.
TEST_F (HostedEditor, OpensAndClosesFiftyTimesWhileTheAudioThreadAutomates)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    ASSERT_TRUE (host->setLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    const auto signal = DemoSignal::make (2, sampleRate, 1.0);
    host->prepare (sampleRate, blockSize);

    std::atomic<bool> stop { false }, allFinite { true };
    std::atomic<int> blocks { 0 };
    auto parameters = plugin().getParameters();

    if (auto* hostBypass = plugin().getBypassParameter(); hostBypass != nullptr && ! parameters.contains (hostBypass))
        parameters.add (hostBypass);

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::Random random (7);

        for (int n = 0; ! stop; ++n)
        {
            // Bypass and grit flip every few blocks; one other parameter moves each block.
            if (n % 3 == 0)
                parameterAt (bypass).setValueNotifyingHost ((n / 3) % 2 == 0 ? 1.0f : 0.0f);

            if (n % 5 == 0)
                parameterAt (grit).setValueNotifyingHost ((n / 5) % 2 == 0 ? 1.0f : 0.0f);

            parameters[n % parameters.size()]->setValueNotifyingHost (random.nextFloat());

            const auto from = (n * blockSize) % (signal.getNumSamples() - blockSize);

            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, signal, ch, from, blockSize);

            host->processBlock (block);

            if (! DemoSignal::allFinite (block))
                allFinite = false;

            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    int opened = 0, windowsAfterFirst = 0;
    juce::Array<juce::uint64> clients;

    for (int i = 0; i < 50; ++i)
    {
        auto window = open();

        if (window == nullptr)
            break;

        if (window->waitForPluginWindow (5000))
            ++opened;

        // Long enough for the editor to paint and to take some of the automation: a few blocks, however
        // slowly a busy machine runs the audio thread.
        const auto blocksAtOpen = blocks.load();
        TestEnvironment::pumpMessages (i % 5 == 0 ? 100 : 20);
        EXPECT_TRUE (TestEnvironment::pumpMessagesUntil ([&] { return blocks.load() >= blocksAtOpen + 3; }, 30000));

        if (i == 0)
            clients = window->windowClients();

        window.reset();

        if (i == 0)
            windowsAfterFirst = HostedEditorWindow::countWindowsOf (clients);
    }

    const auto blocksWhileOpening = blocks.load();
    stop = true;
    audio.join();
    host->release();
    TestEnvironment::pumpMessages (50);

    EXPECT_EQ (opened, 50);
    EXPECT_GT (blocksWhileOpening, 100);
    EXPECT_TRUE (allFinite);
    EXPECT_EQ (plugin().getActiveEditor(), nullptr);
    EXPECT_EQ (HostedEditorWindow::countWindowsOf (clients), windowsAfterFirst);
}

namespace
{
    struct HostRun
    {
        int exitCode;
        juce::String output;
    };

    HostRun runHost (const juce::StringArray& command)
    {
        juce::ChildProcess process;

        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { -1, "could not start " + command.joinIntoString (" ") };

        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { static_cast<int> (process.getExitCode()), output };
    }
}

// The main command's picture: pivra_host runs the demo, then opens the editor through the module's view with
// the signal still running, and writes what the module drew.
TEST (HostProgramEditorShot, WritesThePictureOfTheHostedEditor)
{
    const auto home = TestEnvironment::homeFolder().getChildFile ("shot-home");
    const auto png = TestEnvironment::homeFolder().getChildFile ("shots/editor.png");

    const auto run = runHost ({ PIVRA_HOST_PROGRAM, "--seconds", "0.5", "--out", home.getChildFile ("demo.wav").getFullPathName(),
                                "--home", home.getFullPathName(), "--editor-shot", png.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("800 x 480, opened through the module's VST3 view")) << run.output;
    EXPECT_FALSE (run.output.contains ("warning")) << run.output;

    const auto picture = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (picture.isValid()) << png.getFullPathName();
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (800, 480));
    EXPECT_TRUE (showsTheDarkTopBar (picture));
    // The "Default" preset leaves grit off: the body is the light one.
    EXPECT_GT (bodyLuma (picture), 180.0f);
}

TEST (HostProgramEditorShot, NeedsADisplay)
{
    const auto png = TestEnvironment::homeFolder().getChildFile ("no-display.png");
    const auto run = runHost ({ "env", "-u", "DISPLAY", PIVRA_HOST_PROGRAM, "--editor-shot", png.getFullPathName() });

    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (run.output.contains ("--editor-shot needs a display")) << run.output;
    EXPECT_FALSE (png.exists());
}
