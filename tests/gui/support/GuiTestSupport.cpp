// The framework's X window system (its display and lock) is declared only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "GuiTestSupport.h"

#include "GuiTestChecks.h"
#include "TestEnvironment.h"
#include "toolkit/QelUiTicker.h"

#include <juce_events/native/juce_EventLoopInternal_linux.h>

namespace GuiTest
{
void pump (int milliseconds)
{
    TestEnvironment::pumpMessages (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    return TestEnvironment::pumpMessagesUntil (condition, timeoutMilliseconds);
}

juce::File snapshotFolder()
{
    return juce::File (PIVRA_GUI_SHOT_DIR);
}

void pumpUntilQuiet (const std::function<int()>& paintCount, int quietMilliseconds, int timeoutMilliseconds)
{
    constexpr int step = 25;
    auto last = paintCount();

    for (int waited = 0, quiet = 0; waited < timeoutMilliseconds && quiet < quietMilliseconds; waited += step)
    {
        pump (step);
        const auto now = paintCount();
        quiet = now == last ? quiet + step : 0;
        last = now;
    }
}

juce::Image saveSnapshot (juce::Component& component, const juce::String& name, float scale)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    const auto folder = snapshotFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (stream.openedOk() && png.writeImageToStream (image, stream)) << file.getFullPathName();
    return image;
}

bool coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (static_cast<int> (a) - static_cast<int> (b)) <= tolerance; };
    return near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue());
}

//==============================================================================
namespace
{
    std::atomic<juce::uint32> manualTime { 0 };
    juce::uint32 readManualTime() noexcept { return manualTime.load(); }
}

ManualClock::ManualClock (juce::uint32 start)
{
    manualTime = start;
    UiClock::setSource (&readManualTime);
}

ManualClock::~ManualClock() { UiClock::setSource (nullptr); }
void ManualClock::advance (juce::uint32 milliseconds) noexcept { manualTime += milliseconds; }
void ManualClock::set (juce::uint32 milliseconds) noexcept { manualTime = milliseconds; }
juce::uint32 ManualClock::now() const noexcept { return manualTime.load(); }

//==============================================================================
void handlePendingWindowEvents()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return;

    {
        // When the reply comes back, every event the server made for the requests before it is in the
        // connection's queue, where the socket no longer shows it: hand the queue to the framework now.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync (display, False);
    }

    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
}

bool runXdotool (const juce::StringArray& arguments, bool pumpWhileRunning)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdErr))
        return false;

    const auto ended = pumpWhileRunning ? pumpUntil ([&process] { return ! process.isRunning(); }, 10000)
                                        : process.waitForProcessToFinish (10000);

    if (! ended)
        process.kill();

    // xdotool closes its connection only once the server has carried out its requests. Their events may
    // already sit in the framework's queue, read there by a round trip of its own (a repaint, a focus
    // query) where the socket no longer shows them: the loop alone would leave them until the next event.
    handlePendingWindowEvents();
    pump (30);
    return ended && process.getExitCode() == 0;
}

//==============================================================================
TestWindow::TestWindow (juce::Component& c, juce::Point<int> topLeft) : content (c)
{
    content.setTopLeftPosition (topLeft);
    content.addToDesktop (0);
    content.setVisible (true);
    pumpUntil ([this] { return content.isShowing() && content.getPeer() != nullptr; });
    pump (30);
}

TestWindow::~TestWindow()
{
    content.removeFromDesktop();
    pump (10);
}

juce::ComponentPeer& TestWindow::peer() const
{
    auto* p = content.getPeer();
    jassert (p != nullptr);
    return *p;
}

void TestWindow::pointerTo (juce::Point<int> position)
{
    // The framework reads the real pointer for hover states (a button's "over"), so it goes where the event
    // says. The server answers a move (and a window mapped or moved under the pointer) with motion and
    // crossing events that carry no button: each must be handled before a press is sent, or it reads as the
    // release of that press. The framework leaves the warp unflushed, and on a busy machine its events can
    // come any time later, so nothing here waits on the clock: the round trip orders them before its reply.
    const auto target = content.localPointToGlobal (position);
    const auto moves = juce::Desktop::getMousePosition() != target;

    if (moves)
        juce::Desktop::setMousePosition (target);

    handlePendingWindowEvents();

    // A pointer that was there already brings no event: the last synthetic one may have put the framework's
    // idea of it elsewhere.
    if (moves && content.getScreenBounds().contains (target))
    {
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto arrived = pumpUntil ([&]
        {
            handlePendingWindowEvents();
            return source.getScreenPosition().roundToInt() == target;
        }, 10000);
        EXPECT_TRUE (arrived) << "the pointer's move to " << target.toString() << " never reached the window";
    }
}

void TestWindow::send (juce::Point<int> position, juce::ModifierKeys modifiers)
{
    lastPosition = position;

    // While a synthetic button is held the real pointer stays where the press was: the server would report
    // its move without the button, a release.
    if (juce::Desktop::getInstance().getMainMouseSource().isDragging())
        handlePendingWindowEvents();
    else
        pointerTo (position);

    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::Time::currentTimeMillis());
}

void TestWindow::moveMouse (juce::Point<int> position)
{
    send (position, {});
    pump (5);
}

void TestWindow::press (juce::Point<int> position, juce::ModifierKeys buttons)
{
    send (position, buttons);
    pump (5);
}

void TestWindow::release (juce::Point<int> position)
{
    send (position, {});
    pump (5);
}

void TestWindow::click (juce::Point<int> position, juce::ModifierKeys buttons)
{
    moveMouse (position);
    press (position, buttons);
    release (position);
}

void TestWindow::leave()
{
    send ({ -100, -100 }, {});
    pump (5);
}
}

//==============================================================================
void GuiTestCase::SetUp()
{
    GuiTestChecks::startTest();
}

void GuiTestCase::TearDown()
{
    EXPECT_EQ (QelUiTicker::getInstance().getNumClients(), 0) << "a widget left a client on the shared ticker";
    EXPECT_FALSE (QelUiTicker::getInstance().isTicking()) << "the shared ticker runs without clients";

    for (const auto& failure : GuiTestChecks::finishTest())
        ADD_FAILURE() << failure;
}
