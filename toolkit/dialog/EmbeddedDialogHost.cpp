/*
 * Provides the overlay that owns a single dialog content. It centres the content at the content's
 * own size and turns Escape and Return into results passed to a replaceable callback. Instances
 * come only from create, because the constructor is private. Delivering a result usually destroys
 * the host, so deliver works from a copy of the callback.
 */
#include "toolkit/dialog/EmbeddedDialogHost.h"

#include "toolkit/dialog/QelModalContent.h"

namespace QelDialog
{
namespace
{
    // Used when the content has no size of its own yet.
    constexpr int fallbackWidth = 480;
    constexpr int fallbackHeight = 180;
}

std::unique_ptr<EmbeddedDialogHost> EmbeddedDialogHost::create (std::unique_ptr<juce::Component> content, ResultCallback callback)
{
    return std::unique_ptr<EmbeddedDialogHost> (new EmbeddedDialogHost (std::move (content), std::move (callback)));
}

EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<juce::Component> c, ResultCallback callback)
    : content (std::move (c)), onResult (std::move (callback))
{
    setOpaque (false);
    setInterceptsMouseClicks (true, false); // its children still get their clicks: it hit-tests itself
    setMouseClickGrabsKeyboardFocus (false);

    if (content != nullptr)
        addAndMakeVisible (*content);

    setWantsKeyboardFocus (true);
}

EmbeddedDialogHost::~EmbeddedDialogHost()
{
    // The look-and-feel usually belongs to the content: let go of it before the content goes.
    setLookAndFeel (nullptr);
    content.reset();
}

void EmbeddedDialogHost::setOnResult (ResultCallback callback)
{
    onResult = std::move (callback);
}

void EmbeddedDialogHost::paint (juce::Graphics& g)
{
    // Fills the whole overlay, not just the area around the content, which then paints over it.
    g.fillAll (juce::Colour (0x80000000));
}

void EmbeddedDialogHost::resized()
{
    if (content == nullptr)
        return;

    // For example, a 480 by 180 content in an 800 by 600 host goes to (160, 210); a content larger
    // than the host gets a negative origin.
    const auto width = content->getWidth() > 0 ? content->getWidth() : fallbackWidth;
    const auto height = content->getHeight() > 0 ? content->getHeight() : fallbackHeight;
    content->setBounds ((getWidth() - width) / 2, (getHeight() - height) / 2, width, height);
}

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        // Escape always gives 0, even with no content.
        deliver (0);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        // Without content, Return is left to other key handlers.
        if (content == nullptr)
            return false;

        const auto* modal = dynamic_cast<const QelModalContent*> (content.get());
        const auto accepts = modal == nullptr || modal->acceptsReturnKey();

        // A content that declines Return, such as one that needs Return for its own text entry,
        // still accepts it with Ctrl held; content that is not a QelModalContent always accepts
        // it.
        if (! accepts && ! key.getModifiers().isCtrlDown())
            return false;

        deliver (1);
        return true;
    }

    return false;
}

void EmbeddedDialogHost::deliver (int result) const
{
    // The result usually destroys this host and its callback: call a copy, touch nothing after.
    if (auto callback = onResult)
        callback (result);
}
}
