#pragma once

#include <juce_core/juce_core.h>

// The X display as a hosting process needs it. The framework prepares it this way only in a standalone
// application; a host that opens a plug-in's editor without a window manager (Xvfb) gets BadAtom replies
// to window set-up, and Xlib's default handler would end the process on them.
namespace HostDisplay
{
    // True when there is a display to open windows on (always true where the platform has no X server).
    bool isAvailable();

    // Makes Xlib thread-safe and records X errors instead of exiting. Call before anything touches the
    // display (before the framework is initialised); it covers the hosted module's own connection too.
    void prepare();

    // The X errors recorded since the last call, one line each; BadAtom, harmless without a window manager,
    // is left out.
    juce::StringArray takeErrors();
}
