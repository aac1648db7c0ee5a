/*
 * Opens an address in the default browser, ignoring null and any address isSafeLinkAddress
 * rejects.
 */
#include "editor/LinkLauncher.h"

#include <juce_core/juce_core.h>

namespace PivraLinks
{
void openInDefaultBrowser (const char* address)
{
    if (address == nullptr || ! isSafeLinkAddress (address))
        return;

    juce::URL (juce::String (address)).launchInDefaultBrowser();
}
}
