#include "GuiTestChecks.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>

namespace
{
    std::mutex mutex;
    juce::StringArray problems;

    // Without a window manager, window set-up asks for atoms only a window manager defines: those
    // replies are BadAtom and harmless. Xlib's default handler would end the process on any error.
    int recordXError (Display* display, XErrorEvent* event)
    {
        if (event->error_code == BadAtom)
            return 0;

        char text[256] {};
        XGetErrorText (display, event->error_code, text, sizeof (text));
        const std::lock_guard<std::mutex> lock (mutex);
        problems.add ("X error: " + juce::String (text) + " (request " + juce::String ((int) event->request_code) + ")");
        return 0;
    }

    // The framework logs a failed assertion (JUCE_LOG_ASSERTIONS builds) through the current logger.
    struct AssertionLogger final : juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            if (message.startsWith ("JUCE Assertion failure"))
            {
                const std::lock_guard<std::mutex> lock (mutex);
                problems.add (message);
            }
        }
    };

    AssertionLogger logger;
}

namespace GuiTestChecks
{
void install()
{
    XInitThreads();
    XSetErrorHandler (recordXError);
    juce::Logger::setCurrentLogger (&logger);
}

void startTest()
{
    const std::lock_guard<std::mutex> lock (mutex);
    problems.clear();
}

juce::StringArray finishTest()
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto found = problems;
    problems.clear();
    return found;
}
}
