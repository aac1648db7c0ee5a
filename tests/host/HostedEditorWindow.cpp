/*
 * Hosts a plug-in editor in a top-level window of its own and inspects the X window tree through
 * separate display connections. open builds the Frame, places the editor in it and puts it on the
 * desktop. The module then attaches its own native window below the frame's, and pluginWindow
 * finds that window as the deepest viewable descendant. waitForPluginWindow pumps the message loop
 * until that window matches the editor's size, after which grabPluginWindow can read its pixels.
 * windowClients and countWindowsOf identify X clients by resource-id ranges, so a test can check
 * that a closed editor left no windows behind.
 */
#include "HostedEditorWindow.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <xcb/xcb.h>
#endif

#include <functional>

// The host's top-level window: it follows the size of the editor it holds, as a host's plug-in window does.
struct HostedEditorWindow::Frame final : juce::Component
{
    Frame() { setOpaque (true); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void childBoundsChanged (juce::Component* child) override
    {
        // When the editor resizes itself, the top-level window follows it.
        if (child != nullptr)
            setSize (child->getWidth(), child->getHeight());
    }
};

namespace
{
#if JUCE_LINUX || JUCE_BSD
    // A connection of its own: the framework's connection belongs to its message thread.
    struct DisplayConnection
    {
        // XOpenDisplay can return null, so every user checks display before using it. Each query
        // opens and closes a connection of its own.
        DisplayConnection() : display (XOpenDisplay (nullptr)) {}
        ~DisplayConnection() { if (display != nullptr) XCloseDisplay (display); }

        Display* const display;

        JUCE_DECLARE_NON_COPYABLE (DisplayConnection)
    };

    void forEachChild (Display* display, Window window, const std::function<void (Window)>& use)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        // When the query fails, no child is visited and there is no list to free.
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
            use (children[i]);

        if (children != nullptr)
            XFree (children);
    }

    bool isViewable (Display* display, Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // The deepest viewable window below the given one (the window itself when it has no viewable child).
    Window deepestViewable (Display* display, Window window)
    {
        Window deepest = window;

        forEachChild (display, window, [&] (Window child)
        {
            // Children come in stacking order, bottom first. Only the first viewable child is
            // followed, because once deepest has changed the test fails for the rest.
            if (deepest == window && isViewable (display, child))
                deepest = deepestViewable (display, child);
        });

        return deepest;
    }

    void forEachBelow (Display* display, Window window, const std::function<void (Window)>& use)
    {
        forEachChild (display, window, [&] (Window child)
        {
            use (child);
            forEachBelow (display, child, use);
        });
    }

    // The bits of a resource id below the client's part: the server's setup tells every client the same
    // mask. Xlib keeps it private, its connection library does not.
    juce::uint64 resourceIdMask()
    {
        auto* connection = xcb_connect (nullptr, nullptr);
        // When the connection fails, the mask is 0 and clientOf then returns the whole window id.
        const auto mask = xcb_connection_has_error (connection) == 0 ? (juce::uint64) xcb_get_setup (connection)->resource_id_mask : 0;
        xcb_disconnect (connection);
        return mask;
    }

    // A window's X client: the server gives every connection its own range of resource ids.
    juce::uint64 clientOf (Window window, juce::uint64 mask) { return (juce::uint64) window & ~mask; }
#endif
}

std::unique_ptr<HostedEditorWindow> HostedEditorWindow::open (juce::AudioPluginInstance& instance, juce::Point<int> topLeft,
                                                              juce::String& error)
{
    if (! instance.hasEditor())
    {
        error = instance.getName() + " has no editor";
        return nullptr;
    }

    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<HostedEditorWindow> window (new HostedEditorWindow());
    // The window takes ownership of the editor, and the destructor releases it.
    window->hostedEditor.reset (instance.createEditorIfNeeded());

    if (window->hostedEditor == nullptr)
    {
        error = instance.getName() + " created no editor view";
        // The partly built window is destroyed on return; nothing has reached the desktop yet.
        return nullptr;
    }

    window->frame = std::make_unique<Frame>();
    window->frame->setTopLeftPosition (topLeft);
    // Sized before the editor is added, so the window opens at the editor's size; later changes
    // arrive through childBoundsChanged.
    window->frame->setSize (window->hostedEditor->getWidth(), window->hostedEditor->getHeight());
    window->frame->addAndMakeVisible (*window->hostedEditor);
    window->frame->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window->frame->setVisible (true);
    return window;
}

HostedEditorWindow::~HostedEditorWindow()
{
    // The editor goes first, so the module's view is taken down while the window it is embedded in
    // still exists.
    hostedEditor.reset();
    frame.reset();
}

juce::uint64 HostedEditorWindow::pluginWindow() const
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = frame->getPeer();
    const DisplayConnection connection;

