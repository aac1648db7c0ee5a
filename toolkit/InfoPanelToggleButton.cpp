#include "toolkit/InfoPanelToggleButton.h"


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
    if (hover.start (target))
        QelUiTicker::getInstance().addClient (this);
}

void InfoPanelToggleButton::tick()
{
    if (hover.advance())
        QelUiTicker::getInstance().removeClient (this);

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
