/*
 * Builds a repeatable test signal and measures it: a swept sine restarted every half-second beat
 * is added to a two-tone harmonic chord, and the sum is scaled so its loudest sample reaches the
 * target peak. The level helpers report peak and RMS in decibels from a start sample to the
 * buffer's end. allFinite checks every sample, and writeWav stores a buffer as a 32-bit float WAV
 * file. No state is shared between the functions, so they can be called in any order.
 */
#include "DemoSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace DemoSignal
{
namespace
{
    constexpr double beatSeconds = 0.5;
    constexpr float targetPeak = 0.5f;  // -6 dBFS

    // A sine falling from 120 Hz to 50 Hz under a fast decay, restarted every beat.
    double kick (double secondsIntoBeat)
    {
        // The sweep is the integral of the frequency 50 + 70·exp(-t/0.03) Hz, so the phase stays
        // continuous while the pitch starts at 120 Hz (50 + 70) and settles toward 50 Hz.
        const auto sweep = 50.0 * secondsIntoBeat + 70.0 * 0.03 * (1.0 - std::exp (-secondsIntoBeat / 0.03));
        // The amplitude falls by a factor of e every 0.12 s. At the end of a 0.5 s beat it is
        // about 0.015 of its start, just before the next pulse restarts it.
        return std::sin (juce::MathConstants<double>::twoPi * sweep) * std::exp (-secondsIntoBeat / 0.12);
    }

    // Five harmonics of each chord tone, falling as 1/k; each channel starts at its own phase.
    double chord (double t, int channel)
    {
        double sum = 0.0;

        for (const auto fundamental : { 220.0, 330.0 })
            for (int k = 1; k <= 5; ++k)
                sum += std::sin (juce::MathConstants<double>::twoPi * fundamental * k * t + 0.7 * channel * k) / k;

        // The raw sum can reach at most 2 × (1 + 1/2 + … + 1/5) ≈ 4.57, which is about 0.69 after
        // this factor. The final normalisation in make sets the real level anyway.
        return 0.15 * sum;
    }

    // Silence gives -100 instead of minus infinity, so comparisons on the result stay finite.
    float levelDb (float gain) { return juce::Decibels::gainToDecibels (gain, -100.0f); }
}

juce::AudioBuffer<float> make (int numChannels, double sampleRate, double seconds)
{
    // Rounds to the nearest whole sample: 1.5 s at 44100 Hz gives 66150 samples.
    const auto numSamples = static_cast<int> (std::lround (seconds * sampleRate));
    juce::AudioBuffer<float> audio (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / sampleRate;
            // fmod restarts the kick every beat: at t = 1.2 s the kick is 0.2 s into its pulse,
            // while the chord runs on unbroken.
            audio.setSample (ch, i, static_cast<float> (kick (std::fmod (t, beatSeconds)) + chord (t, ch)));
        }
    }

    // The peak is taken over all channels, so every channel gets the same gain. An empty or silent
    // buffer is left as it is rather than divided by zero.
    if (const auto peak = audio.getMagnitude (0, numSamples); peak > 0.0f)
        audio.applyGain (targetPeak / peak);

    return audio;
}

juce::String describe()
{
    // Fixed text: it does not depend on the arguments given to make.
    return "kick pulses at 120 BPM over a 220/330 Hz harmonic chord, peak -6.0 dBFS";
}

float peakDb (const juce::AudioBuffer<float>& audio, int channel, int startSample)
{
    // Measures from startSample to the end of the buffer, so startSample must lie within the
    // buffer.
    return levelDb (audio.getMagnitude (channel, startSample, audio.getNumSamples() - startSample));
}

float rmsDb (const juce::AudioBuffer<float>& audio, int channel, int startSample)
{
    return levelDb (audio.getRMSLevel (channel, startSample, audio.getNumSamples() - startSample));
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (ch, i)))
                return false;

    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    if (const auto created = file.getParentDirectory().createDirectory(); created.failed())
    {
        error = created.getErrorMessage();
        return false;
    }

    // FileOutputStream writes on after an existing file's contents, so the old file is removed
    // first to start the WAV at byte zero.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
    {
        error = "cannot open " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
        return false;
    }

    juce::WavAudioFormat wav;
    // 32 bits with the WAV format gives float samples; no metadata and quality index 0.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          static_cast<unsigned int> (audio.getNumChannels()),
                                                                          32, {}, 0));
    if (writer == nullptr)
    {
        error = "the WAV writer refused the format";
        return false;
    }

    // Ownership passes only after the writer exists: on the failure path above, the unique_ptr
    // still deletes the stream.
    stream.release();  // the writer owns it now

    // The flush makes a write failure visible here rather than only when the writer is destroyed.
    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
    {
        error = "writing " + file.getFullPathName() + " failed";
        return false;
    }

    return true;
}
}
