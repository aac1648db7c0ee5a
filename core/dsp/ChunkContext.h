#pragma once

#include <array>

// How the Clamp and the safe limiter treat a stereo pair in a chunk: the link mix moving, or at rest on
// "Stereo" (linked gain only), "Dual Mono" (own gains only) or in between.
enum class LinkBranch { moving, linkedOnly, ownOnly, mixed };

// What every stage reads in one chunk: each sample's ramp values and the decisions taken once per chunk.
struct ChunkContext
{
    int numSamples = 0;
    float sampleRate = 44100.0f;

    const float* inGain = nullptr;
    const float* outGain = nullptr;
    const float* hpfCutoff = nullptr;
    const float* lpfCutoff = nullptr;
    const float* hpfOn = nullptr;
    const float* lpfOn = nullptr;
    const float* ceiling = nullptr;   // the clip ceiling of each sample
    const float* threshold = nullptr; // the leveller threshold of each sample
    const float* release = nullptr;
    const float* warm = nullptr;
    const float* clara = nullptr;
    const float* trafo = nullptr;
    const float* tube = nullptr;
    const float* grit = nullptr;
    const float* fx = nullptr;
    const float* mode = nullptr;      // H: 0 Modern, 1 Vintage
    const float* safeOn = nullptr;
    const float* safeCoeff = nullptr;
    const float* link = nullptr;

    bool modeMoving = false;
    // The mode rests on Modern for the whole chunk: the vintage voices are skipped.
    bool pureModern = true;
    float modeMean = 0.0f;

    LinkBranch linkBranch = LinkBranch::linkedOnly;
    float firstLink = 0.0f;

    float linkAt (int i) const noexcept { return linkBranch == LinkBranch::moving ? link[i] : firstLink; }
};

// The block's smallest gains, from 1 at the block start, for the meters.
struct MeterMinima
{
    std::array<float, 2> safe { 1.0f, 1.0f }, clamp { 1.0f, 1.0f };
    float grit = 1.0f;
};
