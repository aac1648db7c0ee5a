#include "toolkit/InfoPanelDismissLayer.h"

InfoPanelDismissLayer::InfoPanelDismissLayer()
{
    setOpaque (false);
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

bool InfoPanelDismissLayer::hitTest (int x, int y)
{
    auto* panel = watchedPanel.getComponent();

    if (panel == nullptr || ! panel->isVisible())
        return true;

    // The panel's bounds in the layer's coordinates (the same numbers when both share a parent and the
    // layer sits at its origin, as the editor places them).
    auto area = panel->getBounds();

    if (auto* parent = panel->getParentComponent())
        area = getLocalArea (parent, area);

    return ! area.contains (x, y);
}

void InfoPanelDismissLayer::mouseDown (const juce::MouseEvent&)
{
    // A copy: the callback may close the panel and with it destroy this layer.
    if (auto callback = onDismiss)
        callback();
}
