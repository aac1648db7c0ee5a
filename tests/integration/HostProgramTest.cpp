/*
 * Runs the built pivra_host program as a child process and checks what it prints, its exit code
 * and the files it leaves behind. One test runs a factory preset for half a second, with the home
 * folder and WAV file placed under the test environment's folder. The other passes arguments that
 * must be refused and checks the exit code and message of each refusal.
 */
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    struct Run
    {
        int exitCode;
        juce::String output;
    };

    Run runHost (const juce::StringArray& arguments)
    {
        // PIVRA_HOST_PROGRAM names the program to run, and the arguments follow it unchanged.
        juce::StringArray command (PIVRA_HOST_PROGRAM);
        command.addArray (arguments);

        juce::ChildProcess process;

        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { -1, "could not start " + command.joinIntoString (" ") };

        // Reads until the program closes its output, then waits up to 60 seconds for it to end; a
        // program that could not be started is reported with exit code -1.
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { static_cast<int> (process.getExitCode()), output };
    }
}

TEST (HostProgram, RunsAFactoryPresetAndWritesTheResult)
{
    const auto home = TestEnvironment::homeFolder().getChildFile ("host-home");
    const auto wav = TestEnvironment::homeFolder().getChildFile ("out/drum bus.wav");

    const auto run = runHost ({ "--preset", "Factory/Drum Bus", "--seconds", "0.5", "--out", wav.getFullPathName(),
                                "--home", home.getFullPathName() });

    ASSERT_EQ (run.exitCode, 0) << run.output;

    // 24000 frames in blocks of 512: the meter tap is read after each of 47 blocks.
    for (const auto* expected : { "Pivra by Kobrix, version 1.3.1, Fx|Dynamics", "Factory/Drum Bus", "Input -6.22",
                                  "peak in", "peak out", "L -6.", "after each of 47 blocks; block counter 47",
                                  "meter peak : last block L -", "deepest GR : Clamp L ", "| Total L ", "wrote" })
        EXPECT_TRUE (run.output.contains (expected)) << expected << " missing from:\n" << run.output;

    // The home it was given holds the installed presets; the WAV file holds the processed half second.
    EXPECT_TRUE (home.getChildFile (".config/Kobrix/Pivra/Presets/Factory/Drum Bus.qel").existsAsFile());

    juce::WavAudioFormat wavFormat;
    // The reader takes over the stream, and deletes it when the file cannot be opened as WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (wavFormat.createReaderFor (wav.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // 0.5 s at 48000 Hz gives 24000 frames, written as 32-bit float.
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 24000);
    EXPECT_TRUE (reader->usesFloatingPointData);
}

TEST (HostProgram, RefusesWhatItCannotDo)
{
    const auto home = TestEnvironment::homeFolder().getChildFile ("host-home");
    const auto out = TestEnvironment::homeFolder().getChildFile ("refused.wav").getFullPathName();

    struct Refusal { juce::StringArray arguments; int exitCode; const char* says; };

    // Failures while running exit with 1 and argument problems with 2; the first case expects the
    // program to list the installed presets, "Drum Bus" among them.
    const Refusal refusals[] = {
        { { "--preset", "No Such Preset", "--home", home.getFullPathName(), "--out", out }, 1, "Drum Bus" },  // lists the installed ones
        { { "--module", "/nonexistent/Pivra.vst3", "--home", home.getFullPathName(), "--out", out }, 1, "no VST3 bundle" },
        { { "--seconds", "0", "--out", out }, 2, "--seconds" },
        { { "--colour", "red" }, 2, "unknown argument" },
        { { "--preset" }, 2, "needs a value" },
    };

    for (const auto& refusal : refusals)
    {
        const auto run = runHost (refusal.arguments);
        EXPECT_EQ (run.exitCode, refusal.exitCode) << refusal.arguments.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (refusal.says)) << run.output;
    }

    // None of the refusals may have written the output file.
    EXPECT_FALSE (juce::File (out).exists());
}
