// pivra_host: loads a Pivra VST3 bundle the way a host does, selects a factory preset, runs the demo
// signal through it, writes the result as a WAV file and prints what it did, with the meter readings
// taken through the module's meter tap; on request it then opens the module's editor, with the signal
// still running through it, and writes a picture of it.

#include "DemoSignal.h"
#include "FactoryPresetState.h"
#include "HostDisplay.h"
#include "HostedEditorWindow.h"
#include "Vst3TestHost.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace
{
    // Used for both the demo run and the editor run in shootEditor; at these values one block
    // lasts 512 / 48000 s, about 10.67 ms.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // Printed for --help or -h, and printed on standard error after any argument problem.
    const char* const usage =
        "usage: pivra_host [--module PATH] [--preset NAME] [--seconds S] [--out FILE] [--home DIR] [--editor-shot PNG]\n"
        "  --module   the .vst3 bundle (default: the one this build made)\n"
        "  --preset   a factory preset, such as \"Drum Bus\" (default: Default)\n"
        "  --seconds  length of the demo signal, 0.05 to 600 (default: 4)\n"
        "  --out      the WAV file to write (default: pivra-demo.wav)\n"
        "  --home     the home folder the module sees; without it a temporary one is used and removed,\n"
        "             so nothing is written into the real home unless asked\n"
        "  --editor-shot  after the demo, opens the module's editor through its VST3 view while the demo\n"
        "             signal keeps running for half a second, and writes the editor's window as a PNG file\n"
        "             (needs a display: run it under xvfb-run where there is none)\n";

    // The defaults stand unless an argument replaces them; an empty home or editorShot means the
    // option was not given, which parse and run test by comparing with juce::File().
    struct Options
    {
        // Comes from PIVRA_VST3_BUNDLE or from the build's bundle path; when neither is set it is
        // empty, and loading then fails with "no VST3 bundle at".
        juce::File module = Vst3TestHost::builtBundle();
        juce::String preset = "Default";
        double seconds = 4.0;
        juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile ("pivra-demo.wav");
        juce::File home;
        juce::File editorShot;
    };

    // Fills the options; false with a message for anything it does not understand.
    bool parse (const juce::ArgumentList& args, Options& options, juce::String& problem)
    {
        // Each option takes its value either after "=" in the same argument or from the next
        // argument, so "--seconds=2" and "--seconds 2" mean the same; a later occurrence overrides
        // an earlier one.
        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            const auto option = arg.text.upToFirstOccurrenceOf ("=", false, false);
            // Only the part before "=" is matched, so "--seconds=2" counts as --seconds, while any
            // other text, including a stray bare value, is refused.
            const auto known = juce::StringArray { "--module", "--preset", "--seconds", "--out", "--home", "--editor-shot" }.contains (option);

            if (! known)
            {
                problem = "unknown argument " + arg.text;
                return false;
            }

            auto value = arg.text.fromFirstOccurrenceOf ("=", false, false);

            // Without "=", the value is the next argument, which is consumed here so the loop does
            // not read it as an option; it is taken whatever it looks like, so "--out --preset"
            // writes to a file named "--preset".
            if (! arg.text.containsChar ('='))
            {
                if (i + 1 >= args.size())
                {
                    problem = option + " needs a value";
                    return false;
                }

                value = args[++i].text;
            }

            // Relative values are resolved against the working directory and absolute ones stand
            // as given; this is computed for every option but only the file options use it.
            const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (value);

            if (option == "--module")       options.module = path;
            else if (option == "--preset")  options.preset = value;
            else if (option == "--out")     options.out = path;
            else if (option == "--home")    options.home = path;
            else if (option == "--editor-shot") options.editorShot = path;
            else if (option == "--seconds") options.seconds = value.getDoubleValue();
        }

        // Written as a negated conjunction so that a NaN, which fails both comparisons, is refused
        // as well; text that is not a number reads as 0 and is refused the same way.
        if (! (options.seconds >= 0.05 && options.seconds <= 600.0))
        {
            problem = "--seconds must lie between 0.05 and 600";
            return false;
        }

        // Checked here rather than after the demo, so a missing display stops the program with
        // exit code 2 before anything is written.
        if (options.editorShot != juce::File() && ! HostDisplay::isAvailable())
        {
            problem = "--editor-shot needs a display (DISPLAY is not set): run it under xvfb-run";
            return false;
        }

        return true;
    }

    // Overwrites any existing value, so the module loaded afterwards sees the chosen folder.
    void setEnvironment (const char* name, const juce::File& folder)
    {
       #if JUCE_WINDOWS
        // The roaming application-data folder comes from the shell there and ignores this.
        _putenv_s (name, folder.getFullPathName().toRawUTF8());
       #else
        setenv (name, folder.getFullPathName().toRawUTF8(), 1);
       #endif
    }

    // Points HOME and XDG_CONFIG_HOME at the chosen folder (or a fresh temporary one) before the module
    // is loaded, so its factory presets go there; a temporary folder is removed again.
    class HostHome
    {
    public:
        // Relies on temporary being declared before folder: members are initialised in declaration
        // order, and folder's initialiser reads temporary. A temporary folder gets a random hex
        // suffix, and getNonexistentChildFile steers clear of any name that already exists.
        explicit HostHome (const juce::File& requested)
            : temporary (requested == juce::File()),
              folder (temporary ? juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("pivra-host-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()), {}, false)
                                : requested)
        {
            // createDirectory also creates the folder itself, so both environment variables point
            // at folders that exist.
            folder.getChildFile (".config").createDirectory();
            setEnvironment ("HOME", folder);
            setEnvironment ("XDG_CONFIG_HOME", folder.getChildFile (".config"));
        }

        // run declares this before the framework and the host, so it is destroyed after them and
        // the module is gone before a temporary folder is removed; a folder that was asked for is
        // kept.
        ~HostHome()
        {
            if (temporary)
                folder.deleteRecursively();
        }

        juce::String describe() const
        {
            return folder.getFullPathName() + (temporary ? " (temporary, removed on exit)" : "");
        }

    private:
        const bool temporary;
        const juce::File folder;
    };

    // Stereo output reads, for example, "L -6.22 dBFS, R -6.10 dBFS"; with any channel count other
    // than two, every channel is labelled "M".
    juce::String channelLevels (const juce::AudioBuffer<float>& audio, float (*level) (const juce::AudioBuffer<float>&, int, int))
    {
        const char* const names[] = { "L", "R" };
        juce::StringArray parts;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            parts.add (juce::String (audio.getNumChannels() == 2 ? names[ch] : "M") + " "
                       + juce::String (level (audio, ch, 0), 2) + " dBFS");

        return parts.joinIntoString (", ");
    }

    // Gives one "name value" entry per parameter, showing the instance's current value as text,
    // and leaves out the host's bypass parameter; names are cut at 64 characters.
    juce::String parameterSummary (const juce::AudioPluginInstance& instance)
    {
        juce::StringArray parts;

        for (auto* parameter : instance.getParameters())
            if (parameter != instance.getBypassParameter())
                parts.add (parameter->getName (64) + " " + parameter->getCurrentValueAsText());

        return parts.joinIntoString (" | ");
    }

    // What the meter tap showed over a run, read after every block.
    struct MeterRun
    {
        // The first reading seeds deepestDb, so the minimum starts from the module's own values
        // rather than from the zeroed array, which would mask any stage reading above 0 dB. The
        // copy assumes stageGainDb has as many entries as deepestDb.
        void add (const PivraMeterReadings& readings)
        {
            if (reads == 0)
                std::copy (std::begin (readings.stageGainDb), std::end (readings.stageGainDb), std::begin (deepestDb));

            for (size_t i = 0; i < std::size (deepestDb); ++i)
                deepestDb[i] = std::min (deepestDb[i], readings.stageGainDb[i]);

            last = readings;
            ++reads;
        }

        PivraMeterReadings last {};
        // Holds the lowest stage gain seen for each entry, since gain reduction shows as a
        // negative number of dB; deepestReduction reads the entries in left/right pairs.
        float deepestDb[8] {};
        int reads = 0;
    };

    juce::String decibels (float value)
    {
        return juce::String (value, 2) + " dB";
    }

    // A stage's deepest gain reduction as "name L x dB, R y dB", from its pair of stageGainDb entries.
    juce::String deepestReduction (const MeterRun& run, const char* name, size_t leftEntry)
    {
        return juce::String (name) + " L " + decibels (run.deepestDb[leftEntry]) + ", R " + decibels (run.deepestDb[leftEntry + 1]);
    }

    // The label is padded to 11 characters, so "meter peak" comes out as "  meter peak : ", which
    // the integration test matches.
    void line (const char* label, const juce::String& text)
    {
        std::cout << "  " << juce::String (label).paddedRight (' ', 11) << ": " << text << "\n";
    }

    // Opens the editor through the module's VST3 view, runs the signal through the instance in real time for
    // half a second so that the editor's meters show it, and writes what the module drew as a PNG file.
    bool shootEditor (Vst3TestHost& host, const juce::AudioBuffer<float>& signal, const juce::File& png, juce::String& error)
    {
        // Null with error set when the editor cannot be opened; on the early returns below, the
        // unique_ptr closes the window.
        auto window = HostedEditorWindow::open (host.instance(), { 40, 40 }, error);

        if (window == nullptr)
            return false;

        if (! window->waitForPluginWindow (5000))
        {
            error = "the module's editor window did not appear";
            return false;
        }

        constexpr double runMilliseconds = 500.0;
        juce::AudioBuffer<float> block (signal.getNumChannels(), blockSize);
        int blocks = 0;

        // The instance was released after the demo, so it is prepared again at the same rate and
        // block size before any block runs.
        host.prepare (sampleRate, blockSize);
        const auto start = juce::Time::getMillisecondCounterHiRes();

        while (juce::Time::getMillisecondCounterHiRes() - start < runMilliseconds)
        {
            // Wraps before a full block would run past the end, so every block copies blockSize
            // samples; the 4 s default has 192000 samples, and half a second needs about 47
            // blocks, so it never wraps. The signal must be longer than one block.
            const auto from = (blocks * blockSize) % (signal.getNumSamples() - blockSize);

            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, signal, ch, from, blockSize);

            host.processBlock (block);
            ++blocks;

            // The editor's messages are handled until the next block is due, as a live host's audio paces it.
            const auto due = start + blocks * blockSize * 1000.0 / sampleRate;
            // Block n is due n × 10.67 ms after start; the dispatch loop runs for at least 1 ms
            // even when processing has fallen behind, so the editor's messages are handled between
            // every two blocks.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (std::max (1, (int) (due - juce::Time::getMillisecondCounterHiRes())));
        }

        // Taken while the meters still show the signal, before the instance stops.
        const auto picture = window->grabPluginWindow (error);
        // Processing stops only after the picture is taken, and before the window closes.
        host.release();

        const auto& editor = window->editor();
        line ("editor", juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight())
                            + ", opened through the module's VST3 view; the demo signal ran through it for "
                            + juce::String (blocks) + " blocks while it was open");
        // The editor is closed before the display's errors are collected, so any problems raised
        // while it closed are reported too.
        window.reset();

        for (const auto& problem : HostDisplay::takeErrors())
            line ("warning", problem);

        // Nothing is written when the grab produced no image.
        if (! picture.isValid())
            return false;

        png.getParentDirectory().createDirectory();
        // Deleted first because juce::FileOutputStream appends to an existing file, which would
        // leave the old bytes after the new picture.
        png.deleteFile();
        juce::FileOutputStream out (png);
        juce::PNGImageFormat format;

        if (! out.openedOk() || ! format.writeImageToStream (picture, out))
        {
            error = "could not write " + png.getFullPathName();
            return false;
        }

        out.flush();
        line ("wrote", png.getFullPathName() + " (" + juce::String (picture.getWidth()) + " x " + juce::String (picture.getHeight())
                           + ", read back from the display)");
        return true;
    }

    int run (const Options& options)
    {
        // Set up before the module loads so that its factory presets are written into this folder,
        // and declared first so that it outlives the host and the framework.
        const HostHome home (options.home);

        // Before the framework opens the display: the module's editor shares this process's X handling.
        if (options.editorShot != juce::File())
            HostDisplay::prepare();

        const juce::ScopedJuceInitialiser_GUI framework;

        juce::String error;
        // Any failure from here on, a missing bundle included, gives exit code 1, whereas argument
        // problems gave 2 in main.
        auto host = Vst3TestHost::load (options.module, error);

        if (host == nullptr)
        {
            std::cerr << "pivra_host: " << error << "\n";
            return 1;
        }

        const auto& plugin = host->scannedDescription();
        std::cout << "Pivra test host\n";
        line ("module", options.module.getFullPathName());
        line ("plug-in", plugin.name + " by " + plugin.manufacturerName + ", version " + plugin.version + ", "
                             + plugin.category + " (" + plugin.pluginFormatName + ")");
        line ("home", home.describe());

        const auto presetFile = FactoryPresetState::fileFor (options.preset);
        // As a saved project holds it, so that the instance's slot and its editor name the preset.
        const auto state = FactoryPresetState::readAsNamedComponentState (presetFile, error);

        // An empty state means the preset file could not be read. setComponentState fails when the
        // host state has no component part, and because it takes no error, the fallback text
        // covers the case where nothing was reported. Listing the installed names lets the caller
        // choose one that exists.
        if (state.isEmpty() || ! host->setComponentState (state))
        {
            std::cerr << "pivra_host: no factory preset \"" << options.preset << "\" ("
                      << (error.isNotEmpty() ? error : "the host state has no component part") << ")\n"
                      << "installed factory presets: " << FactoryPresetState::installedNames().joinIntoString (", ") << "\n";
            return 1;
        }

        line ("preset", "Factory/" + presetFile.getFileNameWithoutExtension() + " (" + presetFile.getFullPathName() + ")");
        line ("parameters", parameterSummary (host->instance()));

        // Requested after the preset is in place and before any audio runs; DemoSignal makes two
        // channels to match.
        if (! host->setLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()))
        {
            std::cerr << "pivra_host: the module refused a stereo layout\n";
            return 1;
        }

        auto audio = DemoSignal::make (2, sampleRate, options.seconds);
        // Kept unprocessed because process works in place; it supplies the input peak and is the
        // signal fed through the editor run.
        const auto input = audio;
        MeterRun meters;
        int blocks = 0;

        // Runs the whole signal between prepare and release, and the callback reads the tap after
        // every block; at 0.5 s, 24000 frames make 46 full blocks and a last one of 192, so the
        // tap is read 47 times.
        host->process (audio, sampleRate, blockSize, [&] (const juce::AudioBuffer<float>&)
        {
            ++blocks;

            if (PivraMeterReadings readings; host->readMeters (readings))
                meters.add (readings);
        });

        line ("signal", DemoSignal::describe() + ", stereo, " + juce::String (sampleRate, 0) + " Hz, "
                            + juce::String (options.seconds, 2) + " s in blocks of " + juce::String (blockSize));
        line ("peak in", channelLevels (input, DemoSignal::peakDb));
        line ("peak out", channelLevels (audio, DemoSignal::peakDb));
        line ("rms out", channelLevels (audio, DemoSignal::rmsDb));

        // No read succeeded, either because the module has no tap or because every read failed.
        if (meters.reads == 0)
        {
            line ("meters", "the module offers no meter tap");
        }
        else
        {
            line ("meters", "read through the module's meter tap after each of " + juce::String (blocks) + " blocks; block counter "
                                + juce::String (meters.last.meterBlockCounter));
            line ("meter peak", "last block L " + decibels (meters.last.outputPeakDb[0]) + ", R " + decibels (meters.last.outputPeakDb[1]));
            // The stageGainDb pairs are read as Safe limiter at 0 and 1, Grit at 2 and 3, Clamp at
            // 4 and 5, and Total at 6 and 7.
            line ("deepest GR", deepestReduction (meters, "Clamp", 4) + " | " + deepestReduction (meters, "Grit", 2) + " | "
                                    + deepestReduction (meters, "Safe limiter", 0) + " | " + deepestReduction (meters, "Total", 6));
        }

        // Only a warning: the WAV file is still written.
        if (! DemoSignal::allFinite (audio))
            line ("warning", "the output holds samples that are not finite numbers");

        if (! DemoSignal::writeWav (options.out, audio, sampleRate, error))
        {
            std::cerr << "pivra_host: " << error << "\n";
            return 1;
        }

        line ("wrote", options.out.getFullPathName() + " (" + juce::String (audio.getNumChannels()) + " channels, "
                           + juce::String (sampleRate, 0) + " Hz, 32-bit float, " + juce::String (audio.getNumSamples()) + " frames)");

        // The editor run gets the unprocessed input, so the module sees the same signal again; if
        // it fails, the program returns 1 even though the WAV file already exists.
        if (options.editorShot != juce::File() && ! shootEditor (*host, input, options.editorShot, error))
        {
            std::cerr << "pivra_host: " << error << "\n";
            return 1;
        }

        return 0;
    }
}

int main (int argc, char* argv[])
{
    const juce::ArgumentList args (argc, argv);

    // Checked before parsing, so help is printed even alongside arguments that would be refused.
    if (args.containsOption ("--help|-h"))
    {
        std::cout << usage;
        return 0;
    }

    Options options;
    juce::String problem;

    // Argument problems exit with 2, kept apart from run's 1 for failures while running; the
    // integration test checks both codes.
    if (! parse (args, options, problem))
    {
        std::cerr << "pivra_host: " << problem << "\n" << usage;
        return 2;
    }

    return run (options);
}
