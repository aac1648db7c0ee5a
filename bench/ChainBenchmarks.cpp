/*
 * Registers processor benchmarks when the program starts. Each benchmark runs the real
 * processBlock over a synthesized ten-second stereo signal that is cached per sample rate. A case
 * is made of three parts: a Setup that writes raw parameter values before prepareToPlay, an
 * optional BetweenBlocks callback that runs before each timed block, and a flag that feeds silence
 * instead of music. runChain warms the processor up untimed, then times one block per iteration
 * and reports the cost per channel-sample. The cases cover bypass, the defaults, every stage on in
 * each mode, the factory presets, cutoff automation, block sizes and sample rates.
 */
#include "plugin/ParameterIds.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
    namespace P = ParameterIds;

    // Ten seconds of a music-like stereo signal: tones, a pulse envelope and a little noise.
    juce::AudioBuffer<float> makeMusic (double sampleRate)
    {
        // At 48 kHz this gives 480000 samples per channel.
        const auto numSamples = static_cast<int> (sampleRate * 10.0);
        juce::AudioBuffer<float> music (2, numSamples);
        // The fixed seed makes the noise the same on every run, so timings from different runs see
        // the same input.
        juce::Random random (42);
        const double tones[] { 55.0, 110.0, 220.5, 441.0, 1250.0, 3300.0 };

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = i / sampleRate;
                double v = 0.0;

                // Tone k is weighted 1/(k+2), so the first tone gets 1/2 and the sixth 1/7. Adding
                // the channel index to the phase makes the left and right channels differ.
                for (size_t k = 0; k < std::size (tones); ++k)
                    v += std::sin (juce::MathConstants<double>::twoPi * tones[k] * t + 0.7 * static_cast<double> (k) + c)
                         / static_cast<double> (k + 2);

                // fmod restarts the pulse every half second. At t = 0 the factor is 0.55 + 0.45 =
                // 1.0, and it decays toward 0.55 before the next restart. The noise stays within
                // ±0.05 before the final 0.7 scale.
                v = v * (0.55 + 0.45 * std::exp (-8.0 * std::fmod (t, 0.5))) + 0.05 * (2.0 * random.nextDouble() - 1.0);
                music.setSample (c, i, static_cast<float> (0.7 * v));
            }

        return music;
    }

    const juce::AudioBuffer<float>& musicAt (double sampleRate)
    {
        // Each rate's buffer is built only on the first request for that rate. The returned
        // reference stays valid because std::map does not move its elements when new ones are
        // inserted.
        static std::map<double, juce::AudioBuffer<float>> cache;
        auto [it, inserted] = cache.try_emplace (sampleRate);

        if (inserted)
            it->second = makeMusic (sampleRate);

        return it->second;
    }

    // Writes straight into the parameter's raw atomic value, so the processor sees the change on
    // its next block without any host notification.
    void set (PivraAudioProcessor& processor, const char* id, float value)
    {
        processor.parameters.getRawParameterValue (id)->store (value);
    }

    void setAllStages (PivraAudioProcessor& processor, float mode)
    {
        for (const auto* id : { P::warm, P::clara, P::trafo, P::tube, P::grit, P::fx })
            set (processor, id, 1.0f);

        set (processor, P::mode, mode);
    }

    using Setup = std::function<void (PivraAudioProcessor&)>;
    using BetweenBlocks = std::function<void (PivraAudioProcessor&, juce::int64 block)>;

    // Runs the real processBlock over the music in blocks, and reports the time per channel-sample.
    void runChain (benchmark::State& state, const Setup& setup, double sampleRate, int blockSize,
                   const BetweenBlocks& betweenBlocks = {}, bool silenceAfterSignal = false)
    {
        // Setup runs before prepareToPlay, so presets and parameter values are already in place
        // when the processor prepares.
        PivraAudioProcessor processor;
        setup (processor);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        const auto& music = musicAt (sampleRate);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;

        // The read position wraps to the start when the next block would run past the end. With
        // 480000 samples and 512-sample blocks, 937 full blocks are read (479744 samples), and the
        // last 256 samples are skipped.
        const auto nextBlock = [&]
        {
            if (position + blockSize > music.getNumSamples())
                position = 0;

            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, music, c, position, blockSize);

            position += blockSize;
        };

        // Half a second to settle, then (for the silence case) let the tails ring out into silence.
        for (int i = 0; i < static_cast<int> (sampleRate / 2) / blockSize + 1; ++i)
        {
            // At 48 kHz and 512 samples this runs 24000 / 512 + 1 = 47 blocks.
            nextBlock();
            processor.processBlock (block, midi);
        }

        juce::int64 blockIndex = 0;

        // The block copy (a few hundred nanoseconds) is timed with the block: pausing the timer costs more.
        for (auto _ : state)
        {
            // The callback sees a block index that starts at 0 and counts only timed iterations,
            // and it runs before the block's input is filled.
            if (betweenBlocks)
                betweenBlocks (processor, blockIndex++);

            // In the silence case the processor was warmed on music, so the timed blocks measure
            // the tails decaying on zero input.
            if (silenceAfterSignal)
                block.clear();
            else
                nextBlock();

            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        // Each iteration handles 2 × blockSize channel-samples. The rate flag multiplies this by
        // the iteration count and divides by the time, and the invert flag turns the result into
        // seconds per channel-sample. For example, a 512-sample block taking 10 µs gives about 9.8
        // ns.
        state.counters["per_channel_sample"] = benchmark::Counter (static_cast<double> (blockSize) * 2.0,
                                                                   benchmark::Counter::kIsIterationInvariantRate
                                                                       | benchmark::Counter::kInvert);
    }

    void registerChain (const std::string& name, Setup setup, double sampleRate = 48000.0, int blockSize = 512,
                        BetweenBlocks betweenBlocks = {}, bool silenceAfterSignal = false)
    {
        // The lambda copies setup and betweenBlocks, so the std::function objects outlive this
        // call.
        benchmark::RegisterBenchmark (name.c_str(), [=] (benchmark::State& state)
        {
            runChain (state, setup, sampleRate, blockSize, betweenBlocks, silenceAfterSignal);
        })->Unit (benchmark::kMicrosecond);
    }

    const Setup defaults = [] (PivraAudioProcessor&) {};
    const Setup everythingModern = [] (PivraAudioProcessor& p) { setAllStages (p, 0.0f); };
    const Setup everythingVintage = [] (PivraAudioProcessor& p) { setAllStages (p, 1.0f); };

    // The lambda runs during static initialisation, before main calls benchmark::Initialize; the
    // bool exists only to force that call.
    const bool registered = []
    {
        registerChain ("Chain/Bypassed", [] (PivraAudioProcessor& p) { set (p, P::bypassOn, 1.0f); });
        registerChain ("Chain/Defaults", defaults);
        // The same music 6 dB down: the Clamp and the limiter stay at rest.
        registerChain ("Chain/DefaultsBelowThreshold", [] (PivraAudioProcessor& p) { set (p, P::inGainDb, -6.0f); });
        registerChain ("Chain/EverythingModern", everythingModern);
        registerChain ("Chain/EverythingVintage", everythingVintage);

        for (const auto& name : { "808 Texture", "All Lights On", "Colourful Master Bus", "Default", "Drum Bus",
                                  "Guitar Push", "Instrument Bus Is Safe", "Kick Drum Helper", "Loop Goodness",
                                  "Lots Of Excitement", "Mix Bus Rounder", "PreMaster Warmth", "Smash N Grab",
                                  "Vintage Bass", "Warm Hug" })
        {
            // A preset is looked up by name plus ".qel" in the factory folder. If the file is
            // missing, a message is printed and the case runs on the defaults.
            registerChain (std::string ("Preset/") + name, [preset = juce::String (name)] (PivraAudioProcessor& p)
            {
                const auto file = p.presetManager->getFactoryFolder().getChildFile (preset + ".qel");

                if (file.existsAsFile())
                    p.presetManager->loadPresetFile (file);
                else
                    std::fprintf (stderr, "missing factory preset %s\n", preset.toRawUTF8());
            });
        }

        registerChain ("Chain/CutoffsAutomatedEveryBlock", [] (PivraAudioProcessor& p) { set (p, P::inputHpf, 40.0f); },
                       48000.0, 512, [] (PivraAudioProcessor& p, juce::int64 block)
                       {
                           // step cycles through 0 to 63, which sweeps the HPF from 40 to 355 Hz
                           // and the LPF from 16000 to 9700 Hz, then starts again.
                           const auto step = static_cast<float> (block % 64);
                           set (p, P::inputHpf, 40.0f + 5.0f * step);
                           set (p, P::inputLpf, 16000.0f - 100.0f * step);
                       });

        registerChain ("Chain/SilenceAfterSignalEverything", everythingVintage, 48000.0, 512, {}, true);

        for (const auto blockSize : { 32, 64, 128, 256, 1024, 4096 })
        {
            registerChain ("BlockSize/Defaults/" + std::to_string (blockSize), defaults, 48000.0, blockSize);
            registerChain ("BlockSize/EverythingModern/" + std::to_string (blockSize), everythingModern, 48000.0, blockSize);
        }

        for (const auto rate : { 44100.0, 96000.0, 192000.0 })
        {
            // The rate is cast to int so the name reads "44100" rather than "44100.000000".
            registerChain ("SampleRate/Defaults/" + std::to_string (static_cast<int> (rate)), defaults, rate);
            registerChain ("SampleRate/EverythingVintage/" + std::to_string (static_cast<int> (rate)), everythingVintage, rate);
        }

        return true;
    }();
}
