#include "TestEnvironment.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// Like the tests, the benchmarks work in a home folder of their own: a processor writes its factory
// presets there, never into the user's folders.
int main (int argc, char** argv)
{
    TestEnvironment::isolateUserFolders();
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        juce::ScopedJuceInitialiser_GUI framework;
        benchmark::RunSpecifiedBenchmarks();
    }

    benchmark::Shutdown();
    TestEnvironment::removeIsolatedFolders();
    return 0;
}
