#pragma once

#include "Vst3TestHost.h"

#include <gtest/gtest.h>

// The built module, loaded afresh as a host loads it; null (and a failed test) when it cannot be.
inline std::unique_ptr<Vst3TestHost> loadBuiltModule()
{
    juce::String error;
    auto host = Vst3TestHost::load (Vst3TestHost::builtBundle(), error);
    EXPECT_NE (host, nullptr) << error;
    return host;
}

// The hosted instance's parameters by index: the processor's sixteen, in its order.
namespace HostedIndex
{
    enum : int { input = 0, output = 1, bypass = 2, clamp = 3, release = 4, hpf = 5, lpf = 6, limiterMode = 7,
                 clampLink = 8, warm = 9, clara = 10, mode = 11, trafo = 12, tube = 13, grit = 14, fx = 15 };
}

// A test with one freshly hosted instance of the built module.
class HostedModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = loadBuiltModule();
        ASSERT_NE (host, nullptr);
    }

    juce::AudioPluginInstance& plugin() const { return host->instance(); }
    juce::AudioProcessorParameter& parameterAt (int index) const { return *plugin().getParameters()[index]; }

    std::unique_ptr<Vst3TestHost> host;
};
