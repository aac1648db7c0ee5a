#pragma once

#include "toolkit/UiClock.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What every GUI test stands on: a message loop to pump, a clock to step, pictures to look at and a real
// window to click in.
namespace GuiTest
{
    // Runs the message loop for a while: clicks, text-field keys and call-out dismissal arrive this way.
    void pump (int milliseconds = 20);
    // Runs the message loop until the condition holds or the time is up; true when it holds.
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 2000);
    // Runs the message loop until a paint counter has stood still for the quiet spell: a window's first
    // paints and the server's expose after mapping it can come late on a busy machine, and must not be
    // counted as the paints a test is looking for.
    void pumpUntilQuiet (const std::function<int()>& paintCount, int quietMilliseconds = 150,
                         int timeoutMilliseconds = 3000);

    // Has the X server carry out every request made so far and the framework handle every window event
    // they caused (pointer moves, crossings, exposures), without waiting on the clock.
    void handlePendingWindowEvents();

    // Runs xdotool (real X input: focus, pointer, keys) and returns true when it ended well. Every event it
    // made has been handled by the framework on return. With pumping off the message loop stands still while
    // it runs, so all of its events are queued before the window reads the first.
    bool runXdotool (const juce::StringArray& arguments, bool pumpWhileRunning = true);

    // Renders the component (children included) at the scale and writes it as <name>.png into the build's
    // folder of GUI pictures; returns the image.
    juce::Image saveSnapshot (juce::Component& component, const juce::String& name, float scale = 1.0f);
    juce::File snapshotFolder();

    // Whether two colours differ by at most the tolerance in every channel.
    bool coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance = 2);

    // The toolkit's clock, held by the test while it lives: time moves only when the test moves it.
    class ManualClock
    {
    public:
        explicit ManualClock (juce::uint32 start = 100000);
        ~ManualClock();

        void advance (juce::uint32 milliseconds) noexcept;
        void set (juce::uint32 milliseconds) noexcept;
        juce::uint32 now() const noexcept;

        JUCE_DECLARE_NON_COPYABLE (ManualClock)
    };

    // A component in a real top-level window of the X display, with input through the window's peer:
    // the framework's own hit-testing, focus and mouse tracking, as a user's pointer gets them.
    class TestWindow
    {
    public:
        explicit TestWindow (juce::Component& content, juce::Point<int> topLeft = { 80, 80 });
        ~TestWindow();

        juce::ComponentPeer& peer() const;

        void moveMouse (juce::Point<int> positionInContent);
        void press (juce::Point<int> positionInContent, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
        void release (juce::Point<int> positionInContent);
        void click (juce::Point<int> positionInContent, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
        // Moves the pointer out of the window, so nothing in it is hovered.
        void leave();

    private:
        void pointerTo (juce::Point<int> positionInContent);
        void send (juce::Point<int> positionInContent, juce::ModifierKeys modifiers);

        juce::Component& content;
        juce::Point<int> lastPosition;
    };
}

// The base of every GUI test: when it ends, no ticker client is left behind, no assertion of the framework
// fired and the X server reported no error (other than the BadAtom replies of a display without a window
// manager).
class GuiTestCase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