    if (peer == nullptr || connection.display == nullptr)
        return 0;

    const auto own = (Window) peer->getNativeHandle();
    const auto deepest = deepestViewable (connection.display, own);
    // When the deepest window is the host's own, the module has attached nothing viewable yet.
    return deepest == own ? 0 : (juce::uint64) deepest;
#else
    return 0;
#endif
}

juce::Rectangle<int> HostedEditorWindow::pluginWindowSize() const
{
#if JUCE_LINUX || JUCE_BSD
    const auto window = (Window) pluginWindow();
    const DisplayConnection connection;
    XWindowAttributes attributes {};

    // A zero window or a failed query leaves the rectangle empty, which never equals an editor's
    // bounds.
    if (window != 0 && connection.display != nullptr && XGetWindowAttributes (connection.display, window, &attributes) != 0)
        return { attributes.width, attributes.height };
#endif
    return {};
}

bool HostedEditorWindow::waitForPluginWindow (int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    for (;;)
    {
        // Pumps 10 ms per round, so even a timeout of 0 gets one round and one check.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        // Both rectangles start at (0, 0), so equality means the width and height match.
        if (pluginWindowSize() == hostedEditor->getLocalBounds())
            return true;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
    }
}

juce::Image HostedEditorWindow::grabPluginWindow (juce::String& error) const
{
#if JUCE_LINUX || JUCE_BSD
    const auto window = (Window) pluginWindow();
    const DisplayConnection connection;

    if (window == 0 || connection.display == nullptr)
    {
        error = "the module has no window on the display";
        return {};
    }

    XWindowAttributes attributes {};

    if (XGetWindowAttributes (connection.display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
    {
        error = "the module's window has no size";
        return {};
    }

    auto* pixels = XGetImage (connection.display, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height,
                              AllPlanes, ZPixmap);

    if (pixels == nullptr)
    {
        error = "the display gave no pixels of the module's window";
        return {};
    }

    // Scales a pixel's field under a mask to 0–255. With a mask of 0xF800, the shift is 11 and the
    // maximum 31, so a field of 16 becomes 16·255/31 = 131.
    const auto channel = [] (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return (juce::uint8) 0;

        int shift = 0;

        while (((mask >> shift) & 1) == 0)
            ++shift;

        const auto maximum = mask >> shift;
        return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
    };

    // Every pixel is written below, so the image is not cleared first.
    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);

    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (pixels, x, y);
            image.setPixelAt (x, y, juce::Colour (channel (pixel, pixels->red_mask), channel (pixel, pixels->green_mask),
                                                  channel (pixel, pixels->blue_mask)));
        }

    // Frees the X image once its pixels have been copied.
    XDestroyImage (pixels);
    return image;
#else
    error = "reading a window's pixels is done only on X here";
    return {};
#endif
}

juce::Array<juce::uint64> HostedEditorWindow::windowClients() const
{
    juce::Array<juce::uint64> clients;
#if JUCE_LINUX || JUCE_BSD
    auto* peer = frame->getPeer();
    const DisplayConnection connection;

    if (peer == nullptr || connection.display == nullptr)
        return clients;

    // The mask comes from a separate xcb connection; the server gives every client the same mask.
    const auto mask = resourceIdMask();
    const auto own = (Window) peer->getNativeHandle();
    // The host's own client is listed even when the window has no children yet.
    clients.addIfNotAlreadyThere (clientOf (own, mask));
    forEachBelow (connection.display, own, [&] (Window w) { clients.addIfNotAlreadyThere (clientOf (w, mask)); });
#endif
    return clients;
}

int HostedEditorWindow::countWindowsOf (const juce::Array<juce::uint64>& clients)
{
#if JUCE_LINUX || JUCE_BSD
    const DisplayConnection connection;

    if (connection.display == nullptr)
        return 0;

    const auto mask = resourceIdMask();
    int count = 0;
    // Held in a std::function so that the lambda can call itself.
    std::function<void (Window)> countBelow = [&] (Window parent)
    {
        forEachChild (connection.display, parent, [&] (Window child)
        {
            // Only these clients' windows are looked into: another program's may be gone by the time it is
            // asked about, and the question would be an X error.
            if (clients.contains (clientOf (child, mask)))
            {
                ++count;
                countBelow (child);
            }
        });
    };

    // Starts at the root and descends only into the listed clients' windows, so a client's window
    // under another program's window is not reached.
    countBelow (DefaultRootWindow (connection.display));
    return count;
#else
    juce::ignoreUnused (clients);
    return 0;
#endif
}
