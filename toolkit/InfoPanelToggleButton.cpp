#include "toolkit/InfoPanelToggleButton.h"

#include "toolkit/UiClock.h"

InfoPanelToggleButton::InfoPanelToggleButton (const juce::String& componentName)
    : juce::TextButton (componentName)
{
}

InfoPanelToggleButton::~InfoPanelToggleButton()
{
    QelUiTicker::getInstance().removeClient (this);
}

void InfoPanelToggleButton::animateHoverTo (float target)
{
    // Already there and still: nothing to fade, so no ticks.
    if (! hoverAnimating && juce::exactlyEqual (hoverAmount, target))
        return;

    hoverStart = hoverAmount;
    hoverTarget = target;
    hoverStartMs = UiClock::now();

    if (! hoverAnimating)
    {
        hoverAnimating = true;
        QelUiTicker::getInstance().addClient (this);
    }
}

void InfoPanelToggleButton::tick()
{
    if (! hoverAnimating)
        return;

    const auto elapsed = static_cast<float> (UiClock::now() - hoverStartMs);
    const auto t = juce::jlimit (0.0f, 1.0f, elapsed / fadeMs);
    hoverAmount = hoverStart + (hoverTarget - hoverStart) * smoothStep (t);

    if (t >= 1.0f)
    {
        hoverAnimating = false;
        QelUiTicker::getInstance().removeClient (this);
    }

    repaint();
}

void InfoPanelToggleButton::mouseEnter (const juce::MouseEvent& event)
{
    // The button's own handling may reach listeners that delete it: fade only while it still exists.
    const juce::Component::SafePointer<InfoPanelToggleButton> self (this);
    juce::TextButton::mouseEnter (event);

    if (self != nullptr)
        animateHoverTo (1.0f);
}

void InfoPanelToggleButton::mouseExit (const juce::MouseEvent& event)
{
    const juce::Component::SafePointer<InfoPanelToggleButton> self (this);
    juce::TextButton::mouseExit (event);

    if (self != nullptr)
        animateHoverTo (0.0f);
}

void InfoPanelToggleButton::mouseDown (const juce::MouseEvent& event)
{
    const juce::Component::SafePointer<InfoPanelToggleButton> self (this);
    juce::TextButton::mouseDown (event);

    if (self != nullptr)
        animateHoverTo (1.0f);
}

void InfoPanelToggleButton::mouseUp (const juce::MouseEvent& event)
{
    // The click, and with it onClick, happens here; the highlight stays until the mouse leaves.
    juce::TextButton::mouseUp (event);
}
