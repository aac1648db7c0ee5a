/*
 * Keeps the X errors reported to this process in one list guarded by a mutex, since Xlib may call
 * the handler from any thread that uses a display. prepare installs the handler, and takeErrors
 * hands over the recorded lines and empties the list.
 */
#include "HostDisplay.h"

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
 #include <X11/Xproto.h>
#endif

#include <mutex>

namespace
{
    std::mutex mutex;
    juce::StringArray errors;

   #if JUCE_LINUX || JUCE_BSD
    int recordXError (Display* display, XErrorEvent* event)
    {
        // BadAtom is dropped before anything is recorded, so it never reaches takeErrors.
        if (event->error_code == BadAtom)
            return 0;

        char text[256] {};
        XGetErrorText (display, event->error_code, text, sizeof (text));
        const std::lock_guard<std::mutex> lock (mutex);
        errors.add ("X error: " + juce::String (text) + " (request " + juce::String ((int) event->request_code) + ")");
        return 0;
    }
   #endif
}

namespace HostDisplay
{
bool isAvailable()
{
   #if JUCE_LINUX || JUCE_BSD
    // Only checks that DISPLAY is set, not that a connection to it can be opened.
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
   #else
    return true;
   #endif
}

void prepare()
{
   #if JUCE_LINUX || JUCE_BSD
    // XInitThreads has to come before any other Xlib call in the process to take effect.
    XInitThreads();
    XSetErrorHandler (recordXError);
   #endif
}

juce::StringArray takeErrors()
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto taken = errors;
    errors.clear();
    return taken;
}
}
