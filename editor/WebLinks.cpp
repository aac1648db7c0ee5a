/*
 * Opens addresses that pass isSafeLinkAddress through a replaceable launch function, which starts
 * out as the platform's default-browser launch.
 */
#include "editor/WebLinks.h"

#include <juce_core/juce_core.h>

namespace PivraLinks
{
namespace
{
    void launchThroughPlatform (const char* address) { juce::URL (juce::String (address)).launchInDefaultBrowser(); }

    PlatformLaunch& currentLaunch() noexcept
    {
        static PlatformLaunch launch = &launchThroughPlatform;
        return launch;
    }
}

bool openInDefaultBrowser (const char* address)
{
    if (address == nullptr || ! isSafeLinkAddress (address))
        return false;

    currentLaunch() (address);
    return true;
}

void setPlatformLaunch (PlatformLaunch launch) noexcept
{
    // A null launch puts the platform's launch back, so the stored launch is never null.
    currentLaunch() = launch != nullptr ? launch : &launchThroughPlatform;
}
}
